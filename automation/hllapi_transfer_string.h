// The data string of WinHLLAPI Send File and Receive File: the PC file, the short session
// letter with its colon and the host file, then the IND$FILE options.
#pragma once

#include <string>
#include <string_view>

struct HllapiTransferString {
    std::string pcFile;
    char sessionLetter = 0;
    std::string hostFile;
    std::string options;
    bool pcAppend = false; // Receive File: "APPEND" was among the options
};

// File names are quoted (quotes dropped, blanks kept) or run to the next blank; a name that
// reaches the end of the string is empty. For a receive, the first "APPEND" of the
// upper-cased options is taken out and sets pcAppend.
HllapiTransferString ParseHllapiTransferString(std::string_view data, bool receive);
