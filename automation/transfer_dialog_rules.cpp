/*
 * Holds the decisions behind the transfer dialogs as functions that touch no widget. Text entries
 * are parsed and brought into range, then compared with the settings block, and the store
 * functions report whether the block changed. The remaining functions map a host system, a
 * direction, a byte count, or the engine's state and outcome to what a dialog shows or does next.
 */
#include "automation/transfer_dialog_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

namespace {

enum : int { MONITOR_CMS = 0, MONITOR_TSO = 1, MONITOR_CICS = 2 };
enum : int { RECFM_F = 1, RECFM_U = 3 };
constexpr std::int32_t kKb = 1024;

// Control ids grouped by the host systems that use them. The three lists share no id, so the order
// in which OptionControlEnabled searches them does not matter.
constexpr int kTsoOnly[] = {1451, 1452, 1453, 1483, 1484, 1488, 1492, 1493, 1496, 1498, 1499, 1500, 1501, 1502};
constexpr int kNotTso[] = {1505};
constexpr int kNotCics[] = {1485, 1486, 1487, 1494, 1495, 1503};

template <std::size_t N>
bool In(const int (&list)[N], int control)
{
    return std::find(std::begin(list), std::end(list), control) != std::end(list);
}

std::int32_t Number(const std::string& text)
{
    const long long value = LeadingDecimal(text);
    // Clamping before the cast makes an oversized entry stop at the 32-bit limit instead of
    // wrapping to an unrelated number.
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// Copies `value` into the text field when it differs; true when it did.
bool StoreText(char* field, std::size_t size, const std::string& value)
{
    // The comparison uses the value as cut to fit the field with its terminator; otherwise an
    // overlong entry would count as a change each time it is stored.
    if (BlockText(field, size) == value.substr(0, size - 1))
        return false;
    std::snprintf(field, size, "%s", value.c_str());
    return true;
}

template <class T, class U>
bool Store(T& field, U value)
{
    // Comparing after the cast judges the value in the form in which it would be stored.
    if (field == static_cast<T>(value))
        return false;
    field = static_cast<T>(value);
    return true;
}

} // namespace

int FieldSizeShownKb(std::int32_t bytes)
{
    // Integer division would show 32512 bytes as 31, which would come back as 31744; showing 32
    // lets the maximum survive a round trip.
    return bytes == static_cast<std::int32_t>(CTransferEngine::kMaxFieldSize) ? 32 : bytes / kKb;
}

std::int32_t FieldSizeFromKb(long long entry)
{
    const long long max = CTransferEngine::kMaxFieldSize, min = CTransferEngine::kMinFieldSize;
    // The entry is clamped before the multiplication so that a huge number cannot overflow. An
    // entry of 32 gives 32768 and is cut to 32512, 31 gives 31744, and 1 is raised to 2048.
    const long long bytes = std::clamp<long long>(entry, -max, max) * kKb;
    return static_cast<std::int32_t>(bytes >= max ? max : bytes <= min ? min : bytes);
}

long long LeadingDecimal(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    // Capping the value at this limit before each step leaves room for the multiplication by ten
    // and one more digit, so long digit strings stay large and never overflow. Parsing stops at
    // the first other character: " -12ab" gives -12.
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 9;
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min(value, kLimit) * 10 + (text[at] - '0');
    return negative ? -value : value;
}

bool OptionControlEnabled(int control, int monitor)
{
    if (In(kTsoOnly, control))
        return monitor == MONITOR_TSO;
    if (In(kNotTso, control))
        return monitor != MONITOR_TSO;
    if (In(kNotCics, control))
        return monitor != MONITOR_CICS;
    // A control in none of the lists is usable with all host systems.
    return true;
}

// The U radio is among the TSO-only controls, so leaving it chosen under CMS would select a
// disabled button.
int RecordFormatForCms(int recordFormat) { return recordFormat == RECFM_U ? RECFM_F : recordFormat; }

bool StoreTransferOptions(const TransferOptionsEntry& e, FileTransferBlock& b)
{
    // The results are combined with |= because it does not short-circuit: a change in one field
    // must not keep the later fields from being stored.
    bool modified = Store(b.TransactionMonitor, e.monitor);
    modified |= Store(b.SpaceUnits, e.spaceUnits);
    modified |= Store(b.RecordFormat, e.recordFormat);
    modified |= StoreText(b.ProgramName, sizeof b.ProgramName, e.program);
    // The values and the field pointers below are matched by position, so both arrays must be
    // extended in the same order. The field size is converted to bytes first and is therefore
    // compared in the block's own unit.
    const std::int32_t numbers[] = {Number(e.timeout),      FieldSizeFromKb(LeadingDecimal(e.fieldSize)),
                                    Number(e.blockSize),    Number(e.recordLength),
                                    Number(e.space),        Number(e.increment),
                                    e.issueClear ? 1 : 0};
    std::int32_t* fields[] = {&b.Timeout,         &b.StructuredFieldSize, &b.BlockSize, &b.RecordLength,
                              &b.SpaceAllocation, &b.SpaceIncrement,      &b.IssueClear};
    bool changed = false;
    for (std::size_t i = 0; i < std::size(fields); ++i)
        changed |= *fields[i] != numbers[i];
    if (changed)
        for (std::size_t i = 0; i < std::size(fields); ++i)
            *fields[i] = numbers[i];
    return modified || changed;
}

bool StoreTransferDialog(const TransferDialogEntry& e, FileTransferBlock& b)
{
    bool modified = Store(b.TransactionMonitor, e.monitor);
    modified |= StoreText(b.HostFileName, sizeof b.HostFileName, e.hostFile);
    modified |= StoreText(b.PcFileName, sizeof b.PcFileName, e.pcFile);
    // In the block, Direction 1 means send and 0 means receive.
    const bool changed = b.Direction != (e.send ? 1 : 0) || b.Ascii != (e.ascii ? 1 : 0) || b.Crlf != (e.crlf ? 1 : 0);
    if (changed) {
        b.Direction = e.send;
        b.Ascii = e.ascii;
        b.Crlf = e.crlf;
    }
    return modified || changed;
}

TransferDirections ApplyDirectionPolicy(bool (*policyDisabled)(int code), FileTransferBlock& block)
{
    TransferDirections directions;
    if (policyDisabled(kPolicySendFile)) {
        block.Direction = 0;
        directions.sendEnabled = false;
    } else if (policyDisabled(kPolicyReceiveFile)) {
        block.Direction = 1;
        directions.receiveEnabled = false;
    }
    return directions;
}

unsigned StartButtonTextId(bool send) { return send ? IDS_FT_START_SEND : IDS_FT_START_RECEIVE; }

int StartButtonHelpControl(bool send) { return send ? IDC_FT_START : IDC_FT_START_RECEIVE_HELP; }

int ProgressButtonHelpControl(bool abortShown) { return abortShown ? IDC_PROG_ABORT_HELP : IDC_PROG_BUTTON; }

int ProgressPosition(std::uint64_t bytes, std::uint64_t size)
{
    if (size == 0)
        return 0;
    // The product is formed in 128 bits because bytes x 1000 can exceed 64 bits. For example, 512
    // of 2048 bytes gives 250, and a count beyond the size stays at 1000.
    const auto position = static_cast<unsigned __int128>(bytes) * kProgressRange / size;
    return static_cast<int>(std::min<unsigned __int128>(position, kProgressRange));
}

AbortAction AbortActionOf(TransferState state)
{
    switch (state) {
    case TransferState::Running:
        return AbortAction::RequestAbort;
    case TransferState::Idle:
    case TransferState::Starting:
        return AbortAction::EndDialog;
    // An abort already requested or a failed transfer still has to be settled with the host, so
    // the dialog stays open.
    default:
        return AbortAction::Stay;
    }
}

std::string FinalStatusLine(const TransferOutcome& outcome)
{
    if (outcome.success)
        return "File transfer complete.";
    // The engine reports both a user abort and a time-out with this id and no message; an abort id
    // that comes with a failure text falls through and shows that text.
    if (outcome.errorId == CTransferEngine::kErrorAborted && outcome.message.empty())
        return "File transfer aborted.";
    return outcome.message.empty() ? "File transfer failed." : "File transfer failed: " + outcome.message;
}
