// The keyboard-map dialog: chooses the session's map among the folder's maps, starts the
// editor (waited for on a thread of its own) or the viewer, deletes maps, and sets the
// type-ahead and editor options. Entry 0 of the list is the built-in map.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

class CDlgKeyboardMap : public QDialog {
    Q_OBJECT
public:
    explicit CDlgKeyboardMap(QWidget* parent = nullptr);

    // Rescans the folder after the editor saved, selecting the new map.
    void RefreshMapList();
    void accept() override;

private:
    void FillList(const std::vector<std::string>& names);
    void SelectEntry(int entry);
    void LaunchMapEditor(bool edit);
    void OnDelete();
    void OnView();

    std::vector<std::string> m_names;
    QComboBox* m_pMaps;
    QPushButton* m_pEdit;
    QPushButton* m_pDelete;
    QCheckBox* m_pBuffer;
    QCheckBox* m_pDragDrop;
};

// The frame's keyboard-settings command.
void RunKeyboardMapDialog(QWidget* parent);
