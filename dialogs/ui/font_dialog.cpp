/*
 * Lets the user choose face, style and size from the installed fixed-pitch fonts and stores the
 * choice in Wnd. Build makes the controls and connects them, then Fill loads the current font,
 * which already fires those connections. Later edits enable Apply; OK goes through the same
 * Apply() step when something is pending. On a display session a stored change rebuilds the screen
 * fonts at once, while a printer session just stores its font. The session type is read from Wnd
 * throughout and also decides whether the size means points or pixels.
 */
#include "dialogs/ui/font_dialog.h"

#include "core/ui/window_helpers.h"
#include "core/window_title.h"
#include "core/wnd_data.h"
#include "dialogs/font_rules.h"
#include "dialogs/ui/dialog_controls.h"
#include "terminal/font_fit.h"
#include "terminal/ui/main_frame.h"
#include "terminal/ui/screen_fonts.h"
#include "terminal/ui/terminal_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr unsigned IDS_PRINTER_FONT = 61319;
constexpr int kSizes[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48};

bool PrinterSession() { return Wnd.nSessionType != 2; }

// The styles a cell may use: upright and lighter than semi-bold, judged by the face's own
// weight and slant, whatever words its style name holds. An oblique face is slanted too,
// though the database does not call it italic.
bool RegularStyle(const QString& family, const QString& style)
{
    // The 12 merely completes the call, as the slant does not depend on the size. By weight,
    // Medium (500) still passes and DemiBold (600) does not.
    return QFontDatabase::font(family, style, 12).style() == QFont::StyleNormal &&
           QFontDatabase::weight(family, style) < QFont::DemiBold;
}

int ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int(screen->logicalDotsPerInchY()) : 96;
}

// The face the screen really shows, else the one it would resolve to.
QString ShownFace()
{
    // QFontInfo gives the family the system really matched, which can differ from the name that
    // was requested.
    if (!PrinterSession() && Wnd.bScreenFontCreated)
        return QFontInfo(ScreenFonts().screen).family();
    return ResolveFixedFace(QString::fromLatin1(PrinterSession() ? Wnd.lfPrinter.lfFaceName : Wnd.szScreenFontName));
}

void ApplyScreenFont()
{
    // The order matters: the cell metrics are refreshed once the screen and small fonts exist, the
    // OIA font is made with them in force, and they are taken again afterwards. The view is told
    // last, when all the fonts are ready.
    CreateScreenFont();
    CreateSmallFont();
    UpdateCellMetrics();
    CreateOIAFont();
    UpdateCellMetrics();
    EnumScreenFontSizes();
    if (CTerminalView* view = TerminalView())
        view->ApplyFont(false);
}

class CDlgFontSettings : public QDialog {
public:
    explicit CDlgFontSettings(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("dlg1543"));
        setWindowTitle(PrinterSession() ? ResText(IDS_PRINTER_FONT) : QStringLiteral("Font"));
        // Build has to come first, since Fill relies on its connections to load the styles of the
        // current face.
        Build();
        Fill();
        InstallDialogHelp(this);
        adjustSize();
        CenterWindowInWorkArea(this, parent);
        m_faces->setFocus();
    }

    void accept() override
    {
        // A display session with Apply disabled has nothing pending, so OK just closes. A printer
        // session has no visible Apply button and therefore stores at each OK. A refused size
        // keeps the dialog open.
        if ((PrinterSession() || m_apply->isEnabled()) && !Apply())
            return;
        QDialog::accept();
    }

