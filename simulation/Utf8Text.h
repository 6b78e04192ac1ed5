#pragma once
// Texts from outside the program (file names, command-line values, a list's
// header) are bytes: mostly UTF-8, but nothing makes them so. Whatever
// writes them into JSON or HTML passes the well-formed characters as they
// are and marks the bytes that belong to none.

#include <cstddef>
#include <string_view>

namespace quorvan {

// The length of the well-formed UTF-8 sequence that begins `text` (1 for an
// ASCII byte), or 0 when there is none: an empty text, a lone continuation
// byte, an overlong form, an encoded surrogate (U+D800..U+DFFF), a code point
// above U+10FFFF or a sequence cut short.
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace quorvan
