// The session file dialogs on the toolkit's own (non-native) file dialog, with the
// program's extra controls: "Disable auto connect" in the open-session dialogs, and the
// shortcut sentence and options button in the save-session dialog.
#pragma once

#include "core/session_dialogs.h"

#include <QFileDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class SessionFileDialog : public QFileDialog {
    Q_OBJECT
public:
    SessionFileDialog(QWidget* parent, const FileDialogRequest& request);

    QString ChosenPath() const;
    void accept() override;

private:
    void AddAutoConnectBox();
    void AddShortcutControls();
    void AddRow(QWidget* widget);
    void FollowExecutablesOnly(const FileFilterList& filters);

    bool m_confirmTarget = false;
    QCheckBox* m_autoConnectBox = nullptr;
    QLabel* m_shortcutText = nullptr;
    QPushButton* m_shortcutOptions = nullptr;
};

// Shows the open dialog of `command`; true when a file was chosen (for the session
// commands, the result of starting it). `outPath` (260 characters) receives the path.
bool DoFileOpenDialog(QWidget* owner, unsigned command, char* outPath, bool start);

// Mode 0 saves the configuration under a new name; mode 1 chooses a print file into
// `chosen`. False when cancelled or when the save failed.
bool SaveSessionFileAs(QWidget* owner, int mode, bool fit, std::string* chosen = nullptr);

// Saves to the current session file, or asks for a name when there is none.
bool SaveSessionFile(QWidget* owner);
