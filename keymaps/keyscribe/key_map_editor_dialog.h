// The text editor's one dialog: a function list, a key list and the Normal, Shift and Ctrl
// buttons; Assign, Unassign, Save As, Revert and Close. Its exit code is 0 once a map was
// saved and 1 when it was closed without saving a change.
#pragma once

#include "keymaps/key_map_editor.h"
#include "keymaps/map_command_line.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

class CDlgKeyMapEditor : public QDialog {
    Q_OBJECT
public:
    CDlgKeyMapEditor(const MapCommandLine& args, QWidget* parent = nullptr);
    int ExitCode() const { return m_nExitCode; }

protected:
    void reject() override; // Close, Escape and the close box
    void done(int r) override;

private:
    void OnFunctionChanged();
    void OnKeyChanged();
    void OnStateButton(int state);
    void OnAssign();
    void OnUnassign();
    bool OnSaveAs();
    void OnRevert();
    void OnOK();

    void FillKeyList(int keyRowToSelect);
    int SelectedFunction() const;
    int SelectedKey() const; // 0 for the no-key text
    void SetStateButtons(bool enabled, bool checked);
    bool Save(const std::string& target);
    int Ask(unsigned id, int buttons, const QString& arg = {});

    MapCommandLine m_args;
    CKeyMapEditorModel m_model;
    bool m_bChanged = false;
    bool m_bClosing = false;
    int m_nState = 0;
    EditorPlace m_reference;
    int m_nExitCode = kMapExitNotSaved;
    QString m_strCaption;

    QComboBox* m_pFunctions;
    QComboBox* m_pKeys;
    QRadioButton* m_pStates[kEditorStates];
    QPushButton* m_pAssign;
    QPushButton* m_pUnassign;
    QPushButton* m_pSaveAs;
    QPushButton* m_pRevert;
    QPushButton* m_pOK;
};
