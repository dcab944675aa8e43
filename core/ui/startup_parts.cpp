/*
 * Decides how a start without a loaded session goes on: welcome text and wizard on a first run,
 * otherwise the open dialog and then the question about a new session.
 */
#include "core/ui/startup_parts.h"

#include "core/audit_log.h"
#include "core/registry.h"
#include "core/wnd_data.h"
#include "dialogs/ui/new_session_wizard.h"
#include "host/fmi_binding.h"
#include "platform/string_table.h"

#include <QDir>
#include <QWidget>

bool StartupIsFirstRun()
{
    if (GetFirstTime() == 0)
        return false;
    const QString prefix = QString::fromStdString(LoadResString(61420).value_or(""));
    const QDir dir(QString::fromStdString(Wnd.strUserDir));
    // A folder that does not exist lists no files either and counts as a first run.
    return dir.entryList({prefix + "*.cnf", prefix + "*.dcnf", prefix + "*.pcnf"}, QDir::Files).isEmpty();
}

bool StartupCreateNewSession(std::string& path)
{
    auto created = CreateNewSession(static_cast<QWidget*>(Wnd.hWnd));
    if (!created)
        return false;
    path = *created;
    return true;
}

void OfferSessionAtStartup(const StartupOffer& o)
{
    if (o.firstRun && o.runFirstRunDialog()) {
        // The wizard's result is not looked at: cancelling it ends the offer without the open
        // dialog.
        o.newSession();
        return;
    }
    if (o.openSession())
        return;
    if (!o.newSessionDisabled && o.askNewSession())
        o.newSession();
}

void StartupBindSnaClient() { LoadFmiInterface(); }
