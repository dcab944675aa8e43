#include "core/ui/startup_parts.h"

#include "core/audit_log.h"
#include "core/wnd_data.h"
#include "dialogs/ui/new_session_wizard.h"
#include "host/fmi_binding.h"

#include <QWidget>

bool StartupCanCreateNewSession() { return true; }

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
    if (o.canCreate && o.firstRun && o.runFirstRunDialog()) {
        o.newSession();
        return;
    }
    if (o.openSession())
        return;
    if (o.canCreate && !o.newSessionDisabled && o.askNewSession())
        o.newSession();
}

void StartupBindSnaClient() { LoadFmiInterface(); }
