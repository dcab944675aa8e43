/*
 * Builds the macro dialogs and moves values between their widgets and the rule objects that decide
 * what is allowed. A user's change goes to the rules, and where they return an answer it is
 * written back to the widget. In the save, manager and delays dialogs this hangs on clicked and
 * activated, which Qt emits for user actions but not for setChecked or setCurrentIndex, so writing
 * back does not call the rules again. The save, play and manager dialogs reload the macro list
 * first; the delays dialog needs just a file path.
 */
#include "automation/ui/macro_dialogs.h"

#include "automation/macro_dialog_rules.h"
#include "automation/macro_recorder.h"
#include "core/wnd_data.h"
#include "platform/string_table.h"
#include "platform/ui_sink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDS_SAVE_TITLE = 62401, IDS_NAME = 62402, IDS_DESCRIPTION = 62403, IDS_EASYKEY = 62404,
                   IDS_KEY = 62405, IDS_TOOLBAR = 62406, IDS_AUTOMACRO = 62407, IDS_SAVE = 62408,
                   IDS_CONTINUE = 62409, IDS_PLAY_TITLE = 62410, IDS_MACRO = 62411, IDS_PLAY = 62412,
                   IDS_MANAGER_TITLE = 62413, IDS_DELETE = 62414, IDS_DELAYS = 62415, IDS_DELAYS_TITLE = 62416,
                   IDS_DELAY = 62417, IDS_DEFAULTS = 62418;

