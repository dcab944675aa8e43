/*
 * Turns a key string into strokes and types them in order. SendKeyString parses the whole text
 * before the first stroke is typed, and reverses its switch for the second step: with key names
 * on, characters go to ProcessChar; with them off, they go to EnterDataChar, whose results are
 * summed.
 */
#include "automation/key_strokes.h"

#include "terminal/key_actions.h"
#include "terminal/key_dispatch.h"

namespace {

constexpr std::size_t kMaxKeyNameLength = 19;

} // namespace

std::vector<KeyStroke> ParseKeyString(std::string_view text, bool keyNames)
{
    std::vector<KeyStroke> strokes;
    strokes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<std::uint8_t>(text[i]);
        std::size_t close = keyNames && ch == '<' ? text.find('>', i + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            strokes.push_back(CharStroke(ch));
            continue;
        }
        std::string_view name = text.substr(i + 1, close - i - 1);
        if (name.size() <= kMaxKeyNameLength)
            if (const KeyNameEntry* key = FindKeyName(name))
                strokes.push_back({key, 0});
        // `close` is the '>', and the loop's ++i steps past it: in "a<Enter>b" i goes from 1 to 7,
        // then on to 'b' at 8.
        i = close;
    }
    return strokes;
}

int TypeKeyStrokes(const std::vector<KeyStroke>& strokes, bool dataEntry)
{
    int stored = 0;
    for (const KeyStroke& s : strokes) {
        if (s.key) {
            if (s.key->action)
                s.key->action();
            continue;
        }
        if (dataEntry)
            stored += EnterDataChar(s.ch, true);
        else
            ProcessChar(s.ch, kSourceTypeAhead);
    }
    return stored;
}

int SendKeyString(std::string_view text, bool keyNames)
{
    return TypeKeyStrokes(ParseKeyString(text, keyNames), !keyNames);
}
