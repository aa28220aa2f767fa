#pragma once
// Whole-file reading for the text readers.

#include <string>

namespace moriso {

// Reads the whole file at `path` into `out`. False when the file cannot be
// opened for reading or a read fails; `out` is then unspecified.
bool ReadWholeFile(const std::string& path, std::string& out);

} // namespace moriso
