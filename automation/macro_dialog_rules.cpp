/*
 * Decides what the macro dialogs do with the user's choices, working on copies of the listed
 * macros and asking through an injected callback. Wnd and MacroList are the shared state: the
 * copies are built from them, the save rules set Wnd before the header is written, and the manager
 * holds its edits back until Ok, except for a delete, which takes effect at once. The manager's
 * copies and MacroList are matched by index, so both must keep the same order and length. Delays
 * are edited in an array of their own and written together.
 */
#include "automation/macro_dialog_rules.h"

#include "core/helpers.h"
#include "core/message_box.h"
#include "core/window_title.h"
#include "core/wnd_data.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Kept without ".mac" for the life of the process. Empty means no choice yet, which matches no
// listed macro.
std::string g_lastPlayedMacro;

bool IsListedName(const std::vector<MacroEditEntry>& entries, std::string_view name)
{
    return std::any_of(entries.begin(), entries.end(), [&](const MacroEditEntry& e) { return e.name == name; });
}

// Every copy loses the flag but the one named.
void GiveFlagTo(std::vector<MacroEditEntry>& entries, bool MacroEditEntry::*flag, std::string_view name)
{
    // A name that is not among the copies clears the flag on all of them, which is what saving a
    // new macro needs.
    for (MacroEditEntry& e : entries)
        e.*flag = e.name == name;
}

// The first flagged copy, else what Wnd holds when it names no listed macro (an assignment
// of a macro the list does not show is kept).
void ApplySetting(const std::vector<MacroEditEntry>& entries, bool MacroEditEntry::*flag, char* setting,
                  std::size_t size)
{
    // The setting is emptied only when it names a listed macro and no copy is flagged; that is how
    // an unticked box reaches Wnd.
    auto flagged = std::find_if(entries.begin(), entries.end(), [&](const MacroEditEntry& e) { return e.*flag; });
    if (flagged != entries.end())
        std::snprintf(setting, size, "%s", flagged->name.c_str());
    else if (IsListedName(entries, setting))
        setting[0] = '\0';
}

} // namespace

MacroAsk MessageBoxAsk()
{
    return [](unsigned type, unsigned id, const std::vector<std::string>& args) {
        std::vector<FormatArg> formatArgs(args.begin(), args.end());
        return MsgBoxFormatArgs(type, id, formatArgs);
    };
}

std::vector<MacroEditEntry> BuildMacroEditEntries()
{
    std::vector<MacroEditEntry> entries;
    entries.reserve(MacroList.size());
    for (const MacroListEntry& listed : MacroList) {
        MacroEditEntry e;
        e.name = MacroNameOf(listed);
        e.description = listed.description;
        e.autoMacro = e.name == Wnd.szAutoMacro;
        e.toolbar = e.name == Wnd.szToolbarPlayMacro;
        e.easyKey = listed.easyKey;
        // -1 when no slot names the macro.
        e.slot = FindEasyKeySlot(e.name);
        entries.push_back(std::move(e));
    }
    return entries;
}

// The copies are searched first because a slot chosen in the dialog is not in Wnd yet: if "logon"
// has just taken slot 3, it is returned even while Wnd.EasyKey[3] is empty. A macro still named in
// Wnd counts as the holder until its slot is emptied there. A slot out of range has no holder.
std::string EasyKeySlotHolder(const std::vector<MacroEditEntry>& entries, int slot, std::string_view self)
{
    if (slot < 0 || slot >= kEasyKeySlots)
        return {};
    for (const MacroEditEntry& e : entries)
        if (e.easyKey && e.slot == slot && e.name != self)
            return e.name;
    const std::string inWnd = Wnd.EasyKey[slot];
    return inWnd == self ? std::string() : inWnd;
}

SaveMacroRules::SaveMacroRules(std::vector<MacroEditEntry> entries, MacroAsk ask)
    : m_entries(std::move(entries)), m_ask(std::move(ask))
{
}

bool SaveMacroRules::MayTickAssignment(const SaveMacroForm& form) const
{
    if (!form.name.empty())
        return true;
    m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_NAME_FIRST, {});
    return false;
}

// Slot 0 is returned without a check of its own; Save looks for a holder again before it uses
// form.slot.
int SaveMacroRules::ChooseSlot(const SaveMacroForm& form, int slot) const
{
    const std::string holder = EasyKeySlotHolder(m_entries, slot, form.name);
    if (holder.empty())
        return slot;
    m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_SLOT_TAKEN, {holder});
    return 0;
}

