// The decisions of the macro dialogs, without widgets: the working copies of the listed
// macros, the questions about moving an assignment, the EasyKey slot checks, saving a
// finished recording, the manager's delete and OK, and the per-key delays being edited.
// Questions and warnings go through a MacroAsk, so a test can answer them.
#pragma once

#include "automation/macro_file.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr unsigned IDS_MACRO_NO_MEMORY = 10605;
inline constexpr unsigned IDS_MACRO_NONE_LEFT = 10937;
inline constexpr unsigned IDS_MACRO_DELETE = 61245;
inline constexpr unsigned IDS_MACRO_MOVE_AUTO = 61246;
inline constexpr unsigned IDS_MACRO_DELETE_FAILED = 61247;
inline constexpr unsigned IDS_MACRO_MOVE_TOOLBAR = 61431;
inline constexpr unsigned IDS_MACRO_SLOT_TAKEN = 61432;
inline constexpr unsigned IDS_MACRO_NAME_FIRST = 61433;
inline constexpr unsigned IDS_MACRO_REPLACE = 61434;
inline constexpr unsigned IDS_MACRO_BAD_NAME = 61284;

// Shows message `id` formatted with `args`; the answer (IDYES, IDNO, IDOK).
using MacroAsk = std::function<int(unsigned type, unsigned id, const std::vector<std::string>& args)>;
// The shared message boxes.
MacroAsk MessageBoxAsk();

// The working copy of one listed macro.
struct MacroEditEntry {
    std::string name; // without ".mac"
    std::string description;
    bool autoMacro = false;
    bool toolbar = false;
    bool easyKey = false;
    int slot = -1;

    bool operator==(const MacroEditEntry&) const = default;
};

// One copy per entry of MacroList, in its order, filled from it and from Wnd.
std::vector<MacroEditEntry> BuildMacroEditEntries();

// The name of the macro other than `self` that holds EasyKey `slot`, in Wnd.EasyKey or in a
// working copy with its EasyKey; empty when the slot is free for `self`.
std::string EasyKeySlotHolder(const std::vector<MacroEditEntry>& entries, int slot, std::string_view self);

// What the save dialog shows and the user chose.
struct SaveMacroForm {
    std::string name;
    std::string description;
    bool autoMacro = false;
    bool toolbar = false;
    bool easyKey = false;
    int slot = 0;
};

enum class SaveMacroFocus { None, Name, Slot };

struct SaveMacroResult {
    bool saved = false;
    SaveMacroFocus focus = SaveMacroFocus::None;
    bool selectName = false; // the name's text is selected (the file could not be written)
};

class SaveMacroRules {
public:
    SaveMacroRules(std::vector<MacroEditEntry> entries, MacroAsk ask);

    // Ticking an assignment box with no name: false (the box is unticked again), after 61433.
    bool MayTickAssignment(const SaveMacroForm& form) const;
    // The slot chosen in the combo, or 0 after the warning 61432 when another macro holds it.
    int ChooseSlot(const SaveMacroForm& form, int slot) const;
    // The save button: asks what the assignments and an existing file need, then writes the
    // header. The form may come back changed (name cleared, a box unticked).
    SaveMacroResult Save(SaveMacroForm& form);

    const std::vector<MacroEditEntry>& Entries() const { return m_entries; }

private:
    const MacroEditEntry* Holder(bool MacroEditEntry::*flag, std::string_view self) const;
    bool AskMove(bool MacroEditEntry::*flag, unsigned question, const std::string& name);

    std::vector<MacroEditEntry> m_entries;
    MacroAsk m_ask;
};

// The play dialog: the name chosen last in this run, preselected next time.
int PlayDialogInitialIndex(const std::vector<MacroListEntry>& list);
// Wnd.szPlayMacro := the macro folder + the entry's file name; the name is remembered.
void ChooseMacroToPlay(const MacroListEntry& entry);
void ForgetChosenMacro();

class MacroManagerRules {
public:
    explicit MacroManagerRules(MacroAsk ask);

    const std::vector<MacroEditEntry>& Entries() const { return m_entries; }
    int Current() const { return m_current; }
    const MacroEditEntry& Shown() const { return m_entries[std::size_t(m_current)]; }

    void Select(int index);
    void SetDescription(const std::string& text);
    // The shown macro takes the flag alone, after question 61246 / 61431 when another holds
    // it; false when the user said No (the box is unticked again).
    bool SetAutoMacro(bool on);
    bool SetToolbar(bool on);
    void SetEasyKey(bool on);
    // The slot, or the shown macro's own slot after the warning 61432.
    int ChooseSlot(int slot);

    enum class DeleteResult { Kept, Deleted, NoneLeft };
    // Question 61245; Yes deletes the file and its delay file, and clears every assignment
    // of the macro in Wnd and the session file at once.
    DeleteResult DeleteShown();

    // False keeps the dialog open (the shown slot is taken). Otherwise changed descriptions
    // are rewritten in their files and changed assignments go into Wnd.
    bool Ok();

private:
    bool SetFlag(bool MacroEditEntry::*flag, unsigned question, bool on);
    bool AssignmentsDiffer() const;
    void ApplyMacroAssignments();

    std::vector<MacroEditEntry> m_entries;
    int m_current = 0;
    MacroAsk m_ask;
};

// The delays dialog's own copy of the 31 keys of one macro.
class MacroDelaysRules {
public:
    // `macroPath` is the ".mac" file; its ".dly" file is read.
    explicit MacroDelaysRules(const std::string& macroPath);

    int Selected() const { return m_selected; }
    int Value(int index) const { return m_values[std::size_t(index)]; }
    // Stores the shown value into the selected key; the value of the newly selected key.
    int Select(int index, int shownValue);
    // Every value to its default; the first key is selected. Its value.
    int Defaults();
    // Stores the shown value and writes all 31 keys.
    bool Ok(int shownValue);

    static int Clamp(long long value);

private:
    std::string m_path;
    std::array<int, kDelayKeyCount> m_values{};
    int m_selected = 0;
};
