/*
 * Reads settings through two layered profile files and writes to one of them. Open settles the
 * main path first and the override second, and the flags they leave decide which files later calls
 * consult. A typed read tries the override and goes on to the main file when the key is absent
 * there; section lists, writes and deletions use the main path alone. No file stays open between
 * calls: the object keeps paths and flags, and each access names its file again.
 */
#include "core/ini_file.h"

#include "core/audit_log.h"
#include "core/message_box.h"
#include "core/file_names.h"
#include "core/wnd_data.h"
#include "platform/private_profile.h"
#include "platform/ui_sink.h"

#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

void LogWhenTracing(const std::string& text)
{
    if (Wnd.bTrace)
        WriteAuditLog(text);
}

// A value whose text is exactly this word counts as absent: in the override it lets the main file
// decide, in the main file it gives the default.
constexpr char kMissingString[] = "ERROR";
// An override of -1 therefore cannot be told from a missing one, and the main file decides. The
// main file's own -1 is returned as it stands.
constexpr int kMissingInt = -1;
constexpr unsigned IDS_CANNOT_CREATE_FILE = 61256;

} // namespace

bool CIniFile::Open(const std::string& mainPath, const std::string& overridePath, bool noCreate)
{
    // Must be set before OpenMain, which reads it to choose between creating and giving up.
    m_bCreateIfMissing = !noCreate;
    if (!OpenMain(mainPath)) {
        m_bOpened = false;
        return false;
    }
    OpenOverride(overridePath);
    m_bOpened = true;
    return true;
}

bool CIniFile::OpenMain(const std::string& mainPath)
{
    m_strPath = mainPath;
    if (FileExists(mainPath)) {
        m_bMainOk = true;
        return true;
    }
    if (m_bCreateIfMissing) {
        // There is no O_TRUNC, so a file that appears after the existence check keeps its
        // contents. The descriptor is closed at once because later access goes by path.
        int fd = ::open(mainPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            m_bMainOk = true;
            return true;
        }
        ReportCreateFailure();
        return false;
    }
    // DeleteSection tests only the path, so clearing it makes that call fail after an open that
    // was not allowed to create the file.
    m_strPath.clear();
    return false;
}

bool CIniFile::OpenOverride(const std::string& overridePath)
{
    if (!Wnd.bOverrideDirGiven) {
        m_bOverrideOk = false;
        return false;
    }
    m_strOverridePath = overridePath;
    // A missing override file is no error: the function still returns true, and this flag alone
    // tells the reads to skip it.
    m_bOverrideOk = FileExists(overridePath);
    return true;
}

void CIniFile::ReportCreateFailure() const
{
    if (IsSilentMode())
        LogWhenTracing("The file '" + m_strPath + "' doesn't exist, and could not be created.");
    else
        MsgBoxFormat(MB_ICONEXCLAMATION, IDS_CANNOT_CREATE_FILE, m_strPath);
}

bool CIniFile::GetOverrideString(const std::string& section, const std::string& key, std::string& out) const
{
    if (!m_bOverrideOk)
        return false;
    // On a miss `out` is left holding the sentinel text; GetString then replaces it with the main
    // value or the default.
    out = GetPrivateProfileString(section, key, kMissingString, m_strOverridePath, kIniValueBuffer);
    return out != kMissingString;
}

bool CIniFile::GetMainString(const std::string& section, const std::string& key, std::string& out) const
{
    if (!m_bMainOk)
        return false;
    out = GetPrivateProfileString(section, key, kMissingString, m_strPath, kIniValueBuffer);
    return out != kMissingString;
}

// False does not mean that `out` is useless: after a miss in both files it holds `def`. Only when
// nothing is open does it stay empty, with the default not applied.
bool CIniFile::GetString(const std::string& section, const std::string& key, std::string& out,
                         const std::string& def) const
{
    out.clear();
    if (!m_bOpened)
        return false;
    if (GetOverrideString(section, key, out))
        return true;
    if (GetMainString(section, key, out))
        return true;
    out = def;
    return false;
}

bool CIniFile::GetOverrideInt(const std::string& section, const std::string& key, int& out) const
{
    if (!m_bOverrideOk)
        return false;
    out = GetPrivateProfileInt(section, key, kMissingInt, m_strOverridePath);
    return out != kMissingInt;
}

bool CIniFile::GetMainInt(const std::string& section, const std::string& key, int& out, int def) const
{
    if (!m_bMainOk)
        return false;
    // The default goes into the lookup itself, so a missing key still returns true. With no
    // override, no main entry and `def` 5, GetInt gives 5 and true, where GetString would return
    // false.
    out = GetPrivateProfileInt(section, key, def, m_strPath);
    return true;
}

bool CIniFile::GetInt(const std::string& section, const std::string& key, int& out, int def) const
{
    out = 0;
    if (!m_bOpened)
        return false;
    if (GetOverrideInt(section, key, out))
        return true;
    // Drops the -1 that a missed override lookup leaves behind, so the caller does not see it if
    // the main read is refused.
    out = 0;
    return GetMainInt(section, key, out, def);
}

bool CIniFile::GetOverrideStruct(const std::string& section, const std::string& key, void* out,
                                 std::size_t size) const
{
    return m_bOverrideOk && GetPrivateProfileStruct(section, key, out, size, m_strOverridePath);
}

bool CIniFile::GetMainStruct(const std::string& section, const std::string& key, void* out,
                             std::size_t size) const
{
    return m_bMainOk && GetPrivateProfileStruct(section, key, out, size, m_strPath);
}

bool CIniFile::GetStruct(const std::string& section, const std::string& key, void* out, std::size_t size,
                         const void* def) const
{
    // Copied before the open test, so unlike GetString this fills in the default even when nothing
    // is open. `def` must point to at least `size` bytes.
    if (def)
        std::memcpy(out, def, size);
    if (!m_bOpened)
        return false;
    return GetOverrideStruct(section, key, out, size) || GetMainStruct(section, key, out, size);
}

bool CIniFile::GetSectionNames(std::vector<std::string>& names) const
{
    std::vector<std::string> found = GetPrivateProfileSectionNames(m_strPath);
    if (found.empty())
        return false;
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

bool CIniFile::HasSection(const std::string& section, bool matchCase) const
{
    std::vector<std::string> names;
    if (!GetSectionNames(names))
        return false;
    for (const std::string& n : names)
        if (matchCase ? n == section : strcasecmp(n.c_str(), section.c_str()) == 0)
            return true;
    return false;
}

bool CIniFile::SectionExists(const std::string& section) const { return HasSection(section, true); }

bool CIniFile::SectionExistsAnyCase(const std::string& section) const { return HasSection(section, false); }

bool CIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    return m_bOpened && WritePrivateProfileString(section, key, value, m_strPath);
}

bool CIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    return m_bOpened && DeletePrivateProfileKey(section, key, m_strPath);
}

bool CIniFile::DeleteSection(const std::string& section)
{
    // Depends on the path rather than on m_bOpened, so it also works after OpenMain alone.
    return !m_strPath.empty() && DeletePrivateProfileSection(section, m_strPath);
}

bool CIniFile::AddSection(const std::string& section)
{
    // A section comes into being with its first key, so a throwaway key is written and removed
    // again. If the write fails, the deletion is not tried.
    return WriteString(section, "Delete", "Delete") && DeleteKey(section, "Delete");
}
