/*
 * Prepares the file dialogs and carries out what the user picked in them. OpenDialogRequest and
 * SaveDialogRequest turn a command or mode, plus the state in Wnd, into a description of the
 * dialog. The chosen path comes back through OpenDialogChosen or SaveAsChosen, which check its
 * length before they change anything. Wnd is the shared state: it supplies the session type and
 * start folders, and it receives the new current file.
 */
#include "core/session_dialogs.h"

#include "core/file_names.h"
#include "core/message_box.h"
#include "core/registry.h"
#include "core/session_file.h"
#include "core/session_file_host.h"
#include "core/wnd_data.h"
#include "host/session.h"
#include "platform/file_io.h"
#include "platform/string_table.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::int16_t kDisplaySession = 2;

struct OpenVariant {
    unsigned command;
    unsigned titleId;
    const FileFilterList* filters; // nullptr: the trace-file list
    bool mustExist;
};

const OpenVariant kOpenVariants[] = {
    {kOpenSession, 61369, &SessionFileFilter, true},
    {kOpenSessionInNewWindow, 61369, &SessionFileFilter, true},
    {kPickTransferFile, 61368, &AllFilesFilter, false},
    {kPickTraceFile, 61367, nullptr, true},
    {kPickAssociatedPrinter, 61366, &PrinterFileFilter, true},
    {kPickPrintFile, 61312, &PrintFileFilter, false},
    {kPickDisplaySession, 61365, &DisplayFileFilter, true},
    {kPickProgram, 61373, &ProgramFileFilter, true},
};

FileFilterList TraceFileFilter()
{
    return {{"Session Trace Files", "Session Trace Files (*.trc)", "*.trc"}, {"All Files", "All Files (*.*)", "*"}};
}

std::string Title(unsigned id) { return LoadResString(id, 256).value_or(""); }

bool IsSessionCommand(unsigned command) { return command == kOpenSession || command == kOpenSessionInNewWindow; }

bool CopyOut(const std::string& path, char* out)
{
    if (path.size() > kSessionPathMax) {
        MsgBoxFormat(MB_ICONSTOP, IDS_PATH_TOO_LONG, path);
        return false;
    }
    // The length check above runs even without a buffer. With one, the + 1 copies the NUL, so out
    // needs room for kSessionPathMax + 1 characters.
    if (out)
        std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string TrimTrailingSeparators(std::string folder, int most)
{
    // With most = 2, "/a//" becomes "/a" and "/a///" becomes "/a/". The size test stops at one
    // character, so "//" becomes "/" and not an empty string.
    for (int i = 0; i < most && folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'); ++i)
        folder.pop_back();
    return folder;
}

std::string SessionDialogFolder()
{
    if (Wnd.bUserDirGiven)
        return Wnd.strUserDir;
    if (GetLastFolder())
        return Wnd.strSessionDir;
    // A false GetLastFolder has already put the default folder into strSessionDir. DirectoryExists
    // must be asked first, because EnsureDirectory also returns false for a folder that is already
    // there.
    if (!DirectoryExists(Wnd.strSessionDir) && !EnsureDirectory(Wnd.strSessionDir))
        Wnd.strSessionDir = Wnd.strProgramDir;
    return TrimTrailingSeparators(Wnd.strSessionDir);
}

FileDialogRequest OpenDialogRequest(unsigned command)
{
    FileDialogRequest r;
    r.defaultSuffix = "dcnf";
    // A command that is not in the table keeps an empty title and no filters, but still gets the
    // "dcnf" suffix.
    for (const OpenVariant& v : kOpenVariants)
        if (v.command == command) {
            r.title = Title(v.titleId);
            r.filters = v.filters ? *v.filters : TraceFileFilter();
            r.mustExist = v.mustExist;
        }
    if (IsSessionCommand(command)) {
        r.folder = SessionDialogFolder();
        r.autoConnectBox = true;
    } else if (command == kPickTransferFile) {
        r.folder = Wnd.szInitialDir;
    }
    return r;
}

FileDialogRequest SaveDialogRequest(int mode, bool fit)
{
    FileDialogRequest r;
    r.save = true;
    if (mode == kSavePrintFile) {
        r.title = Title(61372);
        r.filters = PrintFileFilter;
        r.defaultSuffix = "prn";
        return r;
    }
    bool display = Wnd.nSessionType == kDisplaySession;
    r.title = Title(fit ? 61370 : 61371);
    r.filters = display ? DisplayFileFilter : PrinterFileFilter;
    r.defaultSuffix = display ? "dcnf" : "pcnf";
    r.shortcutControls = true;
    std::string current = Wnd.szSessionFile;
    // Without a current file the dialog starts in the user folder. A fitted save starts in the
    // same place but proposes no name.
    r.folder = TrimTrailingSeparators(current.empty() ? Wnd.strUserDir : FolderPart(current));
    if (!fit)
        r.proposedName = FileNamePart(current);
    return r;
}

bool OpenDialogChosen(unsigned command, const std::string& path, char* outPath, bool start)
{
    if (!CopyOut(path, outPath))
        return false;
    bool result = true;
    if (command == kOpenSession) {
        SetLastFolder(FolderPart(path));
        if (Wnd.hWndAssocPrinter) {
            SessionFileHost().CloseAssociatedPrinter();
            // Clearing the handle keeps the next open from closing the same printer again.
            Wnd.hWndAssocPrinter = nullptr;
        }
        if (start)
            result = CSession::StartSession(path, true) != 0;
        else
            SetText(Wnd.szSessionFile, path);
    } else if (command == kOpenSessionInNewWindow) {
        result = StartInstance(path, false);
    }
    if (IsSessionCommand(command) && Wnd.nSessionType != kDisplaySession) {
        Wnd.bScreenBitmapValid = 0;
        SessionFileHost().RefreshView();
    }
    return result;
}

bool SaveAsChosen(const std::string& path, bool fit)
{
    if (path.size() > kSessionPathMax) {
        MsgBoxFormat(MB_ICONSTOP, IDS_PATH_TOO_LONG, path);
        return false;
    }
    // The write comes before any change of state, so after a failure the last folder and the
    // current file name stay as they were.
    if (!WriteNewSessionFile(path, fit))
        return false;
    SetLastFolder(FolderPart(path));
    SetSessionFileName(path);
    // WriteNewSessionFile has already refreshed the title, but with the previous name still
    // current, so it is refreshed again after SetSessionFileName.
    SessionFileHost().UpdateWindowTitle();
    SessionFileHost().CreateSessionShortcuts(path);
    return true;
}

bool ConfirmCreateFile(const std::string& path)
{
    // O_EXCL makes the test and the creation one step: success means that the name was free, and
    // an empty file now holds it. EEXIST leads to the question below, and other errors are
    // reported at once.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST) {
        MsgBoxFormat(MB_ICONSTOP, IDS_CANNOT_CREATE, path);
        return false;
    }
    if (!IsSilentMode() && MsgBoxFormat(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDS_REPLACE_FILE, path) != IDYES)
        return false;
    // The old file is kept until the save replaces it whole, so only writability is tested.
    std::string folder = FolderPart(path);
    // Without O_TRUNC this open leaves the old contents untouched. It fails for a directory, which
    // also arrives here through EEXIST. An empty folder part means the current directory, hence
    // ".".
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool writable = fd >= 0 && !IsReadOnlyFile(path) && ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!writable)
        MsgBoxFormat(MB_ICONSTOP, IDS_CANNOT_CREATE, path);
    return writable;
}
