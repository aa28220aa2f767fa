#pragma once
// JSON text for moriso-doc's output.

#include <string>
#include <string_view>

namespace moriso::json {

// `text` as a JSON string literal, quotes included. Control characters, the quote
// and the backslash are escaped; every byte sequence that is not UTF-8 becomes
// U+FFFD, so the result is always valid UTF-8 JSON.
std::string Quote(std::string_view text);

// The bytes in lower-case hexadecimal, two digits each.
std::string Hex(std::string_view bytes);

} // namespace moriso::json