// An id without a string gives an empty text, so the dialog still opens.
QString Res(unsigned id) { return QString::fromStdString(LoadResString(id).value_or("")); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Returns the widget, so that it can be created, named for findChild and stored in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Items are added in slot order, so the combo's index is the slot number and passes to and from
// the rules unconverted.
QComboBox* EasyKeyCombo(QWidget* parent, const char* name)
{
    auto* combo = Named(new QComboBox(parent), name);
    for (int i = 0; i < kEasyKeySlots; ++i)
        combo->addItem(QLatin1String(EasyKeyName(i)));
    return combo;
}

// Sets a state that the rules or the code decided, with the box's signals blocked so that it is
// not taken for a user's change.
void SetChecked(QCheckBox* box, bool on)
{
    QSignalBlocker block(box);
    box->setChecked(on);
}

std::vector<MacroEditEntry> ListedMacros()
{
    LoadMacroList();
    return BuildMacroEditEntries();
}

// The save dialog. Its results are IDOK, IDCANCEL and kSaveMacroContinue.
class CDlgSaveMacro : public QDialog {
public:
    // m_rules gets its entries in the initializer list, so the macro list is loaded before the
    // first widget exists.
    explicit CDlgSaveMacro(QWidget* parent) : QDialog(parent), m_rules(ListedMacros(), MessageBoxAsk())
    {
        setWindowTitle(Res(IDS_SAVE_TITLE));
        auto* form = new QFormLayout;
        m_name = Named(new QLineEdit(this), "macroName");
        m_name->setMaxLength(int(kMacroNameMax));
        m_description = Named(new QLineEdit(this), "macroDescription");
        m_description->setMaxLength(int(kMacroDescriptionSize - 1));
        form->addRow(Res(IDS_NAME), m_name);
        form->addRow(Res(IDS_DESCRIPTION), m_description);
        m_easyKey = Named(new QCheckBox(Res(IDS_EASYKEY), this), "macroEasyKey");
        m_slot = EasyKeyCombo(this, "macroSlot");
        m_slotLabel = new QLabel(Res(IDS_KEY), this);
        m_toolbar = Named(new QCheckBox(Res(IDS_TOOLBAR), this), "macroToolbar");
        m_autoMacro = Named(new QCheckBox(Res(IDS_AUTOMACRO), this), "macroAuto");
        form->addRow(m_easyKey);
        form->addRow(m_slotLabel, m_slot);
        form->addRow(m_toolbar);
        form->addRow(m_autoMacro);
        // Matches the easy key box, which starts clear; its click handler enables the slot and its
        // label together.
        m_slot->setEnabled(false);
        m_slotLabel->setEnabled(false);
        auto* buttons = new QDialogButtonBox(this);
        auto* save = Named(buttons->addButton(Res(IDS_SAVE), QDialogButtonBox::AcceptRole), "macroSave");
        save->setDefault(true);
        Named(buttons->addButton(QDialogButtonBox::Cancel), "macroCancel");
        auto* more = Named(buttons->addButton(Res(IDS_CONTINUE), QDialogButtonBox::ActionRole), "macroContinue");
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);

        // Save has its own handler and the button box's accepted signal stays unconnected, so a
        // refused save leaves the dialog open.
        connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // A button with ActionRole triggers neither accepted nor rejected, so it has to end the
        // dialog itself.
        connect(more, &QPushButton::clicked, this, [this] { done(kSaveMacroContinue); });
        connect(m_toolbar, &QCheckBox::clicked, this, [this](bool on) { OnTick(m_toolbar, on); });
        connect(m_autoMacro, &QCheckBox::clicked, this, [this](bool on) { OnTick(m_autoMacro, on); });
        // The slot follows the box only when the change stands; after a refused tick the box is
        // clear again and the slot stays disabled.
        connect(m_easyKey, &QCheckBox::clicked, this, [this](bool on) {
            if (OnTick(m_easyKey, on)) {
                m_slot->setEnabled(on);
                m_slotLabel->setEnabled(on);
            }
        });
        // The combo already shows the new slot when activated arrives, so Form() carries it too;
        // the slot that the rules return then replaces it.
        connect(m_slot, &QComboBox::activated, this,
                [this](int slot) { m_slot->setCurrentIndex(m_rules.ChooseSlot(Form(), slot)); });
    }

    // Escape and the window's close button come through here as well. QDialog's own reject would
    // return 0 instead of IDCANCEL.
    void reject() override { done(IDCANCEL); }

private:
    // The values are matched by position: name, description, auto macro, toolbar, easy key, slot.
    // The three flags are all bool, so a swapped pair would still compile. The slot is passed even
    // when the easy key box is clear.
    SaveMacroForm Form() const
    {
        return {m_name->text().toStdString(), m_description->text().toStdString(), m_autoMacro->isChecked(),
                m_toolbar->isChecked(), m_easyKey->isChecked(), m_slot->currentIndex()};
    }

    // Clearing a box is accepted without asking. For a tick, Form() already holds the box as
    // ticked, because clicked comes after the state change; a refusal clears it again, moves the
    // focus to the name and returns false.
    bool OnTick(QCheckBox* box, bool on)
    {
        if (!on || m_rules.MayTickAssignment(Form()))
            return true;
        SetChecked(box, false);
        m_name->setFocus();
        return false;
    }

    // The form is read back after a failed Save, so the name and the two flags appear as the rules
    // left them. The result then says which field gets the focus and whether the name is selected
    // for overtyping.
    void OnSave()
    {
        SaveMacroForm form = Form();
        const SaveMacroResult result = m_rules.Save(form);
        if (result.saved) {
            done(IDOK);
            return;
        }
        m_name->setText(Q(form.name));
        SetChecked(m_toolbar, form.toolbar);
        SetChecked(m_autoMacro, form.autoMacro);
        if (result.focus == SaveMacroFocus::Name) {
            m_name->setFocus();
            if (result.selectName)
                m_name->selectAll();
        } else if (result.focus == SaveMacroFocus::Slot) {
            m_slot->setFocus();
        }
    }

    SaveMacroRules m_rules;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QCheckBox* m_easyKey;
    QComboBox* m_slot;
    QLabel* m_slotLabel;
    QCheckBox* m_toolbar;
    QCheckBox* m_autoMacro;
};

