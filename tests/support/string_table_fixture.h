// Loads the emulator's real string table from the source tree, for tests that show texts.
#pragma once

#include "platform/string_table.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// Joins the .txt files of the source tree's strings folder into one text and hands it to
// LoadStringTable, whose result it returns. A missing folder throws.
inline bool LoadSourceStringTable()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(fs::path(ORVANE_SOURCE_DIR) / "resources/OrvaneRes/strings"))
        if (e.path().extension() == ".txt")
            files.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the joined text repeatable.
    std::sort(files.begin(), files.end());
    std::string all;
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        all += ss.str();
        // Keeps a file's unterminated last line from merging with the next file's first.
        if (!all.empty() && all.back() != '\n')
            all += '\n';
    }
    return LoadStringTable(all);
}
