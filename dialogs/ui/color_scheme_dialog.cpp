/*
 * Lets the user edit the terminal's colours with a live preview and keep them as named schemes.
 * m_work holds the record being edited and m_saved the colours that Cancel puts back. Schemes are
 * loaded through SelectScheme and edits end in Changed; both refresh the row icons and call
 * Preview, so dialog and screen stay in step. Initialise has to run before the dialog is shown,
 * since it opens the scheme file and may end everything with a question. The dialog can also be
 * closed while a question is up, which is why answers are checked against isVisible.
 */
#include "dialogs/ui/color_scheme_dialog.h"

#include "core/format_text.h"
#include "core/ini_file.h"
#include "core/message_box.h"
#include "core/ui/window_helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/color_scheme_rules.h"
#include "dialogs/ui/dialog_controls.h"
#include "terminal/color_scheme_file.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/screen_painter.h"
#include "terminal/ui/terminal_view.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <filesystem>

namespace {

constexpr unsigned IDS_NO_COLORS_FILE = 61228, IDS_ASK_DELETE = 61231, IDS_DELETE_FAILED = 61232,
                   IDS_NO_NAME = 61233, IDS_ASK_SAVE = 61234, IDS_ASK_DISCARD = 61235, IDS_READ_FAILED = 61236,
                   IDS_NAMES_FAILED = 61237, IDS_SAVE_FAILED = 61238, IDS_BAD_NAME = 62504,
                   IDS_SCHEME_EXISTS = 61290, IDS_CAPTION = 61313, IDS_CAPTION_NAMED = 61314,
                   IDS_DEFAULT_SCHEME = 61315, IDS_BLACK_HOT_SPOT_TEXT = 61430;
// Results for QDialog::done that must differ from Rejected (0) and Accepted (1), because
// Initialise treats whatever is neither of these two as Cancel.
constexpr int kKeepLive = 65281, kUseStored = 65282;
// The position in this table is the row number given to RowColor and SetRowColor, so an id belongs
// at its row and not in numeric order, as 61429 shows.
constexpr unsigned kRowText[kAttributeRows] = {61386, 61387, 61388, 61389, 61390, 61391, 61392,
                                               61393, 61394, 61395, 61396, 61397, 61398, 61399,
                                               61400, 61401, 61429, 61402, 61403};
// Same layout as ColorRefOf makes, so 0x0000FF is pure red and 0xFF0000 pure blue.
constexpr std::uint32_t kPalette[16] = {0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0x000080, 0x0000FF,
                                        0x008080, 0x00FFFF, 0x008000, 0x00FF00, 0x808000, 0xFFFF00,
                                        0x800000, 0xFF0000, 0x800080, 0xFF00FF};
constexpr std::size_t kSchemeNameChars = sizeof(CWndData::szColorScheme) - 1;

// Packs red into the low byte and blue into the third: red 255, green 128, blue 0 gives 0x0080FF.
std::uint32_t ColorRefOf(const QColor& c)
{
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

std::string DefaultSchemeName() { return ResText(IDS_DEFAULT_SCHEME).toStdString(); }

// The view applies the colours when there is one. Without a view the record goes straight into
// Wnd, and the button shades have to be computed here as well.
void Preview(const ColorScheme& scheme)
{
    if (CTerminalView* view = TerminalView())
        return view->ApplyColorScheme(scheme);
    Wnd.ColorScheme = scheme;
    ComputeButtonShades(Wnd.ColorScheme, Wnd.bHotSpotOwnColors, Wnd.bHotSpotBlackText);
}

void StoreSchemeSetting(const std::string& name)
{
    if (StoreSchemeName(name, Wnd))
        MarkConfigurationModified();
}

// A push button shown as a plain field of its colour.
class CColourButton : public QPushButton {
public:
    CColourButton(std::uint32_t color, QWidget* parent) : QPushButton(parent), m_color(color)
    {
        setFixedSize(20, 20);
    }
    std::uint32_t Colour() const { return m_color; }

protected:
    // The base class is not called, so the focus frame has to be drawn here too. The light and
    // dark edges swap while the button is down, which makes it look pressed.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, ColorFromRef(m_color));
        p.setPen(isDown() ? Qt::darkGray : Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(isDown() ? Qt::white : Qt::darkGray);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = r.adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }

private:
    std::uint32_t m_color;
};

// Asked at opening when the live colours are not the stored scheme's.
int AskSchemeChanged(QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("dlg4002"));
    d.setWindowTitle(ResText(IDS_CAPTION));
    auto* layout = new QGridLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("The screen colours differ from the stored colour scheme."), &d), 0, 0, 1, 3);
    auto* keep = Control(new QPushButton(QStringLiteral("Keep the screen colours"), &d), 4004);
    auto* stored = Control(new QPushButton(QStringLiteral("Use the stored scheme"), &d), 4003);
    auto* cancel = Control(new QPushButton(QStringLiteral("Cancel"), &d), 2);
    layout->addWidget(keep, 1, 0);
    layout->addWidget(stored, 1, 1);
    layout->addWidget(cancel, 1, 2);
    QObject::connect(keep, &QPushButton::clicked, &d, [&d] { d.done(kKeepLive); });
    QObject::connect(stored, &QPushButton::clicked, &d, [&d] { d.done(kUseStored); });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    return RunSettingsDialog(d); // a close of the main window ends it as Cancel
}

