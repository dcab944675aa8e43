// The text editor's map state: the PC-key table's state columns and the functions' places,
// loaded from a map, changed by Assign and Unassign, and saved by copying every record of
// the loaded map with only the current codes of the keys the tables know replaced. The
// whole target is built in memory and written once through the crash-safe replace.
#pragma once

#include "keymaps/editor_tables.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CKeyMapEditorModel {
public:
    CKeyMapEditorModel();

    // Loads the map's assignments over the tables (not reset first) and makes it the source.
    void LoadMap(const std::string& path);
    const std::string& SourcePath() const { return m_strSource; }

    int Column(int keyRow, int state) const { return m_columns[keyRow][state]; }
    const EditorPlace& Place(int functionRow) const { return m_places[functionRow]; }

    // Key rows listed for a state: every row whose column is assignable, "Not assigned" last.
    std::vector<int> KeyList(int state) const;

    // The function placed on (state, key), or 0.
    int FunctionAt(int state, int keyRow) const;
    // Places `functionRow` on (state, key), taking the place from whatever held it.
    void Assign(int functionRow, int keyRow, int state);
    void Unassign(int functionRow);

    // The whole target: the source's records with the tables' assignments; nothing when the
    // source cannot be read.
    std::optional<std::string> BuildSavedMap() const;
    // Writes BuildSavedMap() to `target` in one crash-safe replace; false on any failure.
    bool SaveMap(const std::string& target) const;

private:
    void ClearPlace(int functionRow);

    std::array<std::array<int, kEditorStates>, kEditorPcKeyRows> m_columns{};
    std::array<EditorPlace, kEditorFunctionRows> m_places{};
    std::string m_strSource;
};

// A Save As name refused as a map name: empty, with "/" or "..", or one of the files the
// programs delete themselves ("__Default", "tmp").
bool IsReservedMapName(const std::string& nameWithoutExtension);
