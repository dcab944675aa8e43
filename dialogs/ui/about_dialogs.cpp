/*
 * Builds the two Help menu dialogs from labels, links and one OK button, and runs them until they
 * are closed. Both constructors stack their controls from top to bottom with the same helpers,
 * which also give the controls their numeric ids. The two Run functions keep the dialog on the
 * stack, so it and its child controls are gone when they return. The About dialog centres itself
 * in its constructor, while the support dialog is centred by RunSupportDialog.
 */
#include "dialogs/ui/about_dialogs.h"

#include "core/product_name.h"
#include "core/ui/window_helpers.h"
#include "core/version_info.h"
#include "dialogs/about_text.h"
#include "dialogs/ui/dialog_controls.h"
#include "dialogs/ui/static_link.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDC_TITLE = 1401, IDC_VERSION = 1402, IDC_COPYRIGHT = 1403, IDC_SYSTEM = 1404,
                   IDC_TRADEMARKS = 1405, IDC_ABOUT_LINK = 5215, IDC_SUPPORT_LINK1 = 5208,
                   IDC_SUPPORT_LINK2 = 5209;
constexpr unsigned IDS_SUPPORT_LINK1 = 10050, IDS_SUPPORT_LINK2 = 10051, IDS_ABOUT_LINK = 10052,
                   IDS_SUPPORT_TITLE = 62501;

QFont DialogFont(const char* face, int pixels)
{
    // The face may be empty, as for the small About font; the style hint then steers Qt to a sans
    // serif family.
    QFont f{QString::fromLatin1(face)};
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    return f;
}

// The accessible name is the control's id, so a screen reader finds the shown text in the
// description.
void ShowText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

QLabel* Text(QWidget* parent, unsigned id, const std::string& text, const QFont& font)
{
    auto* label = Control(new QLabel(parent), id);
    // Without this QLabel guesses the format, and a text holding something like a tag would be
    // laid out as rich text.
    label->setTextFormat(Qt::PlainText);
    ShowText(label, QString::fromStdString(text));
    label->setFont(font);
    return label;
}

// The resource string serves twice, as the value kept in m_strLink and as the text shown, so the
// two cannot differ.
CStaticLink* MakeLink(QWidget* parent, unsigned id, unsigned targetId)
{
    auto* link = Control(new CStaticLink(parent), id);
    link->m_strLink = ResText(targetId);
    ShowText(link, link->m_strLink);
    return link;
}

// OK, the default button, with the focus: Enter closes the dialog, Tab reaches the links.
QDialogButtonBox* OkButton(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    QPushButton* ok = Control(buttons->button(QDialogButtonBox::Ok), 1);
    ok->setDefault(true);
    ok->setFocus();
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    return buttons;
}

} // namespace

CDlgAbout::CDlgAbout(QWidget* owner)
    : QDialog(owner), m_fontLarge(DialogFont("Arial", 14)), m_fontSmall(DialogFont("", 11))
{
    setObjectName(QStringLiteral("dlg203"));
    ReadVersionInfo(); // shows its own error; the texts held are shown either way
    setWindowTitle(QLatin1String(ProductName));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text(this, IDC_TITLE, szProductTitle, m_fontLarge));
    layout->addWidget(Text(this, IDC_VERSION, szProductVersion, m_fontLarge));
    layout->addWidget(Text(this, IDC_COPYRIGHT, szLegalCopyright, m_fontLarge));
    layout->addWidget(Text(this, IDC_SYSTEM, SystemDescription(RunningSystemVersion()), m_fontLarge));
    layout->addWidget(Text(this, IDC_TRADEMARKS, szLegalTrademarks, m_fontSmall));
    m_wndLink = MakeLink(this, IDC_ABOUT_LINK, IDS_ABOUT_LINK);
    layout->addWidget(m_wndLink);
    layout->addWidget(OkButton(this));
    // The size must be final before the centring, since the position depends on it.
    adjustSize();
    CenterWindowInWorkArea(this, owner);
}

CDlgSupport::CDlgSupport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg1574"));
    setWindowTitle(ResText(IDS_SUPPORT_TITLE));
    auto* layout = new QVBoxLayout(this);
    m_wndLink1 = MakeLink(this, IDC_SUPPORT_LINK1, IDS_SUPPORT_LINK1);
    m_wndLink2 = MakeLink(this, IDC_SUPPORT_LINK2, IDS_SUPPORT_LINK2);
    layout->addWidget(m_wndLink1);
    layout->addWidget(m_wndLink2);
    layout->addWidget(OkButton(this));
}

void RunAboutDialog(QWidget* owner)
{
    CDlgAbout dialog(owner);
    RunSettingsDialog(dialog);
}

void RunSupportDialog(QWidget* centreOver)
{
    // The dialog gets no parent; centreOver is only the window to centre over. The constructor
    // leaves the size alone, so adjustSize has to run here before the centring.
    CDlgSupport dialog(nullptr);
    dialog.adjustSize();
    CenterWindowInWorkArea(&dialog, centreOver);
    RunSettingsDialog(dialog);
}
