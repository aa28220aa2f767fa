#pragma once
// A whole Document between memory and its set of three files, without any window.

#include "files/document_set.h"
#include "platform/file_system.h"
#include "document/document.h"

#include <functional>
#include <string>
#include <vector>

namespace moriso {

// Compacts the store of `doc` and writes the document as the set under `base`
// (WriteDocumentSet: all of it or nothing). A heading without a range raises
// EOutlineError "アウトラインインデックスが見つかりません" and more than 32767
// headings raise EWriteError "ストリーム書き込みエラー", both before any file is
// touched: such a set could be written but never read back.
// `underLock` and `committed` as for WriteDocumentSet.
void WriteDocument(IFileSystem& fs, const std::string& base, Document& doc,
                   const std::function<void()>& underLock = {},
                   const std::function<void()>& committed = {});

// The bytes of the three files WriteDocument would write for `doc`, without
// changing it: the store as compaction would leave it, and heading `pending`,
// when not 0, with `caption` and `lines` in place of its own.
struct DocumentFiles {
    std::string outline;
    std::string lines;
    std::string ranges;
};
DocumentFiles DocumentBytes(Document& doc, std::int32_t pending = 0,
                            const std::string& caption = {},
                            const std::vector<std::string>& lines = {});

// Reads the set under `base` into `doc`, whose outline must be empty: its
// headings, each with its range attached, and its note lines as the store.
// Says what it found of an interrupted save, and `report`, when given, what the
// readers left out. Fails as ReadDocumentSet does; after a failure `doc` may
// hold headings already read.
InterruptedSave ReadDocument(IFileSystem& fs, const std::string& base, Document& doc,
                             SetReadReport* report = nullptr);

} // namespace moriso
