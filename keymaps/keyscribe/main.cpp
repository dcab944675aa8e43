// keyscribe: the text editor of keyboard maps. Exit code 0 when a map was saved, else 1.
#include "keymaps/keyscribe/key_map_editor_dialog.h"
#include "keymaps/programs/map_program.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!LoadMapResources("KDRes2")) {
        QMessageBox::critical(nullptr, "Keyboard Map Editor", "Failed to load KDRes2.rcc.");
        return kMapExitNotSaved;
    }
    std::optional<MapCommandLine> args = RunMapCommandLine(nullptr, MapString(51));
    if (!args)
        return kMapExitNotSaved;
    CDlgKeyMapEditor dialog(*args);
    dialog.exec();
    return dialog.ExitCode();
}
