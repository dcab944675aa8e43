/*
 * Turns host print data into output, written to a file or placed on a print device, and keeps the
 * job state along the way. SCS records enter through DecodeSCSData; page images enter through
 * StartPrintJob, then FlushPrintBuffer or FinishPrintRecord. Both paths use Start, which prepares
 * the target, and Output, which applies the rules for the end of a job. A job works on one copy of
 * the settings, taken when it begins and dropped when it ends. The members m_truncate, m_jobOutput
 * and m_documentOpen carry what one record leaves for the next.
 */
#include "printer/print_job.h"

#include "core/helpers.h"
#include "core/message_box.h"
#include "core/print_job_state.h"
#include "core/wnd_data.h"
#include "host/data_stream_hooks.h"
#include "host/host_session.h"
#include "host/presentation_space.h"
#include "host/session_peers.h"
#include "platform/file_io.h"
#include "printer/forms_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned IDS_PRINT_START_FAILED = 61215;
constexpr char kFF = 0x0C, kCR = 0x0D, kLF = 0x0A, kBS = 0x08;
constexpr char kDscNL = 0x15;

void SetSense(std::uint32_t code, std::uint32_t info = 0)
{
    // Without a host session there is nobody to report to, and the code is dropped.
    if (IHostSession* s = HostSession()) {
        s->m_nSenseCode = code;
        s->m_nSenseInfo = info;
    }
}

bool Cancelled(int state) { return state == kJobCancelled || state == kJobCancelledEnded; }

std::string Replace(const std::string& text, char from, const char* to)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == from)
            out += to;
        else
            out += c;
    }
    return out;
}

// A leading FF or CR FF of the job's first output.
std::string DropLeadingFormFeed(std::string text)
{
    if (!text.empty() && text[0] == kFF)
        text.erase(0, 1);
    else if (text.size() >= 2 && text[0] == kCR && text[1] == kFF)
        text.erase(0, 2);
    return text;
}

// Cuts a DSC page image into lines of `length` bytes, each ending in NL; a short last
// piece is padded unless it ends in FF.
std::string InsertNLs(const std::string& text, int length)
{
    std::string out;
    // The length must be above 0 or the loop would not advance; DscText checks this. With length
    // 5, "ABCDEFG" becomes "ABCDE" NL "FG" and three blanks, NL. If the rest is "F" and FF, it
    // stays as it is, without padding or NL.
    for (std::size_t at = 0; at < text.size(); at += std::size_t(length)) {
        std::string piece = text.substr(at, std::size_t(length));
        const bool shortFF = piece.size() < std::size_t(length) && piece.back() == kFF;
        if (piece.size() < std::size_t(length) && !shortFF)
            piece.resize(std::size_t(length), ' ');
        out += piece;
        if (!shortFF)
            out += kDscNL;
    }
    return out;
}

} // namespace

std::string PrintFilePath(const std::string& name)
{
    return !name.empty() && name[0] == '/' ? name : JoinPath(Wnd.strUserDir, name);
}

int PrintJob::State() const { return PrintJobState(); }

void PrintJob::SetState(int state) { SetPrintJobState(state); }

void PrintJob::Repaint() { CallPeer(Peers().InvalidatePresentation); }

bool PrintJob::ToFile() { return Settings().toFile; }

const PrintJobSettings& PrintJob::Settings()
{
    if (!m_settings) // a record outside any job
        m_settings = PrintJobSettingsOf(Wnd);
    return *m_settings;
}

void PrintJob::BeginSettings() { m_settings = PrintJobSettingsOf(Wnd); }

void PrintJob::LoadForm() { ::LoadForm(m_decoder.Format()); }