// The pointer leads into m_entries and is good only while that vector is unchanged.
const MacroEditEntry* SaveMacroRules::Holder(bool MacroEditEntry::*flag, std::string_view self) const
{
    for (const MacroEditEntry& e : m_entries)
        if (e.*flag && e.name != self)
            return &e;
    return nullptr;
}

// True without a question when no other copy has the flag, so the user is asked only about a real
// move.
bool SaveMacroRules::AskMove(bool MacroEditEntry::*flag, unsigned question, const std::string& name)
{
    const MacroEditEntry* other = Holder(flag, name);
    return !other || m_ask(MB_YESNO | MB_ICONQUESTION, question, {other->name, name}) == IDYES;
}

// Runs in three stages: checks and questions, then the Wnd settings, then the header file. A
// return from the first stage leaves Wnd and the file untouched, though the form may have changed.
// The copies take the new flags only after the file is written.
SaveMacroResult SaveMacroRules::Save(SaveMacroForm& form)
{
    if (form.name.empty()) {
        form.autoMacro = false;
        m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_NAME_FIRST, {});
        return {false, SaveMacroFocus::Name};
    }
    if (!IsValidMacroName(form.name)) {
        m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_BAD_NAME, {form.name});
        return {false, SaveMacroFocus::Name, true};
    }
    // The question comes only for a listed name, since && stops at an unlisted one. Any answer but
    // Yes clears the name, so the user has to enter another.
    if (IsListedName(m_entries, form.name) &&
        m_ask(MB_YESNO | MB_ICONQUESTION, IDS_MACRO_REPLACE, {form.name}) != IDYES) {
        form.name.clear();
        return {false, SaveMacroFocus::Name};
    }
    if (form.easyKey) {
        const std::string holder = EasyKeySlotHolder(m_entries, form.slot, form.name);
        if (!holder.empty()) {
            m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_SLOT_TAKEN, {holder});
            return {false, SaveMacroFocus::Slot};
        }
    }
    // Every question is asked before anything changes, so a No leaves Wnd as it was.
    if (form.toolbar && !AskMove(&MacroEditEntry::toolbar, IDS_MACRO_MOVE_TOOLBAR, form.name)) {
        form.toolbar = false;
        return {false, SaveMacroFocus::None};
    }
    if (form.autoMacro && !AskMove(&MacroEditEntry::autoMacro, IDS_MACRO_MOVE_AUTO, form.name)) {
        form.autoMacro = false;
        return {false, SaveMacroFocus::None};
    }
    // WriteMacroHeader takes its path from this setting, so it must be filled before the call.
    SetText(Wnd.szMacroSaveFile, std::string(Wnd.szMacroDir) + form.name + ".mac");
    // Copied as strings before the buffers are overwritten, so that a failed write can put both
    // names back.
    const std::string oldToolbar = Wnd.szToolbarPlayMacro, oldAuto = Wnd.szAutoMacro;
    // An unticked box empties the setting only if it names this macro; another macro's assignment
    // stays.
    if (form.toolbar) {
        SetText(Wnd.szToolbarPlayMacro, form.name);
    } else if (form.name == Wnd.szToolbarPlayMacro) {
        Wnd.szToolbarPlayMacro[0] = '\0';
    }
    if (form.autoMacro) {
        SetText(Wnd.szAutoMacro, form.name);
    } else if (form.name == Wnd.szAutoMacro) {
        Wnd.szAutoMacro[0] = '\0';
    }
    // WriteMacroHeader takes an array of exactly this size. Zero-filling it keeps the bytes after
    // the text zero in the file, and snprintf cuts a longer description to leave room for the
    // terminator.
    char description[kMacroDescriptionSize] = {};
    std::snprintf(description, sizeof description, "%s", form.description.c_str());
    // Called after the settings above because it copies the names for the session file out of Wnd.
    if (!WriteMacroHeader(form.name, description, form.autoMacro, form.toolbar, form.easyKey, form.slot)) {
        SetText(Wnd.szToolbarPlayMacro, oldToolbar); // no setting names a macro that was not saved
        SetText(Wnd.szAutoMacro, oldAuto);
        return {false, SaveMacroFocus::Name, true};
    }
    if (form.toolbar)
        GiveFlagTo(m_entries, &MacroEditEntry::toolbar, form.name);
    if (form.autoMacro)
        GiveFlagTo(m_entries, &MacroEditEntry::autoMacro, form.name);
    return {true, SaveMacroFocus::None};
}

