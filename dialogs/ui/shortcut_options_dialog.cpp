/*
 * Shows a modal dialog in which each check box stands for one bit of the shortcut locations mask.
 * The constructor fills the boxes and the folder field from LoadShortcutLocations, and a toggle of
 * the last box enables or disables the folder field with its browse button. Ok rebuilds the mask
 * from the boxes and passes it with the folder text to SaveShortcutLocations before it accepts, so
 * leaving the dialog any other way stores nothing. The box table drives both the building and the
 * reading, which pair up by index.
 */
#include "dialogs/ui/shortcut_options_dialog.h"

#include "dialogs/session_shortcuts.h"
#include "dialogs/ui/dialog_controls.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned IDS_TITLE = 62602, IDS_FOLDER_TITLE = 62610;
constexpr int kFolderChars = 255;

struct LocationBox {
    unsigned id;
    std::uint16_t bit;
    const char* label;
};
// Rows may not be reordered freely: the custom folder row has to stay last, because m_boxes.back()
// is taken as the box that governs the folder controls.
constexpr LocationBox kBoxes[] = {
    {5189, kShortcutDesktop, "On the desktop"},
    {5192, kShortcutProgramsFolder, "In the programs menu folder"},
    {5190, kShortcutStartMenu, "In the applications menu"},
    {5191, kShortcutStartMenuFolder, "In the sessions menu folder"},
    {5193, kShortcutCustomFolder, "In this folder:"},
};

class ShortcutOptionsDialog : public QDialog {
public:
    explicit ShortcutOptionsDialog(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(ResText(IDS_TITLE));
        const ShortcutLocations locations = LoadShortcutLocations();
        auto* layout = new QVBoxLayout(this);
        for (const LocationBox& b : kBoxes) {
            auto* box = Control(new QCheckBox(QString::fromLatin1(b.label), this), b.id);
            box->setChecked(locations.bits & b.bit);
            layout->addWidget(box);
            m_boxes.push_back(box);
        }
        m_folder = Control(new QLineEdit(QString::fromLocal8Bit(locations.customFolder.c_str()), this), 5183);
        // The limit also cuts text already in the field, so a loaded folder longer than 255
        // characters is shown, and later saved, shortened.
        m_folder->setMaxLength(kFolderChars);
        m_browse = Control(new QPushButton(QStringLiteral("Browse..."), this), 5058);
        auto* row = new QHBoxLayout;
        row->addWidget(m_folder);
        row->addWidget(m_browse);
        layout->addLayout(row);
        QDialogButtonBox* buttons = OkCancelButtons(this, false);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
        connect(m_boxes.back(), &QCheckBox::toggled, this, [this] { EnableFolder(); });
        connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
        // The boxes got their initial state before toggled was connected, so this call is what
        // first brings the folder controls in line with it.
        EnableFolder();
        InstallDialogHelp(this);
    }

private:
    void EnableFolder()
    {
        const bool on = m_boxes.back()->isChecked();
        m_folder->setEnabled(on);
        m_browse->setEnabled(on);
    }
    void Browse()
    {
        // Browsing starts in the typed folder after expansion against the home directory, or in
        // the desktop folder when the expansion comes out empty.
        const std::string typed = ExpandCustomFolder(m_folder->text().toLocal8Bit().toStdString(), HomeDir());
        const QString start = QString::fromLocal8Bit((typed.empty() ? DesktopDir() : typed).c_str());
        QFileDialog dialog(this, ResText(IDS_FOLDER_TITLE), start);
        dialog.setObjectName(QStringLiteral("shortcutFolderBrowser"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            m_folder->setText(dialog.selectedFiles().first());
    }
    void Ok()
    {
        ShortcutLocations l;
        // Cleared first so that only checked boxes contribute; with the first and last checked the
        // result is kShortcutDesktop | kShortcutCustomFolder.
        l.bits = 0;
        for (std::size_t i = 0; i < std::size(kBoxes); ++i)
            if (m_boxes[i]->isChecked())
                l.bits |= kBoxes[i].bit;
        // The text is handed over even when the custom folder box is unchecked and the field is
        // disabled.
        l.customFolder = m_folder->text().toLocal8Bit().toStdString();
        SaveShortcutLocations(l);
        accept();
    }

    std::vector<QCheckBox*> m_boxes;
    QLineEdit* m_folder;
    QPushButton* m_browse;
};

} // namespace

bool RunShortcutOptionsDialog(QWidget* parent)
{
    ShortcutOptionsDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
