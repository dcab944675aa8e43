/*
 * Walks the format once, copying plain characters and turning each conversion into text. ParseSpec
 * splits a conversion into its parts, FormatText picks the argument, and Convert checks the
 * argument's kind and builds a new format for Printf. The format given to snprintf is thus always
 * made here, with a size prefix that fits the C type of the value passed.
 */
#include "core/format_text.h"

#include <cstdio>
#include <cstring>

namespace {

struct Spec {
    std::string flags;
    std::string width;
    std::string precision; // with its "."
    bool wide = false;     // ll: 64 bits, else 32 bits as wvsprintf reads an int
    char type = 0;
};

// Parses the conversion after '%' at `pos`; returns the index after it, or npos when the
// text ends inside it.
size_t ParseSpec(const std::string& f, size_t pos, Spec& spec)
{
    while (pos < f.size() && std::strchr("-#0", f[pos]))
        spec.flags += f[pos++];
    while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9')
        spec.width += f[pos++];
    if (pos < f.size() && f[pos] == '.') {
        spec.precision += f[pos++];
        while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9')
            spec.precision += f[pos++];
    }
    // compare accepts a position equal to the length, so this needs no bounds test of its own.
    if (f.compare(pos, 2, "ll") == 0) {
        spec.wide = true;
        pos += 2;
    } else if (pos < f.size() && (f[pos] == 'l' || f[pos] == 'h')) {
        // A single "l" or "h" is skipped without effect; the value is printed as 32 bits.
        ++pos;
    }
    if (pos >= f.size())
        return std::string::npos;
    spec.type = f[pos];
    return pos + 1;
}

std::string Printf(const std::string& fmt, auto value)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, fmt.c_str(), value);
    // snprintf returns the length the full text would have, so a longer result is cut to the 511
    // characters that are in the buffer.
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

std::string Convert(const Spec& s, const FormatArg* arg)
{
    // Limits the width to three digits and the precision to its dot and three digits: "%12345d" is
    // formatted as "%123d".
    const std::string head = "%" + s.flags + s.width.substr(0, 3) + s.precision.substr(0, 4);
    const bool numeric = arg && arg->kind() != FormatArg::Kind::Text;
    switch (s.type) {
    case 'd':
    case 'i':
        if (!numeric)
            return "";
        // Narrowing keeps the low 32 bits: 4294967295 prints as -1 here, and -1 prints as
        // 4294967295 under "%u".
        return s.wide ? Printf(head + "lld", static_cast<long long>(arg->AsSigned()))
                      : Printf(head + "d", static_cast<int>(static_cast<std::int32_t>(arg->AsSigned())));
    case 'u':
    case 'x':
    case 'X':
        if (!numeric)
            return "";
        return s.wide ? Printf(head + "ll" + s.type, static_cast<unsigned long long>(arg->AsSigned()))
                      : Printf(head + s.type, static_cast<unsigned>(static_cast<std::uint32_t>(arg->AsSigned())));
    case 'c':
    case 'C':
        // The value is reduced to one byte, and the precision is left out.
        return numeric ? Printf("%" + s.flags + s.width.substr(0, 3) + "c", static_cast<int>(static_cast<unsigned char>(arg->AsSigned()))) : "";
    case 's':
    case 'S':
        return arg && !numeric ? Printf(head + "s", arg->text().c_str()) : "";
    default:
        // Only the letter is output: "%5q" gives "q".
        return std::string(1, s.type);
    }
}

} // namespace

std::string FormatText(const std::string& format, const std::vector<FormatArg>& args,
                       std::size_t maxChars)
{
    std::string out;
    size_t next = 0;
    for (size_t pos = 0; pos < format.size();) {
        if (format[pos] != '%') {
            out += format[pos++];
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            out += '%';
            pos += 2;
            continue;
        }
        Spec spec;
        size_t end = ParseSpec(format, pos + 1, spec);
        // The format ended inside a conversion, and the text so far is the result: "50%" gives
        // "50".
        if (end == std::string::npos)
            break;
        const bool takesArg = std::strchr("diuxXcCsS", spec.type) != nullptr;
        const FormatArg* arg = takesArg && next < args.size() ? &args[next] : nullptr;
        // The argument is used up even when its kind does not fit, so later conversions keep their
        // places: "%d %s" with the texts "a" and "b" gives " b".
        if (takesArg)
            ++next;
        out += Convert(spec, arg);
        pos = end;
    }
    // A `maxChars` of 0 means no limit; 1 gives an empty text and 1024 leaves at most 1023
    // characters.
    if (maxChars > 0 && out.size() > maxChars - 1)
        out.resize(maxChars - 1);
    return out;
}
