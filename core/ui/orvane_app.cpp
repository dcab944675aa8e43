#include "core/ui/orvane_app.h"

#include "platform/string_table.h"

#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QResource>

namespace {
constexpr const char* kResourceFile = "OrvaneRes.rcc";
}

COrvaneApp::COrvaneApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool COrvaneApp::LoadResourceLibrary()
{
    const QString path = applicationDirPath() + "/" + kResourceFile;
    if (!QResource::registerResource(path))
        return false;
    QFile strings(":/OrvaneRes/strings.txt");
    if (!strings.open(QIODevice::ReadOnly))
        return false;
    return LoadStringTable(strings.readAll().toStdString());
}

bool COrvaneApp::InitInstance()
{
    m_bResLoaded = LoadResourceLibrary();
    if (!m_bResLoaded) {
        QMessageBox::critical(nullptr, "Orvane", QString("Failed to load %1.").arg(kResourceFile));
        return false;
    }
    auto* frame = new QMainWindow;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle("Orvane");
    frame->resize(800, 500);
    frame->show();
    return true;
}

int COrvaneApp::ExitInstance()
{
    if (m_bResLoaded)
        QResource::unregisterResource(applicationDirPath() + "/" + kResourceFile);
    return m_bStarted ? 0 : 1;
}

int COrvaneApp::Run()
{
    m_bStarted = InitInstance();
    if (m_bStarted)
        exec();
    return ExitInstance();
}
