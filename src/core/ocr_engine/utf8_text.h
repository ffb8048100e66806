#pragma once

#include <string>
#include <string_view>

// UTF-8 helpers for the affix text rules: texts are compared, trimmed and
// matched by Unicode code point, never by byte.
namespace tessera {

// Decodes UTF-8; every byte that is not part of a well-formed sequence becomes
// U+FFFD. `had_invalid`, when given, reports whether that happened.
std::u32string utf8_to_u32(std::string_view text, bool* had_invalid = nullptr);
std::string u32_to_utf8(std::u32string_view text);

// White space as Python's str.isspace() sees it (U+3000, tabs, CR included).
bool is_unicode_space(char32_t c);
// Unicode decimal digits (category Nd), full-width digits included.
bool is_unicode_decimal_digit(char32_t c);

std::u32string strip_u32(std::u32string_view text);
std::string strip_utf8(std::string_view text);

}  // namespace tessera
