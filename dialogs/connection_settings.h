// The connection settings dialogs' and wizard pages' decisions without widgets: the model
// lists, the checks of the typed numbers, what OK stores field by field and whether that
// changes the configuration, and the copy of a page's answers into a new session's record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CWndData;

inline constexpr const char* kPrinterModelName = "IBM-3287-1";
inline constexpr std::size_t kModelNameMax = 41;
inline constexpr std::int32_t kMaxTimeoutMinutes = 32767;

// The four display models in list order.
const std::vector<std::string>& DisplayModelNames();
// What a model list offers: the display models, the printer model alone for a TN3270
// printer session, nothing for an SNA printer session.
std::vector<std::string> ModelChoices(bool printer, bool sna);
// The model a page selects: the printer model for a TN3270 printer session; on a display
// list a configured printer model becomes Model 2.
std::string PageModelName(const std::string& configured, bool printer, bool sna);

// The typed port: its leading decimal number; nothing when there is none or it lies
// outside 1-65535.
std::optional<std::uint16_t> ParsePort(const std::string& text);
// The typed no-activity minutes: its leading decimal number (0 when none); nothing above
// 32767, whose milliseconds would no longer fit.
std::optional<std::int32_t> ParseTimeoutMinutes(const std::string& text);

bool IsDisplaySession(const CWndData& wnd);

struct AssociatedPrinterChoice {
    bool defined = false;
    std::string path;
    bool operator==(const AssociatedPrinterChoice&) const = default;
};

struct TnSettings {
    std::uint32_t codePage = 0;
    AssociatedPrinterChoice printer; // display sessions only
    bool tn3270e = false;            // display sessions only
    bool responses = false;
    bool connectViaAssociate = false; // printer sessions only
    std::uint16_t port = 23;
    std::string hostName;
    std::string modelName;
    std::string deviceName;
};

struct SnaSettings {
    std::string modelName;
    std::uint32_t codePage = 0;
    AssociatedPrinterChoice printer; // display sessions only
    bool anyResource = false;
    std::string luName;
    std::string phoneNumber;
    std::int32_t timeoutMinutes = 0;
};

TnSettings ReadTnSettings(const CWndData& wnd);
SnaSettings ReadSnaSettings(const CWndData& wnd);

// What OK changed: anything at all, the code page (to be made active) and the associated
// printer (its running instance to be closed, and started again when defined).
struct SettingsChange {
    bool any = false;
    bool codePage = false;
    bool printer = false;
};

SettingsChange StoreTnSettings(const TnSettings& values, CWndData& wnd);
SettingsChange StoreSnaSettings(const SnaSettings& values, CWndData& wnd);

// The wizard's copy of a page into the new session's record, after its reset.
void ApplyTnSettingsPage(const TnSettings& page, CWndData& wnd);
void ApplySnaSettingsPage(const SnaSettings& page, CWndData& wnd);

// The text without leading and trailing blanks.
std::string WithoutBlanks(std::string text);
