#pragma once

#include <cstddef>

// UTF-8 as RFC 3629 has it: no overlong form, no surrogate, nothing above U+10FFFF.

// What Utf8Step gives for a byte that starts no valid character.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The character that starts at `p`, of the `n` bytes there (n > 0): the bytes it
// takes, with the character in `c`; 0 when they start a character cut short and
// `more` bytes may come. A byte that starts no valid character (a stray continuation
// byte, an overlong form, a surrogate, beyond U+10FFFF, a character cut short at the
// end) takes 1, with kNotUtf8 in `c`.
size_t Utf8Step(const unsigned char* p, size_t n, bool more, char32_t& c);
