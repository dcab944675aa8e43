/*
 * Cuts a record value into fields and turns each field into a number, without ever rejecting text.
 * A caller usually drops everything up to the first '=', splits the rest at commas and hands each
 * field to the parser that suits its notation. The fields are views into the caller's text, so
 * that text must outlive them. Parsing stops quietly at the first character that is not a digit.
 */
#include "keymaps/key_map_fields.h"

namespace {

std::string_view SkipBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::uint32_t LeadingDigits(std::string_view s)
{
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        v = v * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return v;
}

std::uint32_t LeadingHex(std::string_view s)
{
    std::uint64_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0)
            break;
        v = v * 16u + static_cast<std::uint64_t>(d);
        // Checked after every digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // 64 bits cannot overflow.
        if (v > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(v);
}

} // namespace

std::string_view AfterFirstEquals(std::string_view value)
{
    std::size_t eq = value.find('=');
    return eq == std::string_view::npos ? value : value.substr(eq + 1);
}

std::vector<std::string_view> SplitFields(std::string_view text, std::size_t count)
{
    std::vector<std::string_view> fields(count);
    for (std::size_t i = 0; i < count && !text.empty(); ++i) {
        // The last field does not look for a comma: "a,b,c" with a count of 2 gives "a" and "b,c".
        std::size_t comma = i + 1 < count ? text.find(',') : std::string_view::npos;
        if (comma == std::string_view::npos) {
            fields[i] = text;
            break;
        }
        fields[i] = text.substr(0, comma);
        text = text.substr(comma + 1);
    }
    return fields;
}

std::int32_t ParseDecimal(std::string_view field)
{
    field = SkipBlanks(field);
    bool negative = false;
    if (!field.empty() && (field[0] == '-' || field[0] == '+')) {
        negative = field[0] == '-';
        field.remove_prefix(1);
    }
    std::uint32_t v = LeadingDigits(field);
    // "-5" and "4294967291" both come out as -5.
    return static_cast<std::int32_t>(negative ? 0u - v : v);
}

std::uint32_t ParseCount(std::string_view field)
{
    return LeadingDigits(SkipBlanks(field));
}

std::uint32_t ParseHex(std::string_view field)
{
    field = SkipBlanks(field);
    if (field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X'))
        field.remove_prefix(2);
    return LeadingHex(field);
}

std::uint32_t ParseHexSkipTwo(std::string_view field)
{
    // "0x0041" gives 0x41, but a bare "41" gives 0, where ParseHex would give 0x41.
    return field.size() > 2 ? LeadingHex(field.substr(2)) : 0;
}
