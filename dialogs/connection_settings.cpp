/*
 * Moves connection settings between the session record and plain value structs, and checks the
 * typed numbers. The Read functions fill a struct, and the Store functions write it back field by
 * field and report what changed. The Apply functions write a whole page without comparing, for a
 * record that has just been reset. Code page and printer changes are reported separately, and they
 * also count towards the general flag.
 */
#include "dialogs/connection_settings.h"

#include "core/helpers.h"
#include "core/wnd_data.h"

#include <cctype>
#include <cstring>

namespace {

constexpr std::int16_t kDisplaySessionType = 2;
constexpr std::int32_t kMsPerMinute = 60000;

// The leading decimal number of `text`; nothing without a digit, or past `most`.
std::optional<long> LeadingNumber(const std::string& text, long most)
{
    long value = 0;
    std::size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value cannot overflow however long the text is: with a
        // limit of 65535, "70000000000" is refused at its fifth digit.
        if (value > most)
            return std::nullopt;
    }
    // Tells a text without a leading number from a typed 0.
    if (i == 0)
        return std::nullopt;
    return value;
}

template <std::size_t N>
bool StoreText(char (&field)[N], const std::string& typed, bool trimmed)
{
    if (typed == field)
        return false;
    SetText(field, trimmed ? WithoutBlanks(typed) : typed);
    return true;
}

// Compares after the cast, so a code page that is unsigned in the struct and signed in the record
// is judged by the value that would be stored.
template <class T, class V>
bool StoreValue(T& field, V value)
{
    if (field == static_cast<T>(value))
        return false;
    field = static_cast<T>(value);
    return true;
}

// A printer path is compared with case, as Linux file names are.
bool StorePrinter(const AssociatedPrinterChoice& choice, CWndData& w)
{
    // The path counts even while no printer is defined, so a new path alone is a change.
    if ((w.bAssociatedPrinterDefined != 0) == choice.defined && choice.path == w.szAssociatedPrinter)
        return false;
    w.bAssociatedPrinterDefined = choice.defined;
    SetText(w.szAssociatedPrinter, choice.path);
    return true;
}

void ApplyPrinter(const AssociatedPrinterChoice& choice, CWndData& w)
{
    w.bAssociatedPrinterDefined = choice.defined;
    SetText(w.szAssociatedPrinter, choice.path);
}

AssociatedPrinterChoice PrinterOf(const CWndData& w)
{
    return {w.bAssociatedPrinterDefined != 0, w.szAssociatedPrinter};
}

// Sets both fields together so that minutes and milliseconds cannot drift apart. The range is not
// checked here: 32767 minutes give 1,966,020,000 ms, which fits in 32 bits, but much larger values
// would overflow.
void SetTimeout(CWndData& w, std::int32_t minutes)
{
    w.nNoActivityTimeout = minutes;
    w.nNoActivityTimeoutMs = minutes * kMsPerMinute;
}

} // namespace

const std::vector<std::string>& DisplayModelNames()
{
    // Built on the first call and kept, so the returned reference stays valid. The first entry is
    // also the fallback in PageModelName.
    static const std::vector<std::string> names = {
        "IBM 3270 Model 2 (24 x 80)", "IBM 3270 Model 3 (32 x 80)", "IBM 3270 Model 4 (43 x 80)",
        "IBM 3270 Model 5 (27 x 132)"};
    return names;
}

std::vector<std::string> ModelChoices(bool printer, bool sna)
{
    if (!printer)
        return DisplayModelNames();
    if (sna)
        return {};
    return {kPrinterModelName};
}

std::string PageModelName(const std::string& configured, bool printer, bool sna)
{
    // The empty name for an SNA printer session matches the empty list from ModelChoices.
    if (printer)
        return sna ? std::string() : kPrinterModelName;
    return configured == kPrinterModelName ? DisplayModelNames().front() : configured;
}

// Text after the digits is ignored, so "23 tn" gives 23. The limit passed on makes the narrowing
// cast lossless.
std::optional<std::uint16_t> ParsePort(const std::string& text)
{
    auto port = LeadingNumber(text, 65535);
    if (!port || *port < 1)
        return std::nullopt;
    return static_cast<std::uint16_t>(*port);
}

std::optional<std::int32_t> ParseTimeoutMinutes(const std::string& text)
{
    // Settled before LeadingNumber is asked, because its empty result would not tell "no number"
    // from "too large". So "" gives 0, "15 min" gives 15 and "40000" gives nothing.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return 0;
    auto minutes = LeadingNumber(text, kMaxTimeoutMinutes);
    if (!minutes)
        return std::nullopt;
    return static_cast<std::int32_t>(*minutes);
}

bool IsDisplaySession(const CWndData& wnd) { return wnd.nSessionType == kDisplaySessionType; }