private:
    void Build()
    {
        auto* grid = new QGridLayout(this);
        m_faces = Control(new QListWidget(this), 1136);
        m_styles = Control(new QListWidget(this), 1137);
        m_size = Control(new QComboBox(this), 1138);
        m_size->setEditable(true);
        // A typed size is used but not added to the list.
        m_size->setInsertPolicy(QComboBox::NoInsert);
        m_size->lineEdit()->setMaxLength(9);
        for (int s : kSizes)
            m_size->addItem(QString::number(s));
        grid->addWidget(m_faces, 0, 0, 3, 1);
        grid->addWidget(m_styles, 0, 1, 3, 1);
        const QString sizeLabel = PrinterSession() ? QStringLiteral("Size (points)") : QStringLiteral("Cell height (pixels)");
        grid->addWidget(new QLabel(sizeLabel, this), 0, 2);
        grid->addWidget(m_size, 1, 2);
        m_autoFont = Control(new QCheckBox(QStringLiteral("Font size follows the window"), this), 1001);
        m_autoWindow = Control(new QCheckBox(QStringLiteral("Window follows the font"), this), 1007);
        grid->addWidget(m_autoFont, 3, 0, 1, 3);
        grid->addWidget(m_autoWindow, 4, 0, 1, 3);
        auto* buttons = OkCancelButtons(this);
        m_apply = Control(buttons->addButton(QDialogButtonBox::Apply), 1026);
        grid->addWidget(buttons, 5, 0, 1, 3);
        connect(m_apply, &QPushButton::clicked, this, [this] {
            if (Apply())
                m_apply->setEnabled(false);
        });
        connect(m_faces, &QListWidget::currentRowChanged, this, [this] {
            // The styles belong to the face, so they are rebuilt before the change is recorded.
            FillStyles();
            Touched();
        });
        connect(m_styles, &QListWidget::currentRowChanged, this, [this] { Touched(); });
        connect(m_size, &QComboBox::editTextChanged, this, [this] { Touched(); });
        // clicked, unlike toggled, comes from the user alone, so the setChecked calls in Fill and
        // Exclude do not come back here.
        connect(m_autoFont, &QCheckBox::clicked, this, [this](bool on) { Exclude(on, m_autoWindow); });
        connect(m_autoWindow, &QCheckBox::clicked, this, [this](bool on) { Exclude(on, m_autoFont); });
    }

    void Fill()
    {
        const QString shown = ShownFace();
        for (const QString& family : QFontDatabase::families())
            if (InstalledFixed(family) && FamilyFits(family.toStdString()))
                m_faces->addItem(family);
        // Finds the whole name without regard to case. If the face is not listed, nothing is
        // selected here, and Apply() refuses as long as no face is current.
        const auto found = m_faces->findItems(shown, Qt::MatchFixedString);
        m_faces->setCurrentItem(found.isEmpty() ? nullptr : found.front());
        m_size->setEditText(QString::number(InitialSize()));
        if (PrinterSession()) {
            m_autoFont->hide();
            m_autoWindow->hide();
        } else if (Wnd.bAutoFontSize) {
            m_autoFont->setChecked(true);
        } else if (Wnd.bAutoWindowSize) {
            m_autoWindow->setChecked(true);
        }
        // While the font follows the window, the size is not the user's to choose.
        m_size->setEnabled(!m_autoFont->isChecked());
        // Loading the values above ran Touched through the signals, so the button is reset at the
        // end.
        m_apply->setEnabled(false);
        m_apply->setVisible(!PrinterSession());
    }

    int InitialSize()
    {
        if (PrinterSession())
            return Wnd.nPrinterFontSize;
        // The height is remembered as well as shown, because StoreScreenFontChoice is later given
        // it along with the new size.
        m_shownHeight = Wnd.nCharHeight;
        return m_shownHeight;
    }

    void FillStyles()
    {
        // Rebuilding the list would otherwise report row changes as if the user had made them. The
        // caller reports the change of face itself.
        const QSignalBlocker block(m_styles);
        m_styles->clear();
        if (!m_faces->currentItem())
            return;
        const QString family = m_faces->currentItem()->text();
        const int weight = PrinterSession() ? Wnd.lfPrinter.lfWeight : Wnd.nScreenFontWeight;
        int best = -1;
        for (const QString& style : QFontDatabase::styles(family)) {
            if (!RegularStyle(family, style))
                continue;
            auto* item = new QListWidgetItem(style, m_styles);
            item->setData(Qt::UserRole, QFontDatabase::weight(family, style));
            // Keeps the style whose weight is nearest to the configured one. For a wanted 400 and
            // styles of 300, 400 and 500, the second replaces the first (distance 0 against 100)
            // and the third does not. On a tie the earlier style stays.
            if (best < 0 || std::abs(QFontDatabase::weight(family, style) - weight) <
                                std::abs(m_styles->item(best)->data(Qt::UserRole).toInt() - weight))
                best = m_styles->count() - 1;
        }
        // Without a regular style this is -1: no row is chosen and ChosenWeight falls back to 400.
        m_styles->setCurrentRow(best);
    }

    void Touched()
    {
        if (!PrinterSession())
            m_apply->setEnabled(true);
    }

    void Exclude(bool on, QCheckBox* other)
    {
        // Both boxes may be off, but turning one on turns the other off.
        if (on)
            other->setChecked(false);
        m_size->setEnabled(!m_autoFont->isChecked());
        m_apply->setEnabled(true);
    }

    int ChosenWeight() const
    {
        const QListWidgetItem* style = m_styles->currentItem();
        return style ? style->data(Qt::UserRole).toInt() : 400;
    }

    // False when the size box holds no size; the dialog stays as it is.
    bool Apply()
    {
        const int size = TypedFontSize(m_size->currentText().toStdString());
        // An unusable size or a missing face stops here, before anything in Wnd changes.
        if (!m_faces->currentItem() || size <= 0) {
            m_size->setFocus();
            m_size->lineEdit()->selectAll();
            return false;
        }
        const std::string family = m_faces->currentItem()->text().toStdString();
        bool changed;
        if (PrinterSession()) {
            // The size is in points here and is converted with the screen's resolution; the typed
            // text is stored beside it.
            changed = StorePrinterFontChoice(
                {family, ChosenWeight(), false, PrinterFontHeight(size, ScreenDpi()), m_size->currentText().toStdString()}, Wnd);
        } else {
            changed = StoreScreenFontChoice({family, ChosenWeight(), false, size, m_autoFont->isChecked(),
                                             m_autoWindow->isChecked()},
                                            m_shownHeight, Wnd);
            if (changed) {
                ApplyScreenFont();
                // The font created may not have exactly the height asked for, so the box and the
                // remembered height take the real one. Signals are blocked because this is not an
                // edit by the user.
                m_shownHeight = Wnd.nCharHeight;
                const QSignalBlocker block(m_size);
                m_size->setEditText(QString::number(m_shownHeight));
            }
        }
        if (changed)
            MarkConfigurationModified();
        if (CTerminalView* view = TerminalView())
            view->UpdateScrollRanges();
        return true;
    }

    QListWidget* m_faces = nullptr;
    QListWidget* m_styles = nullptr;
    QComboBox* m_size = nullptr;
    QCheckBox* m_autoFont = nullptr;
    QCheckBox* m_autoWindow = nullptr;
    QPushButton* m_apply = nullptr;
    // Set for display sessions; stays 0 for a printer session.
    int m_shownHeight = 0;
};

} // namespace

bool RunFontDialog(QWidget* parent)
{
    CDlgFontSettings dialog(parent);
    return RunSettingsDialog(dialog) == QDialog::Accepted;
}