// Asks for a scheme name among `sections`; empty when cancelled.
std::string AskSchemeName(QWidget* parent, const std::vector<std::string>& sections, const std::string& current)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("dlg131"));
    d.setWindowTitle(QStringLiteral("Save Colour Scheme As"));
    auto* layout = new QGridLayout(&d);
    auto* names = Control(new QComboBox(&d), 2051);
    names->setEditable(true);
    names->setInsertPolicy(QComboBox::NoInsert);
    names->lineEdit()->setMaxLength(int(kSchemeNameChars));
    for (const std::string& s : sections)
        names->addItem(QString::fromStdString(s));
    names->setCurrentIndex(names->findText(QString::fromStdString(current), Qt::MatchExactly));
    names->setEditText(names->currentIndex() < 0 ? QString() : QString::fromStdString(current));
    names->lineEdit()->selectAll();
    auto* buttons = OkCancelButtons(&d);
    layout->addWidget(names, 0, 0);
    layout->addWidget(buttons, 1, 0);
    const std::string def = DefaultSchemeName();
    // Only an unusable name disables OK. One with bad characters leaves it enabled, so that
    // pressing it can tell the user what is wrong.
    auto enableOk = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(CheckSchemeName(names->currentText().toStdString(), def) !=
                                      SchemeNameCheck::Unusable);
    };
    QObject::connect(names, &QComboBox::editTextChanged, &d, enableOk);
    // Called once by hand, as the edit text was set before the signal was connected.
    enableOk();
    // The ready-made connection would close the dialog on OK before the name is checked, so it is
    // cut and replaced by the handler below, which accepts only at its end.
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        const std::string name = names->currentText().toStdString();
        const bool refused = CheckSchemeName(name, def) == SchemeNameCheck::BadCharacters;
        if (refused)
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_BAD_NAME);
        // A refused name skips the lookup, so the user gets one message and not two. Otherwise the
        // question names the section that would be replaced, and an answer other than OK goes back
        // to the edit.
        const auto replaced = refused ? std::nullopt : SectionReplacedBy(sections, name);
        if (refused || (replaced && MsgBoxFormat(MB_OKCANCEL | MB_ICONQUESTION, IDS_SCHEME_EXISTS, *replaced) != IDOK)) {
            names->setFocus();
            names->lineEdit()->selectAll();
            return;
        }
        d.accept();
    });
    return d.exec() == QDialog::Accepted ? names->currentText().toStdString() : std::string();
}

