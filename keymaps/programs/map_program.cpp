/*
 * Connects the map programs to Qt: it reads entries of the registered resource file, shows
 * messages from its string table and runs the command line. LoadMapResources has to succeed first,
 * since it sets the prefix that ReadEntry uses and loads the strings behind MapString.
 */
#include "keymaps/programs/map_program.h"

#include "platform/paths.h"
#include "platform/string_table.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QResource>

#include <sys/stat.h>

namespace {

QString g_strPrefix;

std::optional<std::string> ReadEntry(const QString& name)
{
    QFile file(g_strPrefix + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // Follows links and accepts regular files only, so a folder with a map's name counts as
    // missing.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> Arguments()
{
    std::vector<std::string> out;
    // encodeName turns each argument into the byte form of file names, which stat and mkdir take
    // later.
    for (const QString& a : QCoreApplication::arguments())
        out.push_back(QFile::encodeName(a).toStdString());
    return out;
}

} // namespace

bool LoadMapResources(const QString& name)
{
    if (!QResource::registerResource(QString::fromStdString(ProgramDir()) + name + ".rcc"))
        return false;
    g_strPrefix = ":/KDRes/";
    std::optional<std::string> strings = ReadEntry("strings.txt");
    return strings && LoadStringTable(*strings);
}

QString MapString(unsigned id) { return QString::fromStdString(LoadResString(id).value_or("")); }

void ShowMapStop(QWidget* owner, const QString& caption, unsigned id, const QString& arg)
{
    QString text = MapString(id);
    text.replace("%s", arg);
    QMessageBox::critical(owner, caption, text);
}

std::optional<MapCommandLine> RunMapCommandLine(QWidget* owner, const QString& caption)
{
    MapCommandLineResult r = ParseMapCommandLine(Arguments(), Exists);
    for (unsigned id : r.warnings)
        ShowMapStop(owner, caption, id);
    if (r.nError != 0) {
        ShowMapStop(owner, caption, r.nError);
        return std::nullopt;
    }
    // A missing resource entry ends like a failed write, because ExtractTextFile returns false for
    // nullopt.
    if (NeedsDefaultMap(r.args) &&
        !ExtractTextFile(ReadEntry("text/193.txt"), r.args.strFolder, kDefaultMapName)) {
        ShowMapStop(owner, caption, MAP_MSG_DEFAULT_NOT_WRITTEN);
        return std::nullopt;
    }
    return r.args;
}

std::optional<std::string> ReadMapResourceEntry(const QString& name) { return ReadEntry(name); }
