#pragma once
// A document set read and written as the program reads and writes it, by the
// document's own reader and writer without a window: what moriso-doc exports is
// the document a load gives, and what it imports is saved as the window saves
// (the atomic save: the old set stays whole if anything fails).

#include "cli/doc_headings.h"
#include "platform/file_system.h"

#include <string>

namespace moriso::doc {

// Each reads or writes through the file system `fs`.

// The document under `base`. Raises the program's error when it cannot be read.
DocOutline ReadDocumentSet(IFileSystem& fs, const std::string& base);

// Saves `outline` as the set under `base`. Its headings must already be within
// the format's limits (ImportHeadings checks them): levels that step down by at
// most one, captions and lines of at most 255 bytes, at most 32767 headings and
// 16368 lines. Raises the program's error when the save fails.
void WriteDocumentSet(IFileSystem& fs, const DocOutline& outline, const std::string& base);

// The name of a file of the set under `base` that exists (in any letter case of
// the extensions), or empty when none does.
std::string ExistingSetFile(IFileSystem& fs, const std::string& base);

} // namespace moriso::doc