void PrintJob::DecodeSCSData(const std::uint8_t* data, std::size_t length, bool bBeginJob, bool bEndJob)
{
    // Clears the code of the record before, so that an error seen afterwards belongs to this one.
    SetSense(0);
    std::string text;
    // The data is skipped but Output below still runs with empty text, so the last record of a
    // cancelled job still ends it.
    if (State() == kJobCancelled) {
        HostLog("Outbound SCS data ignored due to cancelled print job");
    } else {
        if (bBeginJob) {
            SetState(kJobRunning);
            Repaint();
            // Settings() may still hold a copy made by a record outside any job, so it is replaced
            // before the decoder gets its settings below.
            BeginSettings();
            m_decoder.BeginJob();
            LoadForm();
            m_jobOutput = false;
        }
        m_decoder.SetSettings(Settings().scs);
        std::vector<std::uint8_t> out;
        HostLog("Decoding SCS Data: %d bytes", int(length));
        HostLogBytes(data, length);
        const ScsDecoder::Result r = m_decoder.DecodeFormatControl(data, length, bEndJob, out);
        if (r == ScsDecoder::Result::FormatError) {
            HostLog("**ERROR** LUA_RU_DATA_FORMAT_ERROR");
            SetSense(kSenseDataFormatError, kSenseDataFormatDetail);
        } else if (r == ScsDecoder::Result::NoMemory) {
            HostLog("Failed to allocate memory in DecodeSCSData()");
            SetSense(0x0825);
        } else {
            HostLog("DecodSCSData returned %d bytes", int(out.size()));
            HostLogBytes(out.data(), out.size());
        }
        text.assign(out.begin(), out.end());
        // Start is not tried after a failed decode, because the || stops at the first condition.
        if ((r != ScsDecoder::Result::Ok || !Start(bBeginJob, false)) && !bEndJob)
            return; // a failed last record still ends its job below
    }
    Output(text, bEndJob ? Flush::EndOfRecord : Flush::Intermediate, bEndJob, false);
    Repaint();
}

bool PrintJob::StartPrintJob(bool bBeginJob)
{
    if (bBeginJob)
        BeginSettings();
    return Start(bBeginJob, true);
}

bool PrintJob::Start(bool bBeginJob, bool dsc)
{
    const PrintJobSettings& s = Settings();
    bool ok = true;
    if (s.toFile) {
        SetPrintFileName(s.fileName);
        // Remembered until WriteFile has opened the file, as later records of the job call Start
        // with bBeginJob false.
        m_truncate = m_truncate || (bBeginJob && !s.append);
        const std::string path = PrintFilePath(s.fileName);
        // Opened and closed only to learn now, before any output, whether the file can be written.
        // There is no O_TRUNC, so the old contents stay until WriteFile runs.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ok = fd >= 0;
        if (ok)
            ::close(fd);
        else
            HostLog("CreateFile [%s] failed: %d", path.c_str(), errno);
    } else if (!m_documentOpen) {
        const std::string title = "Print File from Orvane (LU Type " + std::to_string(dsc ? 3 : 1) + ")";
        ok = m_device && m_device->Begin(title, s.device); // the device logs why it refused
        if (ok) {
            m_documentOpen = true;
            // A new document starts at the top left cell. One that is already open keeps its
            // position and counts as a successful start.
            m_line = m_column = 0;
            Wnd.nDocPages = 0;
        }
    }
    if (!ok) {
        HostLog("**ERROR**  Failed to start print operation, sending sense code 0x0801");
        SetSense(0x0801);
        SetState(kJobFailed);
        if (!m_startReported) // once until the job ends or a start succeeds
            ErrorBoxFromThread(IDS_PRINT_START_FAILED);
        m_startReported = true;
    } else {
        m_startReported = false;
        // An SCS job was set running in DecodeSCSData, when it began.
        if (dsc) {
            SetState(kJobRunning);
            PS.m_bLeadingNewLine = 0;
        }
    }
    Repaint();
    return ok;
}

void PrintJob::EndBookkeeping()
{
    // A cancelled job moves to kJobCancelledEnded. DecodeSCSData takes data again in that state,
    // while Output still treats it as cancelled.
    UpdatePrintJobState([](int state) { return Cancelled(state) ? kJobCancelledEnded : kJobEnded; });
    ++Wnd.nPrintJobs;
    m_startReported = false;
    Repaint();
}

