// The print position and page format of an SCS printer session, kept across the records
// of one job: margins, tab stops and vertical channels, and the controls whose partner
// byte lies in the next record.
#pragma once

#include <cstdint>

inline constexpr int kMaxPrintPosition = 132;
inline constexpr int kMaxTabs = 131;
inline constexpr int kMaxHostPageLength = 127;
inline constexpr int kChannels = 12;

struct ScsFormat {
    int nColumn = 1;
    int nLine = 1;
    int nNextTab = 1;
    int nNextChannel = 1;
    bool bTransparent = false;
    int nTransparentCount = 0;
    bool bAlignPending = false;

    int nMPP = kMaxPrintPosition;
    int nLM = 1;
    int nRM = kMaxPrintPosition;
    int nTabs = 0;
    int anTabs[kMaxPrintPosition + 1] = {}; // 1-based
    int nMPL = 66;
    int nTM = 1;
    int nBM = 66;
    int nChannels = 1;
    int anChannelLine[kChannels + 1] = {}; // 1-based; 0 = undefined
    bool bDecodeFormFeed = true;
    bool bConvertFormFeed = false;
    bool bDeleteTopOfForm = false;

    bool bHorizontalFormatSet = false;
    bool bVerticalFormatSet = false;
    bool bFormFeedAtRecordEnd = false;
    bool bFirstRecord = false;
    bool bCRPending = false;
    bool bChannelPending = false;
    bool bTransparentCountPending = false;
    bool bFormFeedSeen = false; // a form feed came in this job: RemoveLeadingFF is done
};

// The defaults used when the forms file cannot be used; then ResetPrintPosition.
void SetDefaultFormat(ScsFormat& f);
void ResetPrintPosition(ScsFormat& f);
// Tab stops 1..132 at their own column, none set.
void ResetTabs(ScsFormat& f);
// Channel 1 at the top margin, the others undefined.
void ResetChannels(ScsFormat& f);
