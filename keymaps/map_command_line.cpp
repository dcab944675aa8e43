/*
 * Turns argv into a MapCommandLine in steps: Tokens pairs each switch with its value, Parser::Take
 * stores the tokens in order, Check judges them together and Resolve looks at the disk. The first
 * error ends the parse, so Resolve sees only checked input, while warnings collect and let it go
 * on. With a usable result, NeedsDefaultMap tells whether the default map has to be written, which
 * ExtractTextFile can do.
 */
#include "keymaps/map_command_line.h"

#include "platform/file_io.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

bool IsSwitch(const std::string& arg) { return arg == "/p" || arg == "/e" || arg == "/n"; }

struct Token {
    char cSwitch = 0; // 'p', 'e', 'n', or 0 for a stray word
    std::string strValue;
};

std::vector<Token> Tokens(const std::vector<std::string>& argv)
{
    std::vector<Token> out;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        Token t;
        if (IsSwitch(argv[i])) {
            t.cSwitch = argv[i][1];
            // A switch is not taken as another's value: "/p /n" yields 'p' with an empty value and
            // then 'n', and Check reports the empty folder.
            if (i + 1 < argv.size() && !IsSwitch(argv[i + 1]))
                t.strValue = argv[++i];
        } else {
            t.strValue = argv[i];
        }
        out.push_back(std::move(t));
    }
    return out;
}

class Parser {
public:
    MapCommandLineResult r;

    // False when the token ends the parse with an error.
    bool Take(const Token& t)
    {
        MapCommandLine& a = r.args;
        switch (t.cSwitch) {
        case 'p':
            // The flag is needed because "/p" without a value leaves strFolder empty but still
            // counts as given.
            if (m_bFolderSeen)
                return Fail(MAP_MSG_FOLDER_TWICE);
            a.strFolder = t.strValue;
            m_bFolderSeen = true;
            return true;
        case 'e':
            if (m_bEditSeen)
                return Fail(MAP_MSG_EDIT_TWICE);
            m_bEditSeen = a.bEdit = true;
            a.strFileName = t.strValue;
            return true;
        case 'n':
            // Only "/n" after "/e" ends here; the other order passes Take and fails in Check with
            // MAP_MSG_NEW_AND_EDIT.
            if (a.bEdit)
                return Fail(MAP_MSG_NEW_AFTER_EDIT);
            if (!t.strValue.empty())
                r.warnings.push_back(MAP_MSG_NEW_WITH_VALUE);
            a.bNew = true;
            return true;
        default:
            // A stray word is skipped as long as nothing has been stored: "x /p dir /n" parses,
            // "/p dir x /n" fails.
            if (a.bEdit || a.bNew || !a.strFolder.empty() || !a.strFileName.empty())
                return Fail(MAP_MSG_BAD_ARGUMENTS);
            return true;
        }
    }

    bool Check()
    {
        MapCommandLine& a = r.args;
        if (!a.bEdit && !a.bNew && !m_bFolderSeen && a.strFolder.empty() && a.strFileName.empty())
            return Fail(MAP_MSG_BAD_ARGUMENTS);
        if (a.bNew && a.bEdit)
            return Fail(MAP_MSG_NEW_AND_EDIT);
        if (!a.bNew && !a.bEdit)
            return Fail(MAP_MSG_NO_EDIT_OR_NEW);
        if (a.bEdit && a.strFileName.empty())
            return Fail(MAP_MSG_EMPTY_NAME);
        if (!m_bFolderSeen)
            return Fail(MAP_MSG_NO_FOLDER);
        if (a.strFolder.empty())
            return Fail(MAP_MSG_EMPTY_FOLDER);
        if (a.bEdit) {
            // Done before Resolve, whose existence test needs the final name with its extension.
            a.strFileName = MapFileName(a.strFileName);
            if (a.strFileName.empty())
                return Fail(MAP_MSG_BAD_NAME);
        }
        if (a.strFolder.back() != '/')
            a.strFolder += '/';
        return true;
    }

    void Resolve(const FileExistsFn& exists)
    {
        MapCommandLine& a = r.args;
        if (a.bNew)
            a.strFileName = kDefaultMapName;
        if (a.bEdit && !exists(a.strFolder + a.strFileName)) {
            // A missing default map turns into a new map silently; any other missing name is
            // reported first.
            if (a.strFileName != kDefaultMapName)
                r.warnings.push_back(MAP_MSG_MAP_MISSING);
            a.strFileName = kDefaultMapName;
            a.bEdit = false;
            a.bNew = true;
        }
    }

private:
    bool Fail(unsigned id)
    {
        r.nError = id;
        return false;
    }

    bool m_bFolderSeen = false;
    bool m_bEditSeen = false;
};

} // namespace

std::string MapFileName(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    const std::string ext = kMapExtension;
    // The strict comparison makes a bare ".kmp" count as a name without extension, so it becomes
    // ".kmp.kmp".
    bool hasExt = name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
    return hasExt ? name : name + ext;
}

MapCommandLineResult ParseMapCommandLine(const std::vector<std::string>& argv, const FileExistsFn& exists)
{
    Parser p;
    for (const Token& t : Tokens(argv))
        if (!p.Take(t))
            return p.r;
    if (p.Check())
        p.Resolve(exists);
    return p.r;
}

bool NeedsDefaultMap(const MapCommandLine& args)
{
    return args.bNew || args.strFileName == kDefaultMapName;
}

bool ExtractTextFile(const std::optional<std::string>& text, const std::string& folder, const std::string& name)
{
    if (!text)
        return false;
    std::string dir = folder;
    // Stops at one character so that the root "/" does not become an empty path.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    // Without a NUL, find gives npos and substr takes the whole text.
    return ReplaceFileContents(folder + name, text->substr(0, text->find('\0')));
}