// Index 0 also stands for "not found" and for an empty list, so the caller must check for entries
// itself.
int PlayDialogInitialIndex(const std::vector<MacroListEntry>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (MacroNameOf(list[i]) == g_lastPlayedMacro)
            return int(i);
    return 0;
}

void ChooseMacroToPlay(const MacroListEntry& entry)
{
    SetText(Wnd.szPlayMacro, std::string(Wnd.szMacroDir) + entry.fileName);
    g_lastPlayedMacro = MacroNameOf(entry);
}

void ForgetChosenMacro() { g_lastPlayedMacro.clear(); }

MacroManagerRules::MacroManagerRules(MacroAsk ask) : m_entries(BuildMacroEditEntries()), m_ask(std::move(ask)) {}

// An index out of range is ignored, which keeps m_current usable for Shown and the setters. They
// index without a check and need at least one entry.
void MacroManagerRules::Select(int index)
{
    if (index >= 0 && index < int(m_entries.size()))
        m_current = index;
}

void MacroManagerRules::SetDescription(const std::string& text)
{
    // Cut to what the file's description field can hold with its terminator, so that Ok compares
    // and writes the same text.
    m_entries[std::size_t(m_current)].description = text.substr(0, kMacroDescriptionSize - 1);
}

// Clearing touches the shown copy alone. Setting asks about each other copy that has the flag: if
// "a" has it and "b" is shown, Yes moves it to "b", while any other answer leaves it with "a" and
// "b" without it.
bool MacroManagerRules::SetFlag(bool MacroEditEntry::*flag, unsigned question, bool on)
{
    MacroEditEntry& shown = m_entries[std::size_t(m_current)];
    if (!on) {
        shown.*flag = false;
        return true;
    }
    for (const MacroEditEntry& e : m_entries) {
        if (e.*flag && e.name != shown.name &&
            m_ask(MB_YESNO | MB_ICONQUESTION, question, {e.name, shown.name}) != IDYES) {
            shown.*flag = false;
            return false;
        }
    }
    GiveFlagTo(m_entries, flag, shown.name);
    return true;
}

bool MacroManagerRules::SetAutoMacro(bool on) { return SetFlag(&MacroEditEntry::autoMacro, IDS_MACRO_MOVE_AUTO, on); }

bool MacroManagerRules::SetToolbar(bool on) { return SetFlag(&MacroEditEntry::toolbar, IDS_MACRO_MOVE_TOOLBAR, on); }

// Unticking keeps the slot number, so ticking again brings it back. A macro that never had a slot
// starts at 0 without a check for another holder; Ok makes that check for the shown macro.
void MacroManagerRules::SetEasyKey(bool on)
{
    MacroEditEntry& shown = m_entries[std::size_t(m_current)];
    shown.easyKey = on;
    if (on && shown.slot < 0)
        shown.slot = 0;
}

int MacroManagerRules::ChooseSlot(int slot)
{
    MacroEditEntry& shown = m_entries[std::size_t(m_current)];
    const std::string holder = EasyKeySlotHolder(m_entries, slot, shown.name);
    if (!holder.empty()) {
        m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_SLOT_TAKEN, {holder});
        return shown.slot;
    }
    // Stored only once the slot is known to have no other holder, so a refused choice leaves the
    // copy as it was.
    shown.slot = slot;
    return slot;
}

MacroManagerRules::DeleteResult MacroManagerRules::DeleteShown()
{
    const std::string name = Shown().name;
    if (m_ask(MB_YESNO | MB_ICONQUESTION, IDS_MACRO_DELETE, {name}) != IDYES)
        return DeleteResult::Kept;
    const std::string path = std::string(Wnd.szMacroDir) + name + ".mac";
    // The file goes first: if it cannot be removed, the list, the copies and the assignments all
    // stay. The result for the delay file below is ignored, as a macro need not have one.
    if (::unlink(path.c_str()) != 0) {
        m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_DELETE_FAILED, {path, std::to_string(errno)});
        return DeleteResult::Kept;
    }
    ::unlink(DelayFilePath(path).c_str());
    ClearMacroAssignments(name);
    // Both vectors lose the same index, so the remaining copies still line up with MacroList.
    m_entries.erase(m_entries.begin() + m_current);
    MacroList.erase(MacroList.begin() + m_current);
    if (m_entries.empty()) {
        m_ask(MB_OK | MB_ICONINFORMATION, IDS_MACRO_NONE_LEFT, {});
        return DeleteResult::NoneLeft;
    }
    // The macro after the deleted one is shown next, or the new last one: deleting index 4 of 5
    // gives min(4, 3) = 3.
    m_current = std::min(m_current, int(m_entries.size()) - 1);
    return DeleteResult::Deleted;
}

