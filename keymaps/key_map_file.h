// Keyboard maps (.kmp) and keyboard layouts (.ini): one INI text format describing a drawn
// keyboard and what each key sends in each shift state. The accessor keeps only the path;
// every operation is one private-profile read or write on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A rectangle as left, top, right, bottom; the file stores x, y, width, height.
struct KeyRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const KeyRect&) const = default;
};

// One key in one state: its face in the key-face bitmap and what it sends.
struct KeyFace {
    KeyRect rect;
    std::int32_t nFunction = 0;   // non-zero: the face shows a 3270 function
    std::int32_t nAssignable = 0; // non-zero: a function may be assigned here
    std::uint32_t nCode = 0;      // what the key sends; 0xFF00 and up: no code of its own
    std::uint32_t nCodeFlags = 0; // carried with the code
    bool operator==(const KeyFace&) const = default;
};

struct KeyRecord {
    std::string strName;
    KeyRect rect;
    std::uint32_t nCode = 0; // scan code, + 0x100 for an extended key
};

struct KeyStateRecord {
    KeyFace defaultFace; // the key as the layout delivers it
    KeyFace currentFace; // the key in its present setting
    bool IsRemapped() const { return !(defaultFace == currentFace); }
};

struct ShiftKeyRecord {
    std::uint32_t nCode = 0;
    std::uint32_t nState = 0;
};

// A face of the key-face bitmap and the same picture drawn at another size.
struct AltFace {
    KeyRect face;
    KeyRect drawn;
};

class CKeyMapFile {
public:
    explicit CKeyMapFile(std::string path) : m_strPath(std::move(path)) {}

    const std::string& Path() const { return m_strPath; }

    std::uint32_t GetKeyCount() const;
    std::uint32_t GetStateCount() const;
    std::uint32_t GetShiftKeyCount() const;
    std::string GetTitle() const;

    // A missing or short record reads as an empty name and zeros.
    KeyRecord ReadKey(std::uint32_t index) const;
    KeyStateRecord ReadKeyState(std::uint32_t index, std::uint32_t state) const;
    // False when the entry is missing.
    bool ReadShiftKey(std::uint32_t index, ShiftKeyRecord& out) const;
    // Appends every present alternative face; false when "AltMaps" is missing.
    bool ReadAltMaps(std::vector<AltFace>& out) const;

    // Each write is one private-profile write; false when the file could not be written.
    bool WriteTitle(const std::string& title) const;
    bool WriteKeyCount(std::uint32_t count) const;
    bool WriteStateCount(std::uint32_t count) const;
    bool WriteShiftKeyCount(std::uint32_t count) const;
    // "," and "=" cannot be read back inside a name and are left out of it.
    bool WriteKey(std::uint32_t index, const std::string& name, const KeyRect& rect,
                  std::uint32_t code) const;
    bool WriteKeyState(std::uint32_t index, std::uint32_t state, const KeyFace& defaultFace,
                       const KeyFace& currentFace) const;
    bool WriteShiftKey(std::uint32_t index, std::uint32_t code, std::uint32_t state) const;

private:
    std::string ReadValue(const std::string& section, const std::string& key) const;
    std::uint32_t ReadCount(const std::string& key) const;
    bool WriteValue(const std::string& section, const std::string& key, const std::string& value) const;

    std::string m_strPath;
};

// The record values as the writers write them.
std::string FormatKeyRecord(const std::string& name, const KeyRect& rect, std::uint32_t code);
std::string FormatKeyStateRecord(const KeyFace& defaultFace, const KeyFace& currentFace);
std::string FormatShiftKeyRecord(std::uint32_t code, std::uint32_t state);

// A whole map built in memory, in the writers' order ("Keys", "States", "SKeys", "Title",
// each key with its states, then the shift keys), for one crash-safe write.
class KeyMapText {
public:
    KeyMapText(std::uint32_t keys, std::uint32_t states, std::uint32_t shiftKeys, const std::string& title);
    void AddKey(std::uint32_t index, const std::string& name, const KeyRect& rect, std::uint32_t code);
    void AddKeyState(std::uint32_t index, std::uint32_t state, const KeyFace& defaultFace, const KeyFace& currentFace);
    void AddShiftKey(std::uint32_t index, std::uint32_t code, std::uint32_t state);
    // A further "KeysGeneral" value (a layout's "AltMaps").
    void AddGeneralValue(const std::string& key, const std::string& value);
    std::string Text() const;

private:
    std::string m_strGeneral;
    std::string m_strKeys;
    std::string m_strShiftKeys;
};

// Key names of the records: "Key%u", "Key%u_%u", "SKey%u", "Alt%u".
std::string KeyRecordName(std::uint32_t index);
std::string KeyStateRecordName(std::uint32_t index, std::uint32_t state);
std::string ShiftKeyRecordName(std::uint32_t index);
