// The presentation space: the terminal's screen buffer of one character byte and one
// attribute pair per cell, the cursor, the screen size and the reply settings the 3270
// data stream keeps between records. Fields are found by scanning for field-attribute
// cells, wrapping at the end of the buffer; there is no field list.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// First word of a cell's attribute pair.
enum : std::uint32_t {
    ATTR_COLOR = 0x0000000F,     // colour 0-7 (host F0-F7); only without ATTR_DEFAULT_COLOR
    ATTR_INTENSITY = 0x00000300, // 2 << 8 when intensified
    ATTR_FIELD = 0x00000400,     // the cell holds a field attribute
    ATTR_GE = 0x00000800,        // the character came through Graphic Escape
    ATTR_MDT = 0x00001000,
    ATTR_NONDISPLAY = 0x00002000,
    ATTR_NUMERIC = 0x00004000,
    ATTR_PROTECTED = 0x00008000,
    ATTR_DEFAULT_COLOR = 0x00010000,
    ATTR_DEFAULT_HIGHLIGHT = 0x00020000,
    ATTR_UNDERSCORE = 0x00040000,
    ATTR_REVERSE = 0x00080000,
    ATTR_BLINK = 0x00100000,
};
inline constexpr std::uint32_t ATTR_INTENSIFIED = 0x00000200; // ATTR_INTENSITY value 2

struct CellAttr {
    std::uint32_t nAttr = 0; // ATTR_* bits
    std::uint32_t nSet = 0;  // low byte: the cell's character set (0 = base)

    bool operator==(const CellAttr&) const = default;
};

class CPresentationSpace {
public:
    CPresentationSpace();
    ~CPresentationSpace();
    CPresentationSpace(const CPresentationSpace&) = delete;
    CPresentationSpace& operator=(const CPresentationSpace&) = delete;

    // Life cycle and size.
    void Clear(bool bProtected);
    void ResetDisplaySize();
    // Applies a size as ResetDisplaySize does: logged, and the view refits its font.
    void SetDisplaySize(std::uint32_t rows, std::uint32_t cols);
    // Sets rows and columns and sizes both buffers to match, keeping the cursor inside.
    // False (nothing changed) for an empty size or one past 14-bit addressing.
    bool Resize(std::uint32_t rows, std::uint32_t cols);
    void AddressToRowCol(std::uint32_t address, std::uint32_t& row, std::uint32_t& col) const;

    // Attribute conversions.
    static CellAttr DefaultAttr();
    CellAttr GetDefaultAttr() const;
    static void FieldAttributeToAttr(CellAttr& attr, std::uint8_t fa);
    static std::uint8_t AttrToFieldAttribute(const CellAttr& attr);
    static bool SetHighlight(CellAttr& attr, std::uint8_t value);
    static std::uint8_t GetHighlight(const CellAttr& attr);
    static bool SetColor(CellAttr& attr, std::uint8_t value);
    static std::uint8_t GetColor(const CellAttr& attr);
    void SetCharacterSet(CellAttr& attr, std::uint8_t set);
    static std::uint8_t GetCharacterSet(const CellAttr& attr);

    // Fields.
    bool IsFieldAttribute(std::uint32_t address) const { return (m_pAttrs[address].nAttr & ATTR_FIELD) != 0; }
    bool FindFieldAttribute(std::uint32_t address, std::uint32_t& fa) const;
    CellAttr GetFieldAttr(std::uint32_t address) const;
    std::uint32_t GetFieldLength(std::uint32_t fa, bool bAllCells) const;
    bool FirstField(std::uint32_t& fa) const;
    std::uint32_t NextField(std::uint32_t address) const;
    std::uint32_t PreviousField(std::uint32_t address) const;
    std::uint32_t NextUnprotectedField(std::uint32_t address, bool bIncludeEmpty) const;
    bool FirstUnprotectedField(std::uint32_t& address) const;
    std::uint32_t PreviousUnprotectedField(std::uint32_t address) const;
    bool FirstModifiedField(std::uint32_t& fa) const;
    std::uint32_t NextModifiedField(std::uint32_t address) const;
    void SetMDT(std::uint32_t address);
    void ResetMDT(std::uint32_t address);
    void ResetAllMDT();
    void UpdateFlags();
    bool IsProtected(std::uint32_t address) const;
    bool IsUnprotected(std::uint32_t address) const { return !IsProtected(address); }
    bool IsNumeric(std::uint32_t address) const;
    bool IsNonDisplay(std::uint32_t address) const;
    bool IsDisplay(std::uint32_t address) const { return !IsNonDisplay(address); }
    bool IsModified(std::uint32_t address) const;
    bool IsUnderlined(std::uint32_t address) const;
    bool IsReverse(std::uint32_t address) const;

    // Text.
    std::optional<std::string> GetFieldText(std::uint32_t fa) const;
    void CopyRowText(std::uint32_t row, std::uint32_t col, std::uint32_t count, char* out) const;

    // Colours as COLORREF words from the live colour scheme Wnd.ColorScheme, or from the
    // 42 words of a scheme the caller gives.
    void GetCellColors(std::uint32_t address, std::uint32_t& fg, std::uint32_t& bg) const;
    void ResolveColors(const CellAttr& field, const CellAttr& cell, std::uint32_t& fg, std::uint32_t& bg) const;
    void ResolveColors(const CellAttr& field, const CellAttr& cell, const std::uint32_t* scheme, std::uint32_t& fg,
                       std::uint32_t& bg) const;
    // The same for a copy of the screen: its blink flags (m_bBlinkPresent, m_bBlinkPhase) given.
    static void ResolveColors(const CellAttr& field, const CellAttr& cell, const std::uint32_t* scheme,
                              bool blinkPresent, bool blinkPhase, std::uint32_t& fg, std::uint32_t& bg);