// Compares the copies with Wnd and MacroList. The slot counts only while the EasyKey is on, so a
// number left over from an unticked box is no difference.
bool MacroManagerRules::AssignmentsDiffer() const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const MacroEditEntry& e = m_entries[i];
        if (e.toolbar != (e.name == Wnd.szToolbarPlayMacro) || e.autoMacro != (e.name == Wnd.szAutoMacro) ||
            e.easyKey != MacroList[i].easyKey || (e.easyKey && e.slot != FindEasyKeySlot(e.name)))
            return true;
    }
    return false;
}

// The slots of listed macros are filled anew from the copies; a slot naming a macro the
// list does not hold keeps it.
void MacroManagerRules::ApplyMacroAssignments()
{
    // All listed names are cleared before any slot is filled. Clearing and filling macro by macro
    // could wipe a slot that an earlier macro had just been given, for example when two macros
    // exchange slots.
    for (auto& slot : Wnd.EasyKey)
        if (IsListedName(m_entries, slot))
            slot[0] = '\0';
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const MacroEditEntry& e = m_entries[i];
        const bool assigned = e.easyKey && e.slot >= 0 && e.slot < kEasyKeySlots;
        if (assigned)
            SetText(Wnd.EasyKey[e.slot], e.name);
        // A ticked EasyKey without a slot in range counts as unassigned, so the list agrees with
        // what Wnd holds.
        MacroList[i].easyKey = assigned;
    }
    ApplySetting(m_entries, &MacroEditEntry::toolbar, Wnd.szToolbarPlayMacro, sizeof Wnd.szToolbarPlayMacro);
    ApplySetting(m_entries, &MacroEditEntry::autoMacro, Wnd.szAutoMacro, sizeof Wnd.szAutoMacro);
}

// The slot check comes before anything is written, so a refusal changes no file and no setting.
bool MacroManagerRules::Ok()
{
    const MacroEditEntry& shown = Shown();
    if (shown.easyKey) {
        const std::string holder = EasyKeySlotHolder(m_entries, shown.slot, shown.name);
        if (!holder.empty()) {
            m_ask(MB_OK | MB_ICONEXCLAMATION, IDS_MACRO_SLOT_TAKEN, {holder});
            return false;
        }
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].description == MacroList[i].description)
            continue;
        // MacroList takes the new text only when the file has it; after a failed write the two
        // still differ, and a later Ok tries again.
        if (RewriteMacroDescription(std::string(Wnd.szMacroDir) + MacroList[i].fileName, m_entries[i].description))
            MacroList[i].description = m_entries[i].description;
    }
    // Must be tested before ApplyMacroAssignments, which removes the differences. The session is
    // marked modified only for a real change, and its file is not written here.
    if (AssignmentsDiffer()) {
        Wnd.bModified = 1;
        UpdateWindowTitle();
        ApplyMacroAssignments();
    }
    return true;
}

// Members are initialised in the order of their declaration, so m_path must stay declared before
// m_values, which is read through it.
MacroDelaysRules::MacroDelaysRules(const std::string& macroPath)
    : m_path(DelayFilePath(macroPath)), m_values(ReadMacroDelays(m_path))
{
}

int MacroDelaysRules::Clamp(long long value) { return int(std::clamp<long long>(value, 0, kMaxDelayTenths)); }

// The shown value belongs to the old key and is stored before the selection moves. An index out of
// range keeps the selection, and the result is then the value just stored, after clamping.
int MacroDelaysRules::Select(int index, int shownValue)
{
    m_values[std::size_t(m_selected)] = Clamp(shownValue);
    if (index >= 0 && index < kDelayKeyCount)
        m_selected = index;
    return m_values[std::size_t(m_selected)];
}

// Changes only the array; the file keeps its old delays until Ok. The value being shown is
// dropped.
int MacroDelaysRules::Defaults()
{
    for (int i = 0; i < kDelayKeyCount; ++i)
        m_values[std::size_t(i)] = DelayNameTable[std::size_t(i)].defaultValue;
    m_selected = 0;
    return m_values[0];
}

// The value still on display has not been through Select, so it is stored here first. The result
// tells whether the file was written.
bool MacroDelaysRules::Ok(int shownValue)
{
    m_values[std::size_t(m_selected)] = Clamp(shownValue);
    return WriteMacroDelays(m_path, m_values);
}