// Ticks and slot choices reach the rules at once, but the description is handed over only when
// another macro is chosen, on delete and on OK. The constructor already shows the current entry,
// so there must be at least one macro.
class CDlgMacroManager : public QDialog {
public:
    explicit CDlgMacroManager(QWidget* parent) : QDialog(parent), m_rules(MessageBoxAsk())
    {
        setWindowTitle(Res(IDS_MANAGER_TITLE));
        auto* form = new QFormLayout;
        m_macro = Named(new QComboBox(this), "macroList");
        m_description = Named(new QLineEdit(this), "macroDescription");
        m_description->setMaxLength(int(kMacroDescriptionSize - 1));
        m_autoMacro = Named(new QCheckBox(Res(IDS_AUTOMACRO), this), "macroAuto");
        m_toolbar = Named(new QCheckBox(Res(IDS_TOOLBAR), this), "macroToolbar");
        m_easyKey = Named(new QCheckBox(Res(IDS_EASYKEY), this), "macroEasyKey");
        m_slot = EasyKeyCombo(this, "macroSlot");
        m_slotLabel = new QLabel(Res(IDS_KEY), this);
        form->addRow(Res(IDS_MACRO), m_macro);
        form->addRow(Res(IDS_DESCRIPTION), m_description);
        form->addRow(m_autoMacro);
        form->addRow(m_toolbar);
        form->addRow(m_easyKey);
        form->addRow(m_slotLabel, m_slot);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        auto* remove = Named(buttons->addButton(Res(IDS_DELETE), QDialogButtonBox::ActionRole), "macroDelete");
        auto* delays = Named(buttons->addButton(Res(IDS_DELAYS), QDialogButtonBox::ActionRole), "macroDelays");
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        FillList();

        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            m_rules.SetDescription(m_description->text().toStdString());
            // When Ok() returns false the dialog stays open with its fields untouched.
            if (m_rules.Ok())
                accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_macro, &QComboBox::activated, this, [this](int i) {
            // The description has to be stored before Select changes the shown macro; in the other
            // order the old text would land on the newly chosen one.
            m_rules.SetDescription(m_description->text().toStdString());
            m_rules.Select(i);
            ShowCurrent();
        });
        // The rules call stands first in the && so that it also runs when the box is cleared. A
        // refused tick gives false && true and clears the box; clearing gives false whatever the
        // rules return.
        connect(m_autoMacro, &QCheckBox::clicked, this, [this](bool on) { SetChecked(m_autoMacro, m_rules.SetAutoMacro(on) && on); });
        connect(m_toolbar, &QCheckBox::clicked, this, [this](bool on) { SetChecked(m_toolbar, m_rules.SetToolbar(on) && on); });
        connect(m_easyKey, &QCheckBox::clicked, this, [this](bool on) {
            m_rules.SetEasyKey(on);
            ShowSlot();
        });
        // Shows the slot that the rules return, which need not be the one picked.
        connect(m_slot, &QComboBox::activated, this, [this](int slot) { m_slot->setCurrentIndex(m_rules.ChooseSlot(slot)); });
        connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
        connect(delays, &QPushButton::clicked, this, [this] {
            hide();
            // No separator is added between folder and name, so szMacroDir must end with one:
            // "/m/" and "LOGON" give "/m/LOGON.mac".
            RunMacroDelaysDialog(parentWidget(), std::string(Wnd.szMacroDir) + m_rules.Shown().name + ".mac");
            show();
        });
    }

private:
    // Refills the combo in the order of Entries(), so that its index can go straight to Select.
    // clear and addItem move the current index; the blocker keeps that quiet until ShowCurrent
    // sets the real one.
    void FillList()
    {
        QSignalBlocker block(m_macro);
        m_macro->clear();
        for (const MacroEditEntry& e : m_rules.Entries())
            m_macro->addItem(Q(e.name));
        ShowCurrent();
    }

    // Slot 3 with the easy key on shows item 3. A negative slot, or an easy key that is off, shows
    // item 0, and in the second case the combo is disabled.
    void ShowSlot()
    {
        const MacroEditEntry& shown = m_rules.Shown();
        m_slot->setEnabled(shown.easyKey);
        m_slotLabel->setEnabled(shown.easyKey);
        m_slot->setCurrentIndex(shown.easyKey && shown.slot >= 0 ? shown.slot : 0);
    }

    // Redraws every field from the rules' current entry, which overwrites a typed description;
    // callers therefore pass that text to SetDescription beforehand.
    void ShowCurrent()
    {
        const MacroEditEntry& shown = m_rules.Shown();
        m_macro->setCurrentIndex(m_rules.Current());
        m_description->setText(Q(shown.description));
        SetChecked(m_autoMacro, shown.autoMacro);
        SetChecked(m_toolbar, shown.toolbar);
        SetChecked(m_easyKey, shown.easyKey);
        ShowSlot();
    }

    // The description is stored first, so typed text is not lost if the macro is kept. A deletion
    // needs the list refilled, as later indexes shift. With none left there is no entry to show,
    // so the dialog closes without calling Ok().
    void OnDelete()
    {
        m_rules.SetDescription(m_description->text().toStdString());
        switch (m_rules.DeleteShown()) {
        case MacroManagerRules::DeleteResult::Kept: break;
        case MacroManagerRules::DeleteResult::Deleted: FillList(); break;
        case MacroManagerRules::DeleteResult::NoneLeft: accept(); break;
        }
    }

    MacroManagerRules m_rules;
    QComboBox* m_macro;
    QLineEdit* m_description;
    QCheckBox* m_autoMacro;
    QCheckBox* m_toolbar;
    QCheckBox* m_easyKey;
    QComboBox* m_slot;
    QLabel* m_slotLabel;
};

} // namespace

