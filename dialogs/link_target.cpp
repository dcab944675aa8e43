/*
 * Decides whether a link may be opened and rebuilds mail links from the parts that are kept. The
 * whole text is checked for blanks and control characters first; then the scheme, compared without
 * case, selects the web or the mail check.
 */
#include "dialogs/link_target.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace {

bool HasPrefix(const std::string& s, const char* prefix)
{
    return ::strncasecmp(s.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

bool Printable(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the test
        // without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7F;
    });
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + 1)
        parts.push_back(s.substr(from, at - from));
    parts.push_back(s.substr(from));
    return parts;
}

std::optional<std::string> WebTarget(const std::string& target, std::size_t schemeEnd)
{
    if (target.compare(schemeEnd, 2, "//") != 0)
        return std::nullopt;
    const std::size_t hostStart = schemeEnd + 2;
    const std::size_t hostEnd = target.find_first_of("/?#", hostStart);
    if (hostEnd == hostStart || hostStart >= target.size())
        return std::nullopt;
    return target;
}

std::optional<std::string> MailTarget(const std::string& target)
{
    const std::size_t start = 7; // "mailto:"
    const std::size_t query = target.find('?', start);
    // Without a "?" the length is still huge after the subtraction, so substr runs to the end of
    // the text.
    const std::string address = target.substr(start, query - start);
    if (address.empty() || address.find('@') == std::string::npos)
        return std::nullopt;
    std::string kept;
    // The first kept field gets "?" and later ones "&": "mailto:a@b?cc=c@d&subject=Hi" becomes
    // "mailto:a@b?subject=Hi".
    if (query != std::string::npos)
        for (const std::string& field : Split(target.substr(query + 1), '&'))
            if (HasPrefix(field, "subject=") || HasPrefix(field, "body="))
                kept += (kept.empty() ? "?" : "&") + field;
    return "mailto:" + address + kept;
}

} // namespace

std::optional<std::string> SafeLinkTarget(const std::string& target)
{
    if (target.empty() || !Printable(target))
        return std::nullopt;
    if (HasPrefix(target, "https:"))
        return WebTarget(target, 6);
    if (HasPrefix(target, "http:"))
        return WebTarget(target, 5);
    if (HasPrefix(target, "mailto:"))
        return MailTarget(target);
    return std::nullopt;
}
