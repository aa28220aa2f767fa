#pragma once
// What a document's three files were on disk when the window last read or wrote
// them. Before Save writes over the set it takes the stamps again: when they
// differ, another program (or another window) changed the set meanwhile.

#include "platform/file_system.h"
#include "platform/hash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace moriso {

// One member of the set: whether it exists, its size, its modification time in
// nanoseconds and a hash of its bytes (a change that keeps size and time, as a
// copy with its time kept does, still shows).
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t hash = 0;

    bool operator==(const FileStamp&) const = default;
};

// The .Trr, .Txt and .DAT files, in that order.
using SetStamps = std::array<FileStamp, 3>;

// The stamps of the set under `base` as it is now. A file that cannot be read
// counts as missing. Reads every byte of the set: as cheap as a load's reading.
SetStamps StampSet(IFileSystem& fs, const std::string& base);

} // namespace moriso