// The colours are in one of three states: the default scheme, a named one, or unnamed with m_name
// empty. Delete and Save are enabled only for a named one and OK needs a name, so an edited
// default must go through Save As before it can be accepted.
class CDlgColourSettings : public QDialog {
public:
    explicit CDlgColourSettings(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("dlg110"));
        // Both start from the live colours, so that Initialise can compare them with what the
        // stored scheme loads.
        m_saved = m_work = Wnd.ColorScheme;
        Build();
        InstallDialogHelp(this);
        adjustSize();
        CenterWindowInWorkArea(this, parent);
    }

    // False when the dialog ends before it is shown.
    bool Initialise()
    {
        const std::filesystem::path file = ColorsFilePath();
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!m_ini.Open(file, ColorsOverridePath(), false)) {
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_NO_COLORS_FILE);
            return false;
        }
        const std::string scheme = Wnd.szColorScheme[0] ? Wnd.szColorScheme : DefaultSchemeName();
        // Loads the stored scheme into m_work and already previews it, so the colours of the
        // opening now survive in m_saved. When the read fails, m_work still equals m_saved and no
        // question follows.
        SelectScheme(scheme);
        if (CompareColorSchemes(m_work, m_saved))
            return true;
        // Asked directly and not through Answer: the dialog is not visible yet, so Answer would
        // give its fallback every time.
        switch (AskSchemeChanged(this)) {
        case kKeepLive:
            // The live colours become an unnamed record. Selecting an empty name loads nothing and
            // only brings the list, buttons, caption and preview in line with it.
            m_work = m_saved;
            m_name.clear();
            SelectScheme(m_name);
            return true;
        case kUseStored:
            return true;
        default:
            // SelectScheme has already put the stored colours on the screen, so they must be taken
            // back.
            Preview(m_saved);
            return false;
        }
    }

    void accept() override
    {
        if (m_name.empty()) {
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_NO_NAME);
            return;
        }
        // A modified record that still has a name is a named scheme, since Changed takes the name
        // off an edited default, so Yes can write to m_name. No gives up the edits and ends the
        // dialog as Cancel; Cancel or a failed save keeps it open.
        if (m_modified) {
            switch (Answer(MsgBox(MB_YESNOCANCEL | MB_ICONQUESTION, IDS_ASK_SAVE), IDCANCEL)) {
            case IDYES:
                if (!SaveColorScheme(m_name, m_work)) {
                    MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_SAVE_FAILED, m_name);
                    return;
                }
                break;
            case IDNO:
                return reject();
            default:
                return;
            }
        }
        StoreSchemeSetting(m_name);
        ComputeButtonShades(Wnd.ColorScheme, Wnd.bHotSpotOwnColors, Wnd.bHotSpotBlackText);
        QDialog::accept();
    }

    void reject() override
    {
        // Child dialogs still on show, such as the colour picker, are ended first, so that their
        // nested loops unwind and the code waiting on them finds this dialog hidden.
        for (QDialog* inner : findChildren<QDialog*>())
            if (inner->isVisible())
                inner->reject();
        Preview(m_saved);
        QDialog::reject();
    }