void PrintJob::Output(std::string text, Flush reason, bool bEndJob, bool dsc)
{
    const PrintJobSettings& s = Settings();
    // An SCS job ends with its last record. A DSC job does so only with endPrintJobOnEB set;
    // otherwise the record is printed and the job goes on.
    const bool jobEnds = reason == Flush::EndOfRecord && bEndJob && (!dsc || s.endPrintJobOnEB);
    // Read before EndBookkeeping, which replaces kJobFailed with kJobEnded and would hide the
    // failure from the tests below.
    const bool failed = State() == kJobFailed;
    if (jobEnds)
        EndBookkeeping();
    if (Cancelled(State()) || failed)
        text.clear();
    if (dsc && s.removeLeadingFF && !m_jobOutput) // the decoder drops an SCS job's own
        text = DropLeadingFormFeed(text);
    if (jobEnds && !failed) {
        if (s.sendCRLFAtEndOfJob)
            text += "\r\n";
        if (s.sendFFAtEndOfJob)
            text += kFF;
    }
    if (s.toFile) {
        if (!failed)
            WriteFile(text, jobEnds);
    } else if (m_documentOpen) {
        PrintText(text);
        // With endPrintJobOnEB off the document stays open after the job, and the next job
        // continues in it. A cancelled job closes it either way.
        if (jobEnds && (s.endPrintJobOnEB || Cancelled(State())))
            EndDocument();
    }
    Wnd.bPrintBufferPrinted = 1;
    Repaint();
    // s refers into m_settings, so nothing may use it after this.
    if (jobEnds)
        m_settings.reset(); // the next job copies the settings anew
}

bool PrintJob::WriteFile(const std::string& stream, bool jobEnds)
{
    // Line ends first, then form feeds if asked for: "AB" NL FF becomes "AB" and two CR LF pairs.
    std::string text = Replace(stream, kDscNL, "\r\n");
    if (Settings().convertFFtoCRLF)
        text = Replace(text, kFF, "\r\n");
    const std::string path = PrintFilePath(Settings().fileName);
    // Only the first write of a job that does not append truncates; the writes after it add to the
    // end.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (m_truncate ? O_TRUNC : O_APPEND);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        HostLog("CreateFile [%s] failed: %d", path.c_str(), errno);
        SetState(kJobFailed);
        return false;
    }
    // Cleared only after a successful open, so a failed one leaves the truncation pending.
    m_truncate = false;
    const bool ok = WriteAllBytes(fd, text);
    struct stat st {};
    const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
    ::close(fd);
    // Start creates the file even when the job then prints nothing, so an empty one is removed
    // again.
    if (empty)
        ::unlink(path.c_str());
    m_jobOutput = m_jobOutput || !text.empty();
    if (jobEnds)
        m_jobOutput = false;
    return ok;
}

void PrintJob::PrintSegment(const std::string& segment)
{
    if (segment.empty())
        return;
    HostLog("Outputting printer text: %d bytes", int(segment.size()));
    HostLogBytes(reinterpret_cast<const std::uint8_t*>(segment.data()), segment.size());
    // The device exists here: m_documentOpen, which Output tests before printing, is set only
    // after a Begin on it succeeded.
    m_device->Text(m_column, m_line, segment);
    m_column += int(segment.size());
}

void PrintJob::NewLine()
{
    m_column = 0;
    // With 66 lines per page, m_line runs from 0 to 65 and the 66th line end breaks the page. The
    // lower limit of 1 covers a device that reports none.
    if (++m_line >= std::max(1, m_device->LinesPerPage()))
        BreakPage();
}

void PrintJob::BreakPage()
{
    m_device->NewPage();
    ++Wnd.nDocPages;
    ++Wnd.nPagesPrinted;
    m_line = m_column = 0;
    Repaint();
}

