// The lines of the default keyboard table window: the resource text laid out in lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kKeyTableMaxLines = 90;

// Tabs expand with blanks to the next multiple of 8 columns; CR, LF and CR LF end a line; an
// empty line is four blanks; control characters at a line's end are cut off; only the last
// 90 lines are kept.
std::vector<std::string> KeyTableLines(std::string_view text);

// Where the window of `width` x `height` goes on a screen of `screenWidth` x `screenHeight`:
// the bottom right corner, its left edge on a multiple of 8.
struct KeyTableOrigin {
    int x = 0, y = 0;
    bool operator==(const KeyTableOrigin&) const = default;
};
KeyTableOrigin KeyTableWindowOrigin(int screenWidth, int screenHeight, int width, int height);
