/*
 * Edits the session's preferences, the file-transfer client path and the short names kept in the
 * registry. Blink mode and rate go into Wnd as soon as they are clicked, so the terminal can show
 * them behind the dialog; the other controls are read only on OK. The constructor records the
 * opening state before it changes anything, then builds, fills and enables the controls in that
 * order. OK compares against that state to store what differs, and Cancel restores Wnd from it.
 * The crosshairs are switched off while the dialog is up and redrawn by RunPreferencesDialog after
 * either end.
 */
#include "dialogs/ui/preferences_dialog.h"

#include "core/helpers.h"
#include "core/message_box.h"
#include "core/policy.h"
#include "core/registry.h"
#include "core/session_dialogs.h"
#include "core/ui/session_file_dialogs.h"
#include "core/ui/window_helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/preferences_rules.h"
#include "dialogs/ui/dialog_controls.h"
#include "host/presentation_space.h"
#include "platform/mutex.h"
#include "terminal/messages.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/terminal_view.h"
#include "terminal/ui/view_screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr unsigned IDS_TITLE = 62502, IDS_BAD_PATH = 62503;
// Room for the text without its terminator. It counts bytes while QLineEdit limits UTF-16 units,
// so accept checks the length again through PathAcceptable.
constexpr std::size_t kClientPathChars = sizeof(FileTransferBlock::FtpClientPath) - 1;

struct CheckSpec {
    unsigned id;
    const char* label;
    bool PreferenceValues::*value;
};
// m_checks follows this order, so Fill and Values pair box i with entry i. Entry 1, the
// crosshairs, is also addressed by its index in Fill and Enable and must stay second.
constexpr CheckSpec kChecks[] = {
    {5110, "Blinking cursor", &PreferenceValues::blinkingCursor},
    {5210, "Show crosshairs", &PreferenceValues::showCrosshairs},
    {5122, "Exit on disconnect", &PreferenceValues::exitOnDisconnect},
    {5123, "Prompt on close", &PreferenceValues::promptOnClose},
    {5128, "Save on exit", &PreferenceValues::saveOnExit},
    {5124, "Connect automatically", &PreferenceValues::autoConnect},
    {5130, "Reconnect automatically", &PreferenceValues::autoReconnect},
    {5126, "Accept extended attributes", &PreferenceValues::acceptEAB},
    {5127, "Beep", &PreferenceValues::beepEnable},
};
// The position is the value stored in Wnd.nBlink: Blink is 0, Inverse is 4.
constexpr const char* kBlinkModes[] = {"Blink", "Inverse blink", "Underline", "Regular", "Inverse"};

bool PrinterSession() { return Wnd.nSessionType != 2; }

// The text-blink timer with the period of the current rate, while blinking fields are up.
void RestartTextBlink()
{
    if (PS.m_bBlinkPresent && GetBlinkPeriod() > 0)
        UiSink().StartTimer(UiTarget::View, IDT_TEXT_BLINK, static_cast<unsigned>(GetBlinkPeriod()));
}

// For modes that take no rate: the phase is pinned to 1 so the picture does not depend on where
// blinking stood. The paint mutex is released before the repaint is requested.
void RepaintSteadyBlink()
{
    {
        MutexLock screen(Wnd.hPaintMutex);
        PS.m_bBlinkPhase = 1;
    }
    if (CTerminalView* view = TerminalView())
        view->Screen().InvalidateScreen(true);
}

// The timer is stopped first, so a cleared option or a phase of 0 leaves the cursor without one.
void RestartCursorBlink()
{
    UiSink().StopTimer(UiTarget::View, IDT_CURSOR_BLINK);
    if (const int phase = CursorBlinkPhase(QApplication::cursorFlashTime()); phase && Wnd.bBlinkingCursor)
        UiSink().StartTimer(UiTarget::View, IDT_CURSOR_BLINK, static_cast<unsigned>(phase));
}

// The value name is the letter itself: 0 reads "A", 2 reads "C". A missing value gives an empty
// path.
std::string ReadShortName(int letter)
{
    return ReadRegistryString(RegRoot::User, kShortNamesKey, std::string(1, char('A' + letter)), kRegistryPathBytes)
        .value_or("");
}

class CDlgPreferences : public QDialog {
public:
    CDlgPreferences(QWidget* parent, bool focusClientPath) : QDialog(parent)
    {
        setObjectName(QStringLiteral("dlg200"));
        setWindowTitle(ResText(IDS_TITLE));
        // Must come before the crosshairs are cleared below, or Cancel would restore them as off.
        m_opening = OpeningOf(Wnd);
        m_clientPathAtOpening = Wnd.FileTransfer.FtpClientPath;
        Wnd.bShowCrosshairs = 0;
        if (CTerminalView* view = TerminalView())
            view->Screen().MoveCrosshairs();
        Build();
        Fill();
        Enable();
        InstallDialogHelp(this);
        adjustSize();
        CenterWindowInWorkArea(this, parent);
        if (focusClientPath) {
            m_clientPath->setFocus();
            m_clientPath->selectAll();
        }
    }

