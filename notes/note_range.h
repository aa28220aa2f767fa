#pragma once
// NoteRange: where one heading's note lies in NoteStore. The same four bytes,
// Start first, each field little-endian, are one record of the range file.

#include <cstdint>

namespace moriso {

struct NoteRange {
    std::int16_t Start = 0; // index in NoteStore of the note's first line
    std::int16_t Count = 0; // lines of the note; 0 for an empty note
};

} // namespace moriso
