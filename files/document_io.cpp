/*
 * Moves a whole document between memory and its outline, line and range files. Saving compacts the
 * note store, then gathers the outline text and the ranges in one walk, so both have the same
 * heading order, and hands them to WriteDocumentSet. DocumentBytes builds the same three contents
 * in memory, renumbering ranges as it goes instead of compacting. Reading reverses this, pairing
 * ranges with headings purely by position.
 */
#include "files/document_io.h"

#include "files/document_set.h"
#include "platform/errors.h"
#include "files/formats.h"
#include "files/outline_file.h"

#include <memory>
#include <vector>

namespace moriso {

void WriteDocument(IFileSystem& fs, const std::string& base, Document& doc,
                   const std::function<void()>& underLock,
                   const std::function<void()>& committed) {
    // Must come before the ranges are copied below, as they have to index the store in the form it
    // is written.
    doc.CompactStore();

    const std::int32_t headings = doc.olTree.ItemCount();
    if (headings > MaxDocumentHeadings)
        throw EWriteError(msg::StreamWriteError);
    // One pass over the headings gives the outline file and the range records.
    std::vector<NoteRange> ranges;
    ranges.reserve(static_cast<std::size_t>(headings));
    const std::string outline = OutlineFileBytes(doc.olTree, [&](const TOutlineNode& heading) {
        const NoteRange* range = heading.Data();
        if (!range)
            throw EOutlineError(msg::OutlineIndexNotFound);
        ranges.push_back(*range);
    });

    WriteDocumentSet(fs, base, outline, *doc.NoteStore, ranges, underLock, committed);
}

DocumentFiles DocumentBytes(Document& doc, std::int32_t pending, const std::string& caption,
                            const std::vector<std::string>& lines) {
    // Items counts from 1, so 0 is free to mean no replacement; the null pointer then matches no
    // heading.
    const TOutlineNode* replaced = pending > 0 ? &doc.olTree.Items(pending) : nullptr;
    DocumentFiles files;
    LineFileWriter writer(
        [&files](const char* data, std::size_t size) { files.lines.append(data, size); });
    int start = 0;
    files.outline = OutlineFileBytes(
        doc.olTree,
        [&](const TOutlineNode& heading) {
            NoteRange range{static_cast<std::int16_t>(start), 0};
            if (&heading == replaced) {
                range.Count = static_cast<std::int16_t>(lines.size());
                for (const std::string& line : lines)
                    writer.Add(line);
            } else if (const NoteRange* own = heading.Data()) {
                range.Count = own->Count;
                for (int j = 0; j < own->Count; ++j)
                    writer.Add(doc.NoteStore->Strings(own->Start + j));
            }
            // Start is the running total of lines written: headings with 2, 0 and 3 lines get
            // (0,2), (2,0) and (2,3).
            start += range.Count;
            AppendRange(files.ranges, range);
        },
        replaced, caption);
    writer.Finish();
    return files;
}

InterruptedSave ReadDocument(IFileSystem& fs, const std::string& base, Document& doc,
                             SetReadReport* report) {
    auto store = std::make_unique<TStringList>();
    std::vector<NoteRange> read;
    const InterruptedSave completed = ReadDocumentSet(fs, base, doc.olTree, *store, read, report);
    // ReadDocumentSet gives one range for each heading, in heading order.
    auto range = read.cbegin();
    doc.olTree.ForEachItem(
        [&](TOutlineNode& heading) { heading.SetData(*range++); });
    // Handed over last, so a read that throws leaves the previous NoteStore in place.
    doc.NoteStore = std::move(store);
    return completed;
}

} // namespace moriso
