#pragma once
// NoteRange: where one heading's note lies in NoteStore. Each heading's data slot
// owns one (document/outline.h), so the type lives with the outline; the note
// store's operations on ranges are the document's (document/document.h), and the
// range file's record of it is the file format's (files/formats.h).

#include <cstdint>

namespace moriso {

struct NoteRange {
    std::int16_t Start = 0; // index in NoteStore of the note's first line
    std::int16_t Count = 0; // lines of the note; 0 for an empty note
};

} // namespace moriso
