// The hot-spots dialog: the session's hot-spot options and the named sets of "HotSpots.hot"
// (choose, create, save, save under a new name, delete), the definitions of the current set
// (add, edit, delete) and the built-in default set. Sets are written at once, whatever the
// dialog's end; OK puts the current set into use and stores the options.
#pragma once

#include "dialogs/hot_spot_dialog_rules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CDlgHotSpots : public QDialog {
    Q_OBJECT

public:
    explicit CDlgHotSpots(QWidget* parent);
    // The opening steps: the sets read, the built-in set written when there is no own set.
    void Initialise();

    void accept() override;
    void reject() override;

private:
    void Build();
    bool LoadSets();
    void FillRows();
    void ApplyEnabling();
    void UseChanged(bool on);
    void LoadDefaultSet(bool ask);
    bool NeedsDefaultSet() const;
    bool SaveSet();
    bool SaveSetAs(const std::string& name);
    bool SaveBeforeLeaving();
    void SaveAndUse();
    void SetChosen();
    void DeleteSet();
    void NewSet();
    void AddDefinition();
    void EditDefinition();
    void DeleteDefinition();
    bool RunEditor(CHotSpotDef& def, int mode);
    void ShowSetSelection();

    bool m_use = false;
    std::string m_name;
    bool m_modified = false;
    int m_editing = -1;
    std::vector<CHotSpotDef> m_work;
    std::vector<std::string> m_sets;

    QCheckBox* m_useBox = nullptr;
    QComboBox* m_setList = nullptr;
    QGroupBox* m_group = nullptr;
    QTreeWidget* m_list = nullptr;
    QRadioButton *m_schemeColors = nullptr, *m_standardColors = nullptr;
    QCheckBox* m_blackText = nullptr;
};

// Runs the dialog; true after OK.
bool RunHotSpotsDialog(QWidget* parent);
