/*
 * Asks for the settings of a new session page by page, shows them in a summary and writes them to
 * a file the user names. One NewSessionAnswers object, owned by CreateNewSession, is shared by
 * reference: each page fills its controls from it on entry and writes back when it is left, and
 * NextWizardPage and PreviousWizardPage derive the page order from the answers stored so far. A
 * page must therefore keep its answers before the next or previous page is asked for. Cancelling
 * at any step leaves no file.
 */
#include "dialogs/ui/new_session_wizard.h"

#include "core/file_names.h"
#include "core/message_box.h"
#include "core/registry.h"
#include "core/session_dialogs.h"
#include "core/session_file.h"
#include "core/ui/session_file_dialogs.h"
#include "core/wnd_data.h"
#include "dialogs/new_session.h"
#include "dialogs/session_shortcuts.h"
#include "dialogs/ui/connection_forms.h"
#include "dialogs/ui/dialog_controls.h"
#include "platform/string_table.h"

#include <QAbstractButton>
#include <functional>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

namespace {

constexpr unsigned IDS_SUMMARY_TITLE = 62603, IDS_SESSION_TYPE = 62604, IDS_CONNECTION_TYPE = 62605,
                   IDS_AUTO_CONNECT = 62606, IDS_EXIT_ON_DISCONNECT = 62607;

// A page of one radio group: its first button has the group's id, the second the next id.
class ChoicePage : public QWizardPage {
public:
    // Button i carries control id groupId + i and group id i, so group 1020 has controls 1020 and
    // 1021 for the answers 0 and 1.
    ChoicePage(unsigned title, unsigned groupId, const char* first, const char* second, int& answer,
               NewSessionAnswers& answers, int id)
        : m_answer(answer), m_answers(answers), m_id(id)
    {
        setTitle(ResText(title));
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 2; ++i) {
            auto* button = Control(new QRadioButton(QString::fromLatin1(i ? second : first), this), groupId + i);
            m_group.addButton(button, i);
            layout->addWidget(button);
        }
    }
    // QWizard calls this when the page is entered by Next; any non-zero answer selects the second
    // button.
    void initializePage() override { m_group.button(m_answer ? 1 : 0)->setChecked(true); }
    // QWizard calls it before nextId, so the page order already follows the choice just made.
    bool validatePage() override
    {
        Keep();
        return true;
    }
    int nextId() const override { return NextWizardPage(m_id, m_answers); }

protected:
    // With no button checked, checkedId is -1 and the answer becomes 0.
    virtual void Keep() { m_answer = m_group.checkedId() == 1; }

private:
    QButtonGroup m_group;
    int& m_answer;
    NewSessionAnswers& m_answers;
    int m_id;
};

class BoolChoicePage : public ChoicePage {
public:
    // The base is handed a reference to m_value before that member is initialised. That works
    // because the ChoicePage constructor only binds it; the value is first read in initializePage,
    // after the body below has set it, so true gives 1 and checks Yes.
    BoolChoicePage(unsigned title, bool& answer, NewSessionAnswers& answers, int id)
        : ChoicePage(title, 1007, "No", "Yes", m_value, answers, id), m_bool(answer)
    {
        m_value = answer;
    }

private:
    void Keep() override
    {
        ChoicePage::Keep();
        m_bool = m_value != 0;
    }
    int m_value = 0;
    bool& m_bool;
};