// Text runs between controls go to the device at the current cell: CR LF (or a DSC NL)
// ends a line, a lone CR prints over the line from its start, a backspace steps back one
// cell, FF ends the page.
void PrintJob::PrintText(const std::string& text)
{
    m_jobOutput = m_jobOutput || !text.empty();
    const ScsFormat& f = m_decoder.Format();
    std::string run;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != kCR && c != kLF && c != kFF && c != kBS && c != kDscNL) {
            // A NUL is dropped and takes up no cell.
            if (c != 0)
                run += c;
            continue;
        }
        // The text collected so far belongs at the old position, so it goes out before the control
        // moves the cell.
        PrintSegment(run);
        run.clear();
        // A CR that ends the text counts as a lone one; if the next record starts with LF, the
        // line still ends there.
        if (c == kCR && i + 1 < text.size() && text[i + 1] == kLF)
            continue; // the LF ends the line
        if (c == kCR)
            m_column = 0;
        else if (c == kBS)
            m_column = std::max(0, m_column - 1);
        else if (c == kFF)
            BreakPage();
        else
            NewLine();
        // A vertical format set by the host can make the page shorter than the device's: after
        // nMPL lines a new one starts.
        if (Wnd.nSessionType != 3 && f.bVerticalFormatSet && m_line >= f.nMPL)
            BreakPage();
    }
    // Text without a line end is printed too, and m_column keeps its end, so the next record
    // continues on the same line.
    PrintSegment(run);
}

void PrintJob::EndDocument()
{
    if (!m_documentOpen)
        return;
    m_device->End();
    // BreakPage counts a page when leaving it, so the last one is counted here: two breaks and the
    // end make three pages.
    ++Wnd.nDocPages;
    ++Wnd.nPagesPrinted;
    m_documentOpen = false;
    m_jobOutput = false;
    Repaint();
}

// The page image up to the print extent, NULs as blanks, cut into lines when the WCC set a
// line length.
std::string PrintJob::DscText() const
{
    // nHighWater is the index of the last cell, so 79 gives 80 characters. A negative value gives
    // one character, and the buffer's size is the upper limit.
    const std::size_t extent =
        std::min(std::size_t(std::max(PS.m_nHighWater, 0)) + 1, PS.m_pChars.size());
    std::string text(PS.m_pChars.begin(), PS.m_pChars.begin() + std::ptrdiff_t(extent));
    std::replace(text.begin(), text.end(), '\0', ' ');
    // Removed before the text is cut into lines; afterwards each line would be off by one cell.
    if (PS.m_bLeadingNewLine && !text.empty())
        text.erase(0, 1);
    if (Wnd.nDSCLineLength > 0)
        text = InsertNLs(text, Wnd.nDSCLineLength);
    return text;
}

void PrintJob::FlushPrintBuffer(bool bEndJob)
{
    // As an intermediate flush this never ends the job in Output, whatever bEndJob says.
    Output(State() == kJobCancelledEnded ? std::string() : DscText(), Flush::Intermediate, bEndJob, true);
}

void PrintJob::FinishPrintRecord(bool bEndJob)
{
    // The buffer has been printed already, or no document is open to take it. Only the end of the
    // job is left to record, which Output would otherwise do.
    if (Wnd.bPrintBufferPrinted || (!ToFile() && !m_documentOpen)) {
        if (bEndJob) {
            EndBookkeeping();
            m_settings.reset();
        }
        return;
    }
    Output(State() == kJobCancelledEnded ? std::string() : DscText(), Flush::EndOfRecord, bEndJob, true);
}

void PrintJob::PrintFormFeed()
{
    // Between jobs the command reads the settings of the moment, and keeps no copy.
    const PrintJobSettings s = m_settings ? *m_settings : PrintJobSettingsOf(Wnd);
    if (s.toFile)
        return;
    if (!m_documentOpen) {
        // Begin followed directly by End makes a document without text, which EndDocument counts
        // as one page.
        if (!m_device || !m_device->Begin("Form Feed from Orvane", s.device))
            return;
        m_documentOpen = true;
        m_line = m_column = 0;
    }
    EndDocument(); // an open job document ends here; never a second document beside it
}

void PrintJob::Cancel()
{
    // Ends the document but not the job: the settings stay until the last record passes through,
    // which also counts the job.
    SetState(kJobCancelled);
    EndDocument();
    Repaint();
}

void PrintJob::EndJob()
{
    EndDocument();
    // A truncation still pending would otherwise wipe the file at the next job's first write, even
    // if that job appends.
    m_truncate = false;
    m_settings.reset();
}
