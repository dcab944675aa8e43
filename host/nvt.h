// NVT emulation: ASCII text with a subset of ANSI/VT100 and VT52 control sequences, shown
// on the presentation space PS. There is no scrolling: a line feed on the last row goes on
// at the first. A control sequence split between two received buffers is assembled.
#pragma once

#include "host/presentation_space.h"

#include <cstddef>
#include <cstdint>

// The NVT state kept with PS. The current attribute is PS.m_RecordAttr.
struct NvtState {
    CellAttr savedAttr;
    std::uint32_t savedCursor = 0;
    bool modePrivate2 = false, modePrivate6 = false, modePrivate7 = false, mode4 = false;
    int scrollTop = -1, scrollBottom = -1; // -1: the whole screen
    int defaultForeground = 7;
    int defaultBackground = 0;
};

extern NvtState Nvt;

// Interprets received NVT bytes on PS under the screen lock.
void Outbound_ANSI(const std::uint8_t* data, std::size_t length);
// A new connection: modes, colours and sequence state reset, every cell blank, cursor home.
void ResetANSI();

// Cursor and erase helpers (the caller holds the screen lock). Erasing writes blanks with
// the current attribute.
void ANSI_SetCursor(int column, int row);
void ANSI_MoveCursor(int columnOffset, int rowOffset);
void ANSI_EraseScreen();
void ANSI_EraseToCursor();
void ANSI_EraseToEnd();
void ANSI_EraseLineToEnd();
void ANSI_FillLineEnd();