    void accept() override
    {
        const std::string client = m_clientPath->text().toStdString();
        // Checked before anything is written, so a refused path leaves the dialog open with
        // nothing stored.
        if (!PathAcceptable(client, kClientPathChars)) {
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_BAD_PATH);
            m_clientPath->setFocus();
            m_clientPath->selectAll();
            return;
        }
        if (client != m_clientPathAtOpening) {
            SetText(Wnd.FileTransfer.FtpClientPath, client);
            WriteRegistryString(RegRoot::User, kFtpKey, "ClientPath", client);
        }
        // m_opening is passed along because a clicked blink mode or rate is already in Wnd, where
        // it would no longer show as a change.
        const bool changed = StorePreferences(Values(), m_opening, Wnd);
        for (const ShortNameWrite& w : ShortNameWrites(m_rowsAtOpening, Rows()))
            w.path ? WriteRegistryString(RegRoot::User, kShortNamesKey, w.name, *w.path)
                   : DeleteRegistryValue(RegRoot::User, kShortNamesKey, w.name);
        if (changed)
            MarkConfigurationModified();
        // Reads Wnd.bBlinkingCursor, so it has to follow StorePreferences.
        RestartCursorBlink();
        QDialog::accept();
    }

    // Also reached by Escape and by closing the window. Wnd is restored first because the calls
    // after it read the mode, rate and cursor option from there. The client path and short names
    // need no undoing, as only accept writes them.
    void reject() override
    {
        RestoreOpening(m_opening, Wnd);
        if (!BlinkTakesRate(Wnd.nBlink))
            RepaintSteadyBlink();
        RestartTextBlink();
        RestartCursorBlink();
        QDialog::reject();
    }

