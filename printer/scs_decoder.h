// Turns SCS records into a print stream: PC characters (or EBCDIC, by the translate
// settings) with CR LF line ends, form feeds, backspaces and blank padding, keeping the
// print position and page format across the records of a job.
#pragma once

#include "printer/scs_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CWndData;

struct ScsSettings {
    bool translateNonTransparent = true;
    bool translateTransparent = false;
    bool removeLeadingFF = true;
    bool printToPrinter = true; // [Printer] PrintTo is "Printer"
    bool beepEnable = false;
};

// The decoder's settings of a session record.
ScsSettings ScsSettingsOf(const CWndData& w);

inline constexpr std::uint32_t kSenseDataFormatError = 0x1001;
inline constexpr std::uint32_t kSenseDataFormatDetail = 9;

class ScsDecoder {
public:
    enum class Result { Ok, FormatError, NoMemory };

    explicit ScsDecoder(ScsSettings settings = {}) : m_settings(settings) { SetDefaultFormat(m_format); }

    void SetSettings(const ScsSettings& settings) { m_settings = settings; }
    ScsFormat& Format() { return m_format; }
    const ScsFormat& Format() const { return m_format; }

    // A new job: the pending controls dropped, the position reset, the host's formats
    // forgotten; the caller loads the form afterwards.
    void BeginJob();
    // Decodes one record into `out` (replaced). A format error drops the rest of the record
    // and leaves `out` empty.
    Result DecodeFormatControl(const std::uint8_t* data, std::size_t length, bool bEndJob,
                               std::vector<std::uint8_t>& out);

private:
    class Run;
    ScsSettings m_settings;
    ScsFormat m_format;
};
