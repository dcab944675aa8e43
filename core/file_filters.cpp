/*
 * Builds the global filter lists from string-table labels and turns a list into the text of a Qt
 * file dialog. The lists are empty until BuildFileFilters has run; it assigns each one afresh, so
 * it can be run again.
 */
#include "core/file_filters.h"

#include "platform/string_table.h"

FileFilterList DisplayFileFilter;
FileFilterList PrinterFileFilter;
FileFilterList SessionFileFilter;
FileFilterList PrintFileFilter;
FileFilterList ProgramFileFilter;
FileFilterList AllFilesFilter;

namespace {

constexpr size_t kLabelChars = 256;

FileFilter Filter(unsigned id, const std::string& patterns, bool executablesOnly = false)
{
    // A missing string gives an empty label; the patterns still work.
    std::string label = LoadResString(id, kLabelChars).value_or("");
    return {label, label + " (" + patterns + ")", patterns, executablesOnly};
}

// Files without an extension are files too on this platform: every file is "*".
FileFilter AllFiles() { return Filter(61357, "*"); }
FileFilter DisplayFiles() { return Filter(61359, "*.dcnf;*.cnf"); }
FileFilter PrinterFiles() { return Filter(61360, "*.pcnf"); }

} // namespace

void BuildFileFilters()
{
    DisplayFileFilter = {DisplayFiles(), AllFiles()};
    PrinterFileFilter = {PrinterFiles(), AllFiles()};
    SessionFileFilter = {Filter(61361, "*.dcnf;*.pcnf;*.cnf"), DisplayFiles(), PrinterFiles(), AllFiles()};
    PrintFileFilter = {Filter(61362, "*.prn"), AllFiles()};
    ProgramFileFilter = {Filter(61356, "*", true), AllFiles()};
    AllFilesFilter = {AllFiles()};
}

// Starts from the label and not the description, whose patterns are joined by ";" where Qt expects
// spaces. The executablesOnly flag has no place in this form and is not carried over.
std::string NameFilterString(const FileFilterList& list)
{
    std::string out;
    for (const auto& f : list) {
        std::string patterns = f.patterns;
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += ";;";
        out += f.label + " (" + patterns + ")";
    }
    return out;
}
