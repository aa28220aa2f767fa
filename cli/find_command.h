#pragma once
// moriso-doc find: every match of a literal pattern in a document set, with the
// window's own matching (document/find.h), for scripts and for grep users.

#include <iosfwd>
#include <string>

namespace moriso {
class IFileSystem;
}

namespace moriso::doc {

struct FindCall {
    std::string pattern; // UTF-8, as typed; converted to code page 932 as typed text is
    std::string base;
    bool kana = false;
    bool json = false;
};

inline constexpr int FindMatched = 0;
inline constexpr int FindNothing = 1;
inline constexpr int FindError = 2;

// Writes one line for each note line or caption that matches:
//   HEADING:PATH:LINE:TEXT
// the heading's number, the captions from the top level down to it joined by
// " > ", the line's number in the note (1 for the first; 0 for a match in the
// caption alone) and the line, in UTF-8. With `json`, one array of objects
// {"heading", "path": [...], "line", "text", "matches": [{"column", "length",
// "text"}]} (columns and lengths in characters of the text, from 0). Returns
// FindMatched, FindNothing, or FindError when the set cannot be read from `fs`
// (the message goes to `err`).
int RunFind(const FindCall& call, IFileSystem& fs, std::ostream& out, std::ostream& err);

} // namespace moriso::doc
