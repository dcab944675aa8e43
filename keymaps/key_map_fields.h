// Field parsing of keyboard-map record values. Every parser is bounded by the text it is
// given: a missing field, a short record or stray characters read as 0, never past the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The value from just after its first '=' (the whole value when there is none).
std::string_view AfterFirstEquals(std::string_view value);

// Splits `text` at commas into at most `count` fields; the last field runs to the end of the
// text, commas included. Fields that the text lacks are returned empty.
std::vector<std::string_view> SplitFields(std::string_view text, std::size_t count);

// Leading decimal number with an optional sign, computed modulo 2^32 so that a negative
// number written as unsigned ("%u") reads back as the same negative number. No digits: 0.
std::int32_t ParseDecimal(std::string_view field);

// Leading decimal digits without a sign, for counts; no digits (or a sign) gives 0.
std::uint32_t ParseCount(std::string_view field);

// Leading hexadecimal digits, after an optional "0x" / "0X"; saturates at 0xFFFFFFFF.
std::uint32_t ParseHex(std::string_view field);

// Hexadecimal digits after the first two characters of the field, which are skipped
// whatever they are; a field of two characters or fewer reads as 0.
std::uint32_t ParseHexSkipTwo(std::string_view field);