std::string WithoutBlanks(std::string text)
{
    TrimBlanks(text);
    return text;
}

TnSettings ReadTnSettings(const CWndData& w)
{
    TnSettings v;
    v.codePage = static_cast<std::uint32_t>(w.nHostCodePageID);
    v.printer = PrinterOf(w);
    v.tn3270e = w.bTN3270E != 0;
    v.responses = w.bResponses != 0;
    v.connectViaAssociate = w.bConnectViaAssociate != 0;
    v.port = w.nPortNumber;
    v.hostName = w.szHostName;
    v.modelName = w.szModelName;
    v.deviceName = w.szDeviceName;
    return v;
}

SnaSettings ReadSnaSettings(const CWndData& w)
{
    SnaSettings v;
    v.modelName = w.szModelName;
    v.codePage = static_cast<std::uint32_t>(w.nHostCodePageID);
    v.printer = PrinterOf(w);
    v.anyResource = w.bAnyResource != 0;
    v.luName = w.szLUName;
    v.phoneNumber = w.szPhoneNumber;
    v.timeoutMinutes = w.nNoActivityTimeout;
    return v;
}

// The session type comes from the record, not from the values. Fields that belong to the other
// kind of session are left as they are.
SettingsChange StoreTnSettings(const TnSettings& v, CWndData& w)
{
    SettingsChange c;
    c.codePage = StoreValue(w.nHostCodePageID, v.codePage);
    const bool display = IsDisplaySession(w);
    if (display) {
        c.printer = StorePrinter(v.printer, w);
        // The |= form runs the store on its right whatever any already holds; a short-circuiting
        // || would skip the remaining fields after the first change.
        c.any |= StoreValue(w.bTN3270E, v.tn3270e);
    }
    c.any |= StoreValue(w.bResponses, v.responses);
    if (!display)
        c.any |= StoreValue(w.bConnectViaAssociate, v.connectViaAssociate);
    c.any |= StoreValue(w.nPortNumber, v.port);
    c.any |= StoreText(w.szHostName, v.hostName, true);
    // Cut before the comparison, so a longer name is compared with the same text that would be
    // stored.
    c.any |= StoreText(w.szModelName, v.modelName.substr(0, kModelNameMax), false);
    c.any |= StoreText(w.szDeviceName, v.deviceName, true);
    c.any |= c.codePage || c.printer;
    return c;
}

SettingsChange StoreSnaSettings(const SnaSettings& v, CWndData& w)
{
    SettingsChange c;
    c.any |= StoreText(w.szModelName, v.modelName.substr(0, kModelNameMax), false);
    c.codePage = StoreValue(w.nHostCodePageID, v.codePage);
    if (IsDisplaySession(w))
        c.printer = StorePrinter(v.printer, w);
    // The any-resource flag and the LU name are treated as a pair: a change in either writes both.
    // The name is kept as typed, blanks included.
    if ((w.bAnyResource != 0) != v.anyResource || v.luName != w.szLUName) {
        w.bAnyResource = v.anyResource;
        SetText(w.szLUName, v.luName);
        c.any = true;
    }
    c.any |= StoreText(w.szPhoneNumber, v.phoneNumber, true);
    if (w.nNoActivityTimeout != v.timeoutMinutes) {
        SetTimeout(w, v.timeoutMinutes);
        c.any = true;
    }
    c.any |= c.codePage || c.printer;
    return c;
}

// Writes the display-only and printer-only fields alike, without looking at the session type, and
// reports nothing.
void ApplyTnSettingsPage(const TnSettings& page, CWndData& w)
{
    w.nHostCodePageID = static_cast<std::int32_t>(page.codePage);
    ApplyPrinter(page.printer, w);
    w.bTN3270E = page.tn3270e;
    w.bResponses = page.responses;
    w.bConnectViaAssociate = page.connectViaAssociate;
    w.nPortNumber = page.port;
    SetText(w.szHostName, WithoutBlanks(page.hostName));
    SetText(w.szModelName, page.modelName.substr(0, kModelNameMax));
    SetText(w.szDeviceName, WithoutBlanks(page.deviceName));
}

void ApplySnaSettingsPage(const SnaSettings& page, CWndData& w)
{
    SetText(w.szModelName, page.modelName.substr(0, kModelNameMax));
    w.nHostCodePageID = static_cast<std::int32_t>(page.codePage);
    ApplyPrinter(page.printer, w);
    w.bAnyResource = page.anyResource;
    SetText(w.szLUName, page.luName);
    SetText(w.szPhoneNumber, WithoutBlanks(page.phoneNumber));
    // Goes through SetTimeout so that the new record gets its milliseconds too.
    SetTimeout(w, page.timeoutMinutes);
}
