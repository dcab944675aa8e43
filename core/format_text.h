// printf-style formatting of resource strings with the rules of the Windows wvsprintf:
// %c %d %i %u %x %X %s and %%, with flags "-", "#", "0", a width, a precision and the
// size prefixes h, l and ll. The arguments carry their kind, so a format that does not
// match them cannot read past them: a conversion without an argument of its kind prints
// nothing, and an unknown conversion is copied as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Text };

    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : m_kind(Kind::Signed), m_signed(v) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    FormatArg(T v) : m_kind(Kind::Unsigned), m_unsigned(v) {}
    FormatArg(const char* s) : m_kind(Kind::Text), m_text(s ? s : "(null)") {}
    FormatArg(std::string s) : m_kind(Kind::Text), m_text(std::move(s)) {}

    Kind kind() const { return m_kind; }
    std::int64_t AsSigned() const { return m_kind == Kind::Signed ? m_signed : static_cast<std::int64_t>(m_unsigned); }
    const std::string& text() const { return m_text; }

private:
    Kind m_kind;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    std::string m_text;
};

// The formatted text, cut to `maxChars` - 1 characters.
std::string FormatText(const std::string& format, const std::vector<FormatArg>& args,
                       std::size_t maxChars = 1024);
