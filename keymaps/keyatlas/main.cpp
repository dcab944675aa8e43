// keyatlas: the viewer of keyboard maps. It never saves a map and always ends with 1.
#include "keymaps/keyatlas/key_atlas_frame.h"
#include "keymaps/programs/map_program.h"

#include <QApplication>
#include <QMessageBox>

#include <sys/stat.h>

namespace {

constexpr unsigned kCaption = 15, kLayout122NotWritten = 16, kLayout101NotWritten = 26;

// Writes a layout of the resource file into the folder unless the folder has it.
bool ProvideLayout(const std::string& folder, const char* name, const char* entry)
{
    struct stat st {};
    return ::stat((folder + name).c_str(), &st) == 0 || ExtractTextFile(ReadMapResourceEntry(entry), folder, name);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!LoadMapResources("KDRes")) {
        QMessageBox::critical(nullptr, QString(), "Failed to load KDRes.rcc.");
        return kMapExitNotSaved;
    }
    const QString caption = MapString(kCaption);
    std::optional<MapCommandLine> args = RunMapCommandLine(nullptr, caption);
    if (!args)
        return kMapExitNotSaved;
    if (!ProvideLayout(args->strFolder, "122-key keyboard.ini", "text/210.txt")) {
        ShowMapStop(nullptr, caption, kLayout122NotWritten);
        return kMapExitNotSaved;
    }
    if (!ProvideLayout(args->strFolder, "101-key keyboard.ini", "text/193.txt")) {
        ShowMapStop(nullptr, caption, kLayout101NotWritten);
        return kMapExitNotSaved;
    }
    CKeyAtlasFrame frame(*args);
    frame.show();
    app.exec();
    return kMapExitNotSaved;
}