private:
    // row numbers the left column: nine boxes take rows 0 to 8, the cursor type 9, the radios 10
    // to 14, the rate 15, the client path 16 and the buttons 17. The short-name list and Clear sit
    // at fixed rows 0 to 12 beside them.
    void Build()
    {
        auto* grid = new QGridLayout(this);
        int row = 0;
        for (const CheckSpec& c : kChecks) {
            auto* box = Control(new QCheckBox(QLatin1String(c.label), this), c.id);
            m_checks.push_back(box);
            grid->addWidget(box, row++, 0);
        }
        m_cursorType = Control(new QComboBox(this), 5112);
        m_cursorType->addItems({"Underline", "Half block", "Full block"});
        grid->addWidget(m_cursorType, row++, 0);
        m_blinkGroup = new QButtonGroup(this);
        for (int i = 0; i < 5; ++i) {
            // Ids 5114 to 5118; a sixth mode would collide with the rate label's 5119.
            auto* radio = Control(new QRadioButton(QLatin1String(kBlinkModes[i]), this), 5114 + unsigned(i));
            m_blinkGroup->addButton(radio, i);
            grid->addWidget(radio, row++, 0);
        }
        m_rateLabel = Control(new QLabel(QStringLiteral("Blink rate"), this), 5119);
        m_rate = Control(new QComboBox(this), 5120);
        m_rate->addItems({"Slow", "Medium", "Fast"});
        m_rateLabel->setBuddy(m_rate);
        grid->addWidget(m_rateLabel, row, 0);
        grid->addWidget(m_rate, row++, 1);
        m_shortNames = Control(new QListWidget(this), 5171);
        grid->addWidget(m_shortNames, 0, 2, 12, 2);
        m_clear = Control(new QPushButton(QStringLiteral("Clear"), this), 5058);
        grid->addWidget(m_clear, 12, 2);
        m_clientPath = Control(new QLineEdit(this), 5183);
        m_clientPath->setMaxLength(int(kClientPathChars));
        m_browse = Control(new QPushButton(QStringLiteral("Browse..."), this), 5190);
        grid->addWidget(m_clientPath, row, 0, 1, 3);
        grid->addWidget(m_browse, row++, 3);
        grid->addWidget(OkCancelButtons(this), row, 0, 1, 4);
        // idClicked and activated fire on user action only, so Fill can set the controls without
        // writing to Wnd.
        connect(m_blinkGroup, &QButtonGroup::idClicked, this, [this](int mode) { OnBlinkMode(mode); });
        connect(m_rate, &QComboBox::activated, this, [this](int rate) { OnBlinkRate(rate); });
        connect(m_clear, &QPushButton::clicked, this, [this] { ClearShortName(); });
        connect(m_shortNames, &QListWidget::itemActivated, this, [this] { PickShortName(); });
        connect(m_browse, &QPushButton::clicked, this, [this] { BrowseClient(); });
    }

    void Fill()
    {
        const PreferenceValues v = ReadPreferences(Wnd);
        for (std::size_t i = 0; i < m_checks.size(); ++i)
            m_checks[i]->setChecked(v.*kChecks[i].value);
        // Overrides the value just read: the constructor has already cleared Wnd.bShowCrosshairs.
        m_checks[1]->setChecked(m_opening.showCrosshairs);
        m_cursorType->setCurrentIndex(v.cursorType);
        // A stored mode outside 0 to 4 has no button and leaves the group unchecked; Values then
        // keeps Wnd.nBlink.
        if (auto* b = m_blinkGroup->button(v.blink))
            b->setChecked(true);
        m_rate->setCurrentIndex(v.blinkRate);
        m_clientPath->setText(QString::fromLocal8Bit(Wnd.FileTransfer.FtpClientPath));
        for (int i = 0; i < kShortNames; ++i) {
            // Kept as displayed text, the same form Rows returns, so the two can be compared
            // directly.
            m_rowsAtOpening[std::size_t(i)] = ShortNameRow(i, ReadShortName(i));
            m_shortNames->addItem(QString::fromStdString(m_rowsAtOpening[std::size_t(i)]));
        }
        m_shortNames->setCurrentRow(0);
    }

    void Enable()
    {
        const bool noClient = IsExplorerRestricted(0) || PrinterSession() || Wnd.bPrinterInstance;
        m_clientPath->setEnabled(!noClient);
        m_browse->setEnabled(!noClient);
        EnableRate(BlinkTakesRate(Wnd.nBlink));
        // Comes after EnableRate so that it also greys a rate just enabled. The loop finds widgets
        // by object name and skips ids without one, such as 5111; the crosshairs box is 5210,
        // outside the range, and is disabled by hand.
        if (PrinterSession()) {
            for (unsigned id = 5110; id <= 5121; ++id)
                if (auto* w = findChild<QWidget*>(QStringLiteral("ctl%1").arg(id)))
                    w->setEnabled(false);
            m_checks[1]->setEnabled(false);
        }
        if (Wnd.bPrinterInstance)
            for (unsigned id : {5122u, 5123u, 5124u, 5130u, 5125u})
                if (auto* w = findChild<QWidget*>(QStringLiteral("ctl%1").arg(id)))
                    w->setEnabled(false);
    }

    void EnableRate(bool on)
    {
        m_rateLabel->setEnabled(on);
        m_rate->setEnabled(on);
    }

    void OnBlinkMode(int mode)
    {
        Wnd.nBlink = static_cast<std::int16_t>(mode);
        EnableRate(BlinkTakesRate(mode));
        if (!BlinkTakesRate(mode))
            RepaintSteadyBlink();
    }

    void OnBlinkRate(int rate)
    {
        // Stored first, since the restart asks for the period of the current rate.
        Wnd.nBlinkRate = static_cast<std::int16_t>(rate);
        RestartTextBlink();
    }

    void ClearShortName()
    {
        // Leaves the bare letter, "C" for row 2; the registry changes only on OK.
        if (QListWidgetItem* item = m_shortNames->currentItem())
            item->setText(QString(QChar('A' + m_shortNames->currentRow())));
    }

    void PickShortName()
    {
        const int row = m_shortNames->currentRow();
        char path[260] = {};
        if (row < 0 || !DoFileOpenDialog(this, kPickDisplaySession, path, false))
            return;
        if (!PathAcceptable(path, sizeof path - 1)) {
            MsgBox(MB_OK | MB_ICONEXCLAMATION, IDS_BAD_PATH);
            return;
        }
        m_shortNames->item(row)->setText(QString::fromStdString(ShortNameRow(row, path)));
        m_shortNames->setCurrentRow(row);
    }

    void BrowseClient()
    {
        char path[260] = {};
        if (DoFileOpenDialog(this, kPickProgram, path, false))
            m_clientPath->setText(QString::fromLocal8Bit(path));
    }

    PreferenceValues Values() const
    {
        PreferenceValues v;
        for (std::size_t i = 0; i < m_checks.size(); ++i)
            v.*kChecks[i].value = m_checks[i]->isChecked();
        v.cursorType = m_cursorType->currentIndex();
        v.blink = m_blinkGroup->checkedId() < 0 ? Wnd.nBlink : m_blinkGroup->checkedId();
        v.blinkRate = m_rate->currentIndex();
        return v;
    }

    // Relies on Fill having added kShortNames items, none of which is ever removed; item(i) would
    // otherwise be null.
    ShortNameRows Rows() const
    {
        ShortNameRows rows;
        for (int i = 0; i < kShortNames; ++i)
            rows[std::size_t(i)] = m_shortNames->item(i)->text().toStdString();
        return rows;
    }

    PreferencesOpening m_opening;
    std::string m_clientPathAtOpening;
    ShortNameRows m_rowsAtOpening;
    std::vector<QCheckBox*> m_checks;
    QComboBox* m_cursorType = nullptr;
    QButtonGroup* m_blinkGroup = nullptr;
    QLabel* m_rateLabel = nullptr;
    QComboBox* m_rate = nullptr;
    QListWidget* m_shortNames = nullptr;
    QPushButton* m_clear = nullptr;
    QLineEdit* m_clientPath = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace

bool RunPreferencesDialog(QWidget* parent, bool focusClientPath)
{
    CDlgPreferences dialog(parent, focusClientPath);
    const int result = RunSettingsDialog(dialog);
    if (CTerminalView* view = TerminalView())
        view->Screen().MoveCrosshairs(); // drawn again by the setting
    return result == QDialog::Accepted;
}
