// The dialogs of one hot spot: the definition itself (trigger, action, options, positions)
// and its helpers, the positions list, the macro choice and the set name asked for by the
// hot-spot sets dialog. The decisions are dialogs/hot_spot_dialog_rules.h.
#pragma once

#include "dialogs/hot_spot_dialog_rules.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CDlgEditHotSpot : public QDialog {
    Q_OBJECT

public:
    enum Mode { kNew = 0, kExisting = 1 };
    explicit CDlgEditHotSpot(QWidget* parent);

    void SetHotSpot(const CHotSpotDef& def, int mode);
    void GetHotSpot(CHotSpotDef& def) const;
    // Opened from the sets dialog: the duplicate check of its working list.
    void SetDuplicateCheck(std::function<HotSpotDuplicate(const std::string&)> check) { m_duplicate = std::move(check); }
    bool Accepted() const { return m_accepted; }

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Build();
    int Kind() const;
    QLineEdit* ActionEdit(int kind) const;
    void EnableKind(int kind);
    void SelectKind(int kind);
    void ChooseMacro();
    void BrowseProgram();
    void EditPositions();
    void ShowKeyMenu();
    void InsertMnemonic(unsigned command);

    int m_mode = kNew;
    bool m_accepted = false;
    std::vector<HotSpotPosition> m_positions;
    std::function<HotSpotDuplicate(const std::string&)> m_duplicate;
    QLineEdit *m_trigger = nullptr, *m_keys = nullptr, *m_macro = nullptr, *m_program = nullptr;
    QRadioButton* m_kinds[3] = {};
    QCheckBox *m_matchCase = nullptr, *m_before = nullptr, *m_after = nullptr, *m_listed = nullptr;
    QPushButton *m_positionsButton = nullptr, *m_chooseMacro = nullptr, *m_browse = nullptr, *m_keyMenu = nullptr;
};

class CDlgHotSpotPositions : public QDialog {
    Q_OBJECT

public:
    explicit CDlgHotSpotPositions(QWidget* parent);

    void SetPositions(const std::vector<HotSpotPosition>& positions);
    std::vector<HotSpotPosition> GetPositions() const;

    void accept() override;

private:
    void Build();
    void UpdateButtons();
    void RowClicked();
    void AfterChange();
    void Add();
    void Replace();
    void Delete();
    std::optional<HotSpotPosition> Edited() const;
    HotSpotPosition PositionOfRow(int row) const;
    void AppendRow(const HotSpotPosition& p);
    void WriteRow(int row, const HotSpotPosition& p);
    // The selected row, -1 when none.
    int SelectedRow() const;

    QTableWidget* m_list = nullptr;
    QLineEdit *m_column = nullptr, *m_row = nullptr;
    QPushButton *m_add = nullptr, *m_replace = nullptr, *m_delete = nullptr;
};

class CDlgSelectMacro : public QDialog {
    Q_OBJECT

public:
    explicit CDlgSelectMacro(QWidget* parent);
    // False, after message 61239, when the macro folder holds no macro; else the dialog's OK.
    bool Run();
    std::string GetMacroName() const;

private:
    QComboBox* m_names = nullptr;
    QLabel* m_description = nullptr;
};

class CDlgHotSpotSetName : public QDialog {
    Q_OBJECT

public:
    explicit CDlgHotSpotSetName(QWidget* parent);

    void SetNames(const std::vector<std::string>& existing, const std::string& current);
    std::string Name() const;

    void accept() override;

private:
    std::vector<std::string> m_existing;
    std::string m_current;
    QComboBox* m_names = nullptr;
    QPushButton* m_ok = nullptr;
};