private:
    // The answer to a question of this dialog; `ended` when a close of the main window ended
    // the dialog as Cancel while the question was up.
    int Answer(int answer, int ended) const { return isVisible() ? answer : ended; }

    void Build()
    {
        auto* grid = new QGridLayout(this);
        m_schemes = Control(new QComboBox(this), 1008);
        grid->addWidget(m_schemes, 0, 0, 1, 2);
        m_list = Control(new QListWidget(this), 1000);
        m_list->setIconSize(QSize(44, 14));
        for (unsigned id : kRowText)
            m_list->addItem(ResText(id));
        grid->addWidget(m_list, 1, 0, 6, 1);
        auto* palette = new QGridLayout;
        // Two banks of sixteen in rows of eight, foreground first. For i = 17 the button takes
        // kPalette[1], sits in row 2, column 1, has id 2018 and sets the background.
        for (int i = 0; i < 32; ++i) {
            auto* b = Control(new CColourButton(kPalette[i % 16], this), 2001 + unsigned(i));
            palette->addWidget(b, i / 8, i % 8);
            const ColorSide side = i < 16 ? ColorSide::Foreground : ColorSide::Background;
            connect(b, &QPushButton::clicked, this, [this, b, side] { SetColour(side, b->Colour()); });
        }
        grid->addLayout(palette, 1, 1);
        m_otherFg = Control(new QPushButton(QStringLiteral("Other foreground..."), this), 1010);
        m_otherBg = Control(new QPushButton(QStringLiteral("Other background..."), this), 1011);
        m_single = Control(new QCheckBox(QStringLiteral("Single background"), this), 4002);
        m_delete = Control(new QPushButton(QStringLiteral("&Delete"), this), 5084);
        m_save = Control(new QPushButton(QStringLiteral("&Save"), this), 5086);
        m_saveAs = Control(new QPushButton(QStringLiteral("Save &As..."), this), 5087);
        auto* byDefault = Control(new QPushButton(QStringLiteral("De&fault"), this), 5088);
        int row = 2;
        for (QWidget* w : std::initializer_list<QWidget*>{m_otherFg, m_otherBg, m_single})
            grid->addWidget(w, row++, 1);
        auto* schemeButtons = new QHBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*>{m_delete, m_save, m_saveAs, byDefault})
            schemeButtons->addWidget(w);
        grid->addLayout(schemeButtons, 7, 0, 1, 2);
        grid->addWidget(OkCancelButtons(this), 8, 0, 1, 2);
        // The signal activated, like clicked for the check box below, comes only from the user.
        // SelectScheme and FillSchemeList set these controls from code, and a plain change signal
        // would make that look like a choice or an edit.
        connect(m_schemes, &QComboBox::activated, this, [this] { OnSchemeChosen(); });
        connect(m_otherFg, &QPushButton::clicked, this, [this] { PickColour(ColorSide::Foreground); });
        connect(m_otherBg, &QPushButton::clicked, this, [this] { PickColour(ColorSide::Background); });
        connect(m_single, &QCheckBox::clicked, this, [this](bool on) { OnSingleBackground(on); });
        connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
        // m_name goes in by reference, so within SaveAs and SelectScheme the argument and m_name
        // are one string; clearing m_name there before the load would lose the name.
        connect(m_save, &QPushButton::clicked, this, [this] { SaveAs(m_name); });
        connect(m_saveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
        connect(byDefault, &QPushButton::clicked, this, [this] { OnDefault(); });
    }

    // Loads a scheme by name and brings the controls and the screen in line with m_work. An empty
    // name loads nothing. A name that IsNamedScheme denies means the default, whose colours come
    // from SetDefaultColors and not from the file. m_saved is left alone, so Cancel still undoes a
    // mere choice.
    void SelectScheme(const std::string& name)
    {
        const std::string def = DefaultSchemeName();
        const bool isDefault = !name.empty() && !IsNamedScheme(name, def);
        bool loaded = false;
        if (isDefault) {
            SetDefaultColors(m_work);
            m_name = def;
            loaded = true;
        } else if (!name.empty()) {
            // Read into a copy, so that a failed load leaves m_work and m_name as they were and
            // the list goes back to the scheme before.
            ColorScheme read = m_work;
            loaded = LoadColorScheme(name, read) == 1;
            if (loaded) {
                m_work = read;
                m_name = name;
            } else {
                MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_READ_FAILED, name);
            }
        }
        m_delete->setEnabled(IsNamedScheme(m_name, def));
        m_save->setEnabled(IsNamedScheme(m_name, def));
        FillSchemeList();
        m_single->setChecked(m_work.words[kSingleBackground] != 0);
        // Edits stay marked as unsaved when nothing was loaded.
        if (loaded)
            m_modified = false;
        RefreshRows();
        m_list->setFocus();
        m_list->setCurrentRow(0);
        Preview(m_work);
        UpdateCaption();
    }

    void FillSchemeList()
    {
        std::vector<std::string> sections;
        m_ini.GetSectionNames(sections);
        m_schemes->clear();
        for (const std::string& s : SchemeListNames(sections, m_name, DefaultSchemeName()))
            m_schemes->addItem(QString::fromStdString(s));
        // Matches without regard to case. A name that is not in the list gives -1, and the box
        // then shows no scheme.
        m_schemes->setCurrentIndex(m_schemes->findText(QString::fromStdString(m_name), Qt::MatchFixedString));
    }

    void UpdateCaption()
    {
        setWindowTitle(IsNamedScheme(m_name, DefaultSchemeName())
                           ? QString::fromStdString(FormatText(ResText(IDS_CAPTION_NAMED).toStdString(), {FormatArg(m_name)}))
                           : ResText(IDS_CAPTION));
    }

    QIcon Swatches(int row) const
    {
        const bool one = row == kCrosshairsRow || row == kBackgroundRow;
        QPixmap pixmap(m_list->iconSize());
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(Qt::black);
        const ColorSide sides[] = {ColorSide::Foreground, ColorSide::Background};
        for (int i = 0; i < (one ? 1 : 2); ++i) {
            p.setBrush(ColorFromRef(RowColor(m_work, row, sides[i])));
            // With its pen a 20 by 13 box covers 21 by 14 pixels, so two of them at x 0 and 22 end
            // at column 42 and fit the 44 by 14 icon.
            p.drawRect(i * 22, 0, 20, 13);
        }
        return QIcon(pixmap);
    }

    void RefreshRows()
    {
        for (int row = 0; row < kAttributeRows; ++row)
            m_list->item(row)->setIcon(Swatches(row));
    }

    // The record changed: a changed default scheme is no longer the default but unnamed.
    void Changed()
    {
        m_modified = true;
        if (!IsNamedScheme(m_name, DefaultSchemeName()) && !m_name.empty()) {
            // Cleared before the list and the caption are rebuilt, as both read m_name. A named
            // scheme keeps its name and its buttons while it is edited.
            m_name.clear();
            m_delete->setEnabled(false);
            m_save->setEnabled(false);
            FillSchemeList();
            UpdateCaption();
        }
        RefreshRows();
        Preview(m_work);
    }

    void SetColour(ColorSide side, std::uint32_t colour)
    {
        switch (SetRowColor(m_work, m_list->currentRow(), side, colour, Wnd.bHotSpotBlackText)) {
        case SetColorResult::NoRow:
            return;
        case SetColorResult::BlackHotSpotText:
            MsgBox(MB_OK | MB_ICONSTOP, IDS_BLACK_HOT_SPOT_TEXT);
            return;
        case SetColorResult::Set:
            break;
        }
        Changed();
    }

    void PickColour(ColorSide side)
    {
        const int row = m_list->currentRow();
        if (row < 0)
            return;
        QColorDialog picker(ColorFromRef(RowColor(m_work, row, side)), this);
        picker.setOption(QColorDialog::DontUseNativeDialog);
        const bool chosen = picker.exec() == QDialog::Accepted;
        const QColor colour = picker.selectedColor();
        // The dialog may have ended while the picker was open. An edit would then preview m_work
        // over the colours that Cancel had just put back.
        if (chosen && colour.isValid() && isVisible())
            SetColour(side, ColorRefOf(colour));
    }

    void OnSingleBackground(bool on)
    {
        m_work.words[kSingleBackground] = on ? 1 : 0;
        Changed();
    }

    // Another scheme of the list; unsaved edits are given up only when the user agrees.
    void OnSchemeChosen()
    {
        const std::string chosen = m_schemes->currentText().toStdString();
        // Choosing the current scheme again must not reload it, as that would drop edits without a
        // question.
        if (chosen == m_name)
            return;
        if (m_modified && Answer(MsgBox(MB_YESNO | MB_ICONQUESTION, IDS_ASK_DISCARD), IDNO) != IDYES) {
            // The box already shows the new choice, so the refill sets it back to m_name.
            FillSchemeList();
            return;
        }
        SelectScheme(chosen);
    }

    void OnDelete()
    {
        const std::string name = m_schemes->currentText().toStdString();
        if (Answer(MsgBoxFormat(MB_YESNO | MB_ICONQUESTION, IDS_ASK_DELETE, name), IDNO) != IDYES)
            return;
        if (!m_ini.DeleteSection(name)) {
            MsgBoxFormat(MB_OK | MB_ICONSTOP, IDS_DELETE_FAILED, name);
            return;
        }
        // m_work still holds the deleted colours, so the default is loaded in their place; this
        // also rebuilds the list.
        SelectScheme(DefaultSchemeName());
    }

    void OnSaveAs()
    {
        std::vector<std::string> sections;
        if (!m_ini.IsOpen()) {
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_NAMES_FAILED);
            return;
        }
        m_ini.GetSectionNames(sections);
        const std::string current = IsNamedScheme(m_name, DefaultSchemeName()) ? m_name : std::string();
        const std::string name = AskSchemeName(this, sections, current);
        if (!name.empty() && isVisible())
            SaveAs(name);
    }

    void SaveAs(const std::string& name)
    {
        if (!SaveColorScheme(name, m_work)) {
            MsgBoxFormat(MB_OK | MB_ICONEXCLAMATION, IDS_SAVE_FAILED, name);
            return;
        }
        // Selecting the scheme just written reads it back, refills the list, updates the buttons
        // and clears m_modified.
        SelectScheme(name);
        // From here Cancel returns to the saved colours. The setting is stored at once too, so a
        // save stands even when the dialog is cancelled later.
        m_saved = m_work;
        Preview(m_work);
        StoreSchemeSetting(m_name);
    }

    void OnDefault()
    {
        if (m_modified && Answer(MsgBox(MB_YESNO | MB_ICONQUESTION, IDS_ASK_DISCARD), IDNO) != IDYES)
            return;
        SelectScheme(DefaultSchemeName());
    }

    ColorScheme m_work, m_saved;
    std::string m_name;
    CIniFile m_ini;
    bool m_modified = false;
    QComboBox* m_schemes = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton *m_otherFg = nullptr, *m_otherBg = nullptr;
    QCheckBox* m_single = nullptr;
    QPushButton *m_delete = nullptr, *m_save = nullptr, *m_saveAs = nullptr;
};

} // namespace

bool RunColorSchemeDialog(QWidget* parent)
{
    // Initialise stands apart from the constructor because it can end the dialog before it is
    // shown; false covers both that case and Cancel.
    CDlgColourSettings dialog(parent);
    if (!dialog.Initialise())
        return false;
    return RunSettingsDialog(dialog) == QDialog::Accepted;
}