// A transport's settings page. Its answers are kept when it is left, and the associated
// printer's state is shared with the other transport's page.
template <class Form, class Settings>
class SettingsPage : public QWizardPage {
public:
    using Loader = std::function<void(Form&, const Settings&, bool printer)>;
    // own picks this page's settings within the answers, and otherPrinter refers to the printer
    // choice inside the other transport's settings. The form arrives without a parent and is given
    // to the page, which then deletes it.
    SettingsPage(NewSessionAnswers& answers, int id, Settings NewSessionAnswers::*own,
                 AssociatedPrinterChoice& otherPrinter, Form* form, Loader load)
        : m_answers(answers), m_id(id), m_own(own), m_otherPrinter(otherPrinter), m_form(form), m_load(std::move(load))
    {
        form->setParent(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(form);
    }
    void initializePage() override
    {
        // Works on a copy: the model name is fitted to the session kind and transport chosen on
        // earlier pages, while the stored answers stay as they are until Keep.
        Settings v = m_answers.*m_own;
        v.modelName = PageModelName(v.modelName, m_answers.Printer(), m_answers.Sna());
        m_load(*m_form, v, m_answers.Printer());
    }
    bool validatePage() override { return Keep(); }
    int nextId() const override { return NextWizardPage(m_id, m_answers); }

private:
    bool Keep()
    {
        // When the form yields nothing the page stays open and neither transport's answers change.
        auto v = m_form->Read();
        if (!v)
            return false;
        m_answers.*m_own = *v;
        m_otherPrinter = v->printer;
        return true;
    }
    NewSessionAnswers& m_answers;
    int m_id;
    Settings NewSessionAnswers::*m_own;
    AssociatedPrinterChoice& m_otherPrinter;
    Form* m_form;
    Loader m_load;
};

QWizardPage* TnPage(NewSessionAnswers& a)
{
    return new SettingsPage<TnSettingsForm, TnSettings>(
        a, kPageTnSettings, &NewSessionAnswers::tn, a.sna.printer, new TnSettingsForm(nullptr, kTnPageIds),
        [](TnSettingsForm& f, const TnSettings& v, bool printer) {
            f.Load(v, printer);
            f.HostName()->setFocus();
            f.HostName()->selectAll();
        });
}

// The LU list is read again on every visit. F1 shows a control's help here, not on the
// TN3270 page.
QWizardPage* SnaPage(NewSessionAnswers& a)
{
    auto* page = new SettingsPage<SnaSettingsForm, SnaSettings>(
        a, kPageSnaSettings, &NewSessionAnswers::sna, a.tn.printer, new SnaSettingsForm(nullptr, kSnaPageIds),
        [](SnaSettingsForm& f, const SnaSettings& v, bool printer) { f.Load(v, printer, SnaLuNames(printer)); });
    InstallPageF1Help(page);
    return page;
}

class NewSessionWizard : public QWizard {
public:
    NewSessionWizard(QWidget* parent, NewSessionAnswers& answers) : QWizard(parent), m_answers(answers)
    {
        setObjectName(QStringLiteral("newSessionWizard"));
        setWindowTitle(QStringLiteral("Create a new session"));
        setOption(QWizard::HaveHelpButton, false);
        setPage(kPageSessionType, new ChoicePage(IDS_SESSION_TYPE, 1020, "Display session", "Printer session",
                                                 answers.sessionType, answers, kPageSessionType));
        // The button order fixes the stored values: connection 0 is SNA and 1 is TN3270.
        setPage(kPageConnectionType, new ChoicePage(IDS_CONNECTION_TYPE, 1002, "SNA", "TN3270", answers.connection,
                                                    answers, kPageConnectionType));
        setPage(kPageTnSettings, TnPage(answers));
        setPage(kPageSnaSettings, SnaPage(answers));
        setPage(kPageAutoConnect, new BoolChoicePage(IDS_AUTO_CONNECT, answers.autoConnect, answers, kPageAutoConnect));
        setPage(kPageExitOnDisconnect,
                new BoolChoicePage(IDS_EXIT_ON_DISCONNECT, answers.exitOnDisconnect, answers, kPageExitOnDisconnect));
        setStartId(kPageSessionType);
        for (auto [which, name] : {std::pair{QWizard::BackButton, "wizardBack"}, {QWizard::NextButton, "wizardNext"},
                                   {QWizard::FinishButton, "wizardFinish"}, {QWizard::CancelButton, "wizardCancel"}}) {
            button(which)->setObjectName(QString::fromLatin1(name));
            button(which)->setAccessibleName(QString::fromLatin1(name));
        }
        // Back goes to the page the flow names, which need not be the one visited last.
        QAbstractButton* backButton = button(QWizard::BackButton);
        // Drops QWizard's own link to back(), which would otherwise go back one more page on each
        // click.
        backButton->disconnect(this);
        connect(backButton, &QAbstractButton::clicked, this, [this] { GoBack(); });
    }

private:
    // Back keeps the page's answers as Next does, and a refused one keeps the page.
    void GoBack()
    {
        if (!currentPage()->validatePage())
            return;
        // Asked only after validatePage, as the answers it has just stored can change the target.
        const int target = PreviousWizardPage(currentId(), m_answers);
        // back() walks QWizard's history one page at a time. With pages A, B, C and D visited and
        // B as target it runs twice from D; a target never visited ends at the start page, and a
        // negative one makes a single step.
        do
            back();
        while (currentId() != target && currentId() != startId() && target >= 0);
    }
    NewSessionAnswers& m_answers;
};

bool RunSummary(QWidget* parent, const NewSessionAnswers& answers)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(ResText(IDS_SUMMARY_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = Control(new QPlainTextEdit(&dialog), 1022);
    text->setReadOnly(true);
    text->setPlainText(QString::fromStdString(
        SummaryText(answers, [](unsigned id) { return LoadResString(id).value_or(""); })));
    text->moveCursor(QTextCursor::End);
    text->ensureCursorVisible();
    layout->addWidget(text);
    layout->addWidget(OkCancelButtons(&dialog));
    return dialog.exec() == QDialog::Accepted;
}

// Save As of the new record: its own kind's filter and extension, no proposed name.
std::optional<std::string> SaveRecordAs(QWidget* owner, const CWndData& record)
{
    FileDialogRequest request = SaveDialogRequest(kSaveSession, false);
    const bool display = IsDisplaySession(record);
    request.filters = display ? DisplayFileFilter : PrinterFileFilter;
    request.defaultSuffix = display ? "dcnf" : "pcnf";
    request.proposedName.clear();
    SessionFileDialog dialog(owner, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::string path = dialog.ChosenPath().toStdString();
    // The length is counted in UTF-8 bytes, so a path with accented letters reaches the limit with
    // fewer characters.
    if (path.size() > kSessionPathMax) {
        MsgBoxFormat(MB_ICONSTOP, IDS_PATH_TOO_LONG, path);
        return std::nullopt;
    }
    if (!WriteNewSessionRecord(record, path))
        return std::nullopt;
    // Folder and shortcuts are touched only once the file has been written.
    SetLastFolder(FolderPart(path));
    CreateSessionShortcuts(path, !display);
    return path;
}

} // namespace

std::optional<std::string> CreateNewSession(QWidget* owner)
{
    // Declared before the wizard, whose pages hold references into it, so it is destroyed after
    // them.
    NewSessionAnswers answers = InitialAnswers(Wnd);
    NewSessionWizard wizard(owner, answers);
    if (wizard.exec() != QDialog::Accepted || !RunSummary(owner, answers))
        return std::nullopt;
    const auto record = BuildNewSessionRecord(answers, Wnd);
    return SaveRecordAs(owner, *record);
}