    // The outbound 3270 data stream (one record).
    void Outbound_3270(const std::uint8_t* record, std::size_t length, bool bBeginOfJob, bool bEndOfJob);

    // Inbound records, sent through the host session.
    void ReadModified(std::uint8_t aid, bool bReadAll);
    void ReadBuffer(std::uint8_t aid);
    void QueryReply();
    void SetQueryList(const std::uint8_t* list, std::size_t length);
    // Answers the read the last outbound record asked for.
    void AnswerPendingRead();
    // The session's basic (0) or alternate (1) size, every cell cleared and protected.
    void EraseReset(int alternate);

    std::uint8_t m_nCharSet = 0;
    std::uint8_t m_bBlinkPhase = 0;
    std::uint8_t m_bLeadingNewLine = 0;
    std::int32_t m_nHighWater = 0;
    // the window reads these outside the screen lock
    std::atomic<std::uint32_t> m_nCursor{0};
    std::atomic<std::uint32_t> m_nRows{24};
    std::atomic<std::uint32_t> m_nCols{80};
    std::uint32_t m_nSize = 24 * 80;
    std::uint8_t m_bFormatted = 0;
    std::uint8_t m_bBlinkPresent = 0;
    std::vector<std::uint8_t> m_pChars;
    std::vector<CellAttr> m_pAttrs;
    std::uint32_t m_nQueryCount = 0;
    std::uint8_t m_nReplyMode = 0; // 0 field, 1 extended field, 2 character
    std::uint8_t m_QueryList[8] = {};
    std::uint32_t m_nReplyTypeCount = 0;
    std::uint8_t m_ReplyTypes[15] = {};
    CellAttr m_RecordAttr;
    std::uint8_t m_bRefitFont = 0; // ResetDisplaySize changed the size; the view refits its font
    // Asks the view to refit its font when the size changed; after the screen lock is released.
    void PostFontRefit();

private:
    std::uint32_t Highlight(std::uint32_t address) const;
    bool FindUnprotectedField(std::uint32_t address, bool bIncludeEmpty, std::uint32_t& start) const;
    struct WriteState;

    std::uint32_t Next(std::uint32_t address) const { return address + 1 < m_nSize ? address + 1 : 0; }
    std::uint32_t Prev(std::uint32_t address) const { return address ? address - 1 : m_nSize - 1; }
    std::uint32_t FieldStart(std::uint32_t fa) const { return Next(fa); }

    // Outbound.
    bool Write(const std::uint8_t* record, std::size_t length, bool bBeginOfJob, bool bEndOfJob);
    void WriteOrders(WriteState& w);
    void WriteItem(WriteState& w);
    void WriteDataRun(WriteState& w);
    void StartFieldCharacterSet(const WriteState& w);
    CellAttr CharacterAttr(const WriteState& w) const;
    void WriteProgramTab(WriteState& w);
    void WriteRepeatToAddress(WriteState& w);
    void WriteEraseUnprotected(WriteState& w);
    void WriteFieldOrder(WriteState& w, bool bModify);
    void ApplyFieldPairs(CellAttr& attr, const std::uint8_t* pairs, std::size_t count, bool bModify);
    void WriteSetAttribute(WriteState& w);
    void WritePrinterOrder(WriteState& w, std::uint8_t order);
    bool DecodeAddress(WriteState& w, std::uint32_t& address);
    void FinishWrite(const WriteState& w, std::uint8_t wcc, bool luLu, bool bEndOfJob);
    void NoteScreenUpdate();
    void RestoreKeyboard(const char* reason);
    void EraseAllUnprotected();
    void WriteStructuredFields(const std::uint8_t* record, std::size_t length, bool bBeginOfJob, bool bEndOfJob);
    void StructuredField(const std::uint8_t* field, std::size_t length, bool bBeginOfJob, bool bEndOfJob);
    void Outbound3270DS(const std::uint8_t* field, std::size_t length, bool bBeginOfJob, bool bEndOfJob);
    bool ReadPartition(const std::uint8_t* field, std::size_t length);
    void SetReplyMode(const std::uint8_t* partition, std::size_t length);
    void StartRead(std::uint32_t readState);
    void EndQueryReplyWait();
    void DispatchCommand(const std::uint8_t* record, std::size_t length, bool bBeginOfJob, bool bEndOfJob);

    // Inbound.
    void AppendAid(std::uint8_t aid);
    void AppendCell(std::uint32_t address, CellAttr& running);
    void AppendHostChar(std::uint32_t address);
    void AppendFieldText(std::uint32_t fa);
    std::size_t AddSetAttributeOrders(CellAttr& running, std::uint32_t address);
    void AddQueryReply(std::uint8_t qcode);
    bool QueryReplyPresent(std::uint8_t qcode) const;
    void SendInbound(const char* logText);
    void StartInbound(std::uint8_t aid);

    std::vector<std::uint8_t> m_Inbound; // the inbound record being built
    // the offsets of its non-display field data, which the session traces mask
    std::vector<std::size_t> m_InboundSecret;
    bool m_bInboundSecret = false; // the cells being appended are non-display field data
};

extern CPresentationSpace PS;

// Sets the session's sense code and logs the reason (a printf format; nullptr logs nothing).
void SetSenseCode(std::uint32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));
