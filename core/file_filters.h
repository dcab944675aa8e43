// The filter lists of the file dialogs: pairs of a description (a resource string with the
// patterns as its suffix) and the patterns, separated by ";".
#pragma once

#include <string>
#include <vector>

struct FileFilter {
    std::string label;       // the resource string alone
    std::string description; // the label with its suffix, e.g. "Print files (*.prn)"
    std::string patterns;    // e.g. "*.dcnf;*.cnf"; "*" for every file
    bool executablesOnly = false;
};

using FileFilterList = std::vector<FileFilter>;

extern FileFilterList DisplayFileFilter;
extern FileFilterList PrinterFileFilter;
extern FileFilterList SessionFileFilter;
extern FileFilterList PrintFileFilter;
extern FileFilterList ProgramFileFilter;
extern FileFilterList AllFilesFilter;

// Rebuilds the six lists from the string table.
void BuildFileFilters();

// The list in the form of the toolkit's file dialogs: "Label (*.a *.b);;Label (*)".
std::string NameFilterString(const FileFilterList& list);
