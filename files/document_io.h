#pragma once
// A whole Document between memory and its set of three files, without any window.

#include "files/document_set.h"
#include "platform/file_system.h"
#include "document/document.h"

#include <string>

namespace moriso {

// Compacts the store of `doc` and writes the document as the set under `base`
// (WriteDocumentSet: all of it or nothing). A heading without a range raises
// EOutlineError "アウトラインインデックスが見つかりません" and more than 32767
// headings raise EWriteError "ストリーム書き込みエラー", both before any file is
// touched: such a set could be written but never read back.
void WriteDocument(IFileSystem& fs, const std::string& base, Document& doc);

// The three files' bytes as WriteDocument would write them for `doc` now, without
// changing anything: the store is compacted only in the bytes, the document keeps
// its layout. The same checks as WriteDocument raise the same errors.
struct SetContents {
    std::string outline;
    std::string lines;
    std::string ranges;
};
SetContents DocumentBytes(Document& doc);

// Reads the set under `base` into `doc`, whose outline must be empty: its
// headings, each with its range attached, and its note lines as the store.
// Says what it found of an interrupted save, and `report`, when given, what the
// readers left out. Fails as ReadDocumentSet does; after a failure `doc` may
// hold headings already read.
InterruptedSave ReadDocument(IFileSystem& fs, const std::string& base, Document& doc,
                             SetReadReport* report = nullptr);

} // namespace moriso
