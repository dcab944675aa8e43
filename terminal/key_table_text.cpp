/*
 * Splits a text into display lines in one pass and works out where their window goes. Finished
 * lines pass through AddLine, which trims them and drops the oldest line once 90 are held.
 */
#include "terminal/key_table_text.h"

#include <algorithm>

namespace {

constexpr std::size_t kTabWidth = 8;

void AddLine(std::vector<std::string>& lines, std::string line)
{
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 0x20)
        line.pop_back();
    if (line.empty())
        line = "    ";
    if (lines.size() == kKeyTableMaxLines)
        lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

} // namespace

std::vector<std::string> KeyTableLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            AddLine(lines, std::move(line));
            line.clear();
        } else if (c == '\t') {
            // A line of 5 characters gets 3 blanks, and one of 8 gets a full 8.
            line.append(kTabWidth - line.size() % kTabWidth, ' ');
        } else {
            line += c;
        }
    }
    if (!line.empty())
        AddLine(lines, std::move(line));
    return lines;
}

KeyTableOrigin KeyTableWindowOrigin(int screenWidth, int screenHeight, int width, int height)
{
    // Integer division rounds down: (1920 + 4 - 600) / 8 * 8 = 1320. A window larger than the
    // screen starts at 0.
    constexpr int kAlign = 8;
    return {std::max(0, (screenWidth + 4 - width) / kAlign * kAlign), std::max(0, screenHeight - 20 - height)};
}
