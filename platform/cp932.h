#pragma once
// Conversion between code page 932 bytes (Microsoft's Shift-JIS, NEC and IBM
// extensions included) and UTF-8. Only the front end and the command-line tool
// call these: the program's core keeps note text in its bytes.

#include <functional>
#include <string>
#include <string_view>

namespace moriso::cp932 {

// UTF-8 from code page 932. A byte sequence that is not a character becomes
// U+FFFD, one per offending byte.
std::string ToUtf8(std::string_view sjis);

// Code page 932 from UTF-8. A character code page 932 cannot hold (and any
// malformed UTF-8 byte) becomes "?".
std::string FromUtf8(std::string_view utf8);

// Sees the input bytes of each character (or malformed byte) that became "?".
using Replaced = std::function<void(std::string_view utf8)>;

// FromUtf8, telling `replaced` about every substitution, in input order.
std::string FromUtf8(std::string_view utf8, const Replaced& replaced);

// Whether `bytes` are wholly valid text in iconv's encoding `encoding`.
bool IsValidIn(std::string_view bytes, const char* encoding);

// UTF-8 from `bytes` in iconv's encoding `encoding`; a sequence that is not a
// character there becomes U+FFFD, one per offending byte.
std::string ToUtf8From(std::string_view bytes, const char* encoding);

} // namespace moriso::cp932
