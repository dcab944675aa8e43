// A compact text form of a presentation space for tests: one line per row, '.' for a
// null cell, '@' for a field attribute, other cells as their PC character; the fields
// (and cells with their own attributes) listed as "address:attribute" words.
#pragma once

#include "host/presentation_space.h"

#include <cstdio>
#include <string>
#include <vector>

namespace test {

inline std::string Dump(const CPresentationSpace& ps)
{
    std::string out;
    for (std::uint32_t a = 0; a < ps.m_nSize; ++a) {
        if (a && a % ps.m_nCols == 0)
            out += '\n';
        const std::uint8_t c = ps.m_pChars[a];
        out += ps.IsFieldAttribute(a) ? '@' : c == 0 ? '.' : (c < 0x20 || c > 0x7E) ? '?' : static_cast<char>(c);
    }
    return out;
}

// "fa" is the field attribute byte; "/h", "/c", "/s" add non-default highlight, colour and
// character set; "/g" marks a Graphic Escape cell.
inline std::string AttrWord(const CellAttr& attr, bool field)
{
    char buf[48];
    std::string w;
    if (field) {
        std::snprintf(buf, sizeof buf, "%02X", CPresentationSpace::AttrToFieldAttribute(attr));
        w += buf;
    }
    if (std::uint8_t h = CPresentationSpace::GetHighlight(attr); h && !(field && h == 0xF8)) {
        std::snprintf(buf, sizeof buf, "/h%02X", h);
        w += buf;
    }
    if (std::uint8_t c = CPresentationSpace::GetColor(attr)) {
        std::snprintf(buf, sizeof buf, "/c%02X", c);
        w += buf;
    }
    if (std::uint8_t s = CPresentationSpace::GetCharacterSet(attr)) {
        std::snprintf(buf, sizeof buf, "/s%02X", s);
        w += buf;
    }
    if (attr.nAttr & ATTR_GE)
        w += "/g";
    return w;
}

// Field attributes, and data cells whose own attribute differs from `plain`.
inline std::string Attrs(const CPresentationSpace& ps)
{
    std::string out;
    for (std::uint32_t a = 0; a < ps.m_nSize; ++a) {
        const CellAttr& attr = ps.m_pAttrs[a];
        const bool field = ps.IsFieldAttribute(a);
        std::string w = AttrWord(attr, field);
        if (w.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += std::to_string(a) + ':' + w;
    }
    return out;
}

// Fills a screen from its dump (rows without separators; '@' cells take the next field
// attribute byte from `fields`, in order). Every other cell gets the default attribute.
inline void Load(CPresentationSpace& ps, const std::string& text, const std::vector<std::uint8_t>& fields = {})
{
    std::size_t f = 0;
    std::uint32_t a = 0;
    for (char ch : text) {
        if (ch == '\n')
            continue;
        if (a >= ps.m_nSize)
            break;
        CellAttr attr = CPresentationSpace::DefaultAttr();
        ps.m_pChars[a] = ch == '.' ? 0 : static_cast<std::uint8_t>(ch);
        if (ch == '@') {
            ps.m_pChars[a] = 0;
            attr.nAttr |= ATTR_FIELD;
            CPresentationSpace::FieldAttributeToAttr(attr, f < fields.size() ? fields[f++] : 0);
        }
        ps.m_pAttrs[a++] = attr;
    }
    ps.UpdateFlags();
}

inline std::vector<std::uint8_t> Hex(const std::string& hex)
{
    std::vector<std::uint8_t> out;
    int nibbles = 0, value = 0;
    for (char ch : hex) {
        int v = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
        if (v < 0)
            continue;
        value = value * 16 + v;
        if (++nibbles == 2) {
            out.push_back(static_cast<std::uint8_t>(value));
            nibbles = value = 0;
        }
    }
    return out;
}

inline std::string ToHex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

} // namespace test