int RunSaveMacroDialog(QWidget* parent)
{
    CDlgSaveMacro dialog(parent);
    return dialog.exec();
}

// Returns false for an empty list, without opening a dialog, and also on cancel; in both cases
// ChooseMacroToPlay is not called.
bool RunPlayMacroDialog(QWidget* parent)
{
    LoadMacroList();
    if (MacroList.empty())
        return false;
    QDialog dialog(parent);
    dialog.setWindowTitle(Res(IDS_PLAY_TITLE));
    auto* form = new QFormLayout;
    auto* names = Named(new QComboBox(&dialog), "macroList");
    auto* description = Named(new QLineEdit(&dialog), "macroDescription");
    description->setReadOnly(true);
    // Items follow the order of MacroList, so a combo index is also an index into it, both for the
    // description and for the final choice.
    for (const MacroListEntry& e : MacroList)
        names->addItem(Q(MacroNameOf(e)));
    form->addRow(Res(IDS_MACRO), names);
    form->addRow(Res(IDS_DESCRIPTION), description);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    Named(buttons->addButton(Res(IDS_PLAY), QDialogButtonBox::AcceptRole), "macroPlay")->setDefault(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    auto show = [names, description](int i) {
        if (i >= 0 && i < int(MacroList.size()))
            description->setText(Q(MacroList[std::size_t(i)].description));
    };
    QObject::connect(names, &QComboBox::currentIndexChanged, &dialog, show);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    names->setCurrentIndex(PlayDialogInitialIndex(MacroList));
    // The first addItem already made item 0 current, so setCurrentIndex(0) emits nothing; without
    // this call the description would stay empty in that case.
    show(names->currentIndex());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The list was not empty and the combo is not editable, so an item is selected here.
    ChooseMacroToPlay(MacroList[std::size_t(names->currentIndex())]);
    return true;
}

// The empty check has to come before the dialog is constructed, because its constructor reads the
// current entry.
void RunMacroManagerDialog(QWidget* parent)
{
    LoadMacroList();
    if (MacroList.empty())
        return;
    CDlgMacroManager dialog(parent);
    dialog.exec();
}

// The spin box holds the value of one key at a time, and the rules object holds the rest until OK.
// The handlers capture locals by reference, which works because exec() does not return until the
// dialog has ended.
void RunMacroDelaysDialog(QWidget* parent, const std::string& macroPath)
{
    MacroDelaysRules rules(macroPath);
    QDialog dialog(parent);
    dialog.setWindowTitle(Res(IDS_DELAYS_TITLE));
    auto* form = new QFormLayout;
    auto* keys = Named(new QComboBox(&dialog), "delayKey");
    for (const DelayName& d : DelayNameTable)
        keys->addItem(QLatin1String(d.name));
    auto* value = Named(new QSpinBox(&dialog), "delayValue");
    value->setRange(0, kMaxDelayTenths);
    value->setValue(rules.Value(rules.Selected()));
    form->addRow(Res(IDS_KEY), keys);
    form->addRow(Res(IDS_DELAY), value);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* defaults = Named(buttons->addButton(Res(IDS_DEFAULTS), QDialogButtonBox::ResetRole), "delayDefaults");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The box still holds the previous key's value here, so Select receives both: choosing item 2
    // while it shows 7 calls Select(2, 7), and the result is the value to show for item 2.
    QObject::connect(keys, &QComboBox::activated, &dialog, [&](int i) { value->setValue(rules.Select(i, value->value())); });
    QObject::connect(defaults, &QPushButton::clicked, &dialog, [&] {
        // The combo goes back to the first key along with the value. setCurrentIndex does not emit
        // activated, so Select is not called for this move.
        value->setValue(rules.Defaults());
        keys->setCurrentIndex(0);
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // The last edit has not passed through Select, so it is handed over here. Cancel skips
        // this call.
        rules.Ok(value->value());
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.exec();
}
