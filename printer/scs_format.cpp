/*
 * Resets the print position and page format of a session. SetDefaultFormat sets the top margin
 * before ResetChannels, which copies it into channel 1.
 */
#include "printer/scs_format.h"

void ResetPrintPosition(ScsFormat& f)
{
    f.nColumn = 1;
    f.nLine = 1;
    f.nNextTab = 1;
    f.nNextChannel = 1;
    f.bTransparent = false;
    f.nTransparentCount = 0;
    f.bAlignPending = false;
}

void ResetTabs(ScsFormat& f)
{
    // Entry k holds column k and index 0 stays unused; nTabs 0 marks them as defaults.
    for (int k = 1; k <= kMaxPrintPosition; ++k)
        f.anTabs[k] = k;
    f.nTabs = 0;
}

void ResetChannels(ScsFormat& f)
{
    for (int c = 2; c <= kChannels; ++c)
        f.anChannelLine[c] = 0;
    f.anChannelLine[1] = f.nTM;
    f.nChannels = 1;
}

void SetDefaultFormat(ScsFormat& f)
{
    f.nMPP = kMaxPrintPosition;
    f.nLM = 1;
    f.nRM = kMaxPrintPosition;
    ResetTabs(f);
    f.nMPL = 66;
    f.nTM = 1;
    f.nBM = 66;
    ResetChannels(f);
    f.bDecodeFormFeed = true;
    f.bConvertFormFeed = false;
    f.bDeleteTopOfForm = false;
    ResetPrintPosition(f);
}
