#include "files/document_io.h"

#include "files/document_set.h"
#include "platform/errors.h"
#include "files/formats.h"
#include "files/outline_file.h"

#include <memory>
#include <vector>

namespace moriso {

void WriteDocument(IFileSystem& fs, const std::string& base, Document& doc) {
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

    WriteDocumentSet(fs, base, outline, *doc.NoteStore, ranges);
}

SetContents DocumentBytes(Document& doc) {
    const std::int32_t headings = doc.olTree.ItemCount();
    if (headings > MaxDocumentHeadings)
        throw EWriteError(msg::StreamWriteError);
    SetContents bytes;
    bytes.ranges.reserve(static_cast<std::size_t>(headings) * RangeRecordSize);
    const TStringList& store = *doc.NoteStore;
    LineFileWriter lines([&](const char* data, std::size_t size) { bytes.lines.append(data, size); });
    int placed = 0;
    bytes.outline = OutlineFileBytes(doc.olTree, [&](const TOutlineNode& heading) {
        const NoteRange* range = heading.Data();
        if (!range)
            throw EOutlineError(msg::OutlineIndexNotFound);
        if (range->Count > 0 &&
            (range->Start < 0 || range->Start + range->Count > store.Count()))
            throw EListError(msg::ListIndex);
        const auto record = EncodeRange(NoteRange{static_cast<std::int16_t>(placed), range->Count});
        bytes.ranges.append(reinterpret_cast<const char*>(record.data()), record.size());
        for (int j = 0; j < range->Count; ++j)
            lines.Add(store.Strings(range->Start + j));
        if (range->Count > 0)
            placed += range->Count;
        if (placed > TStringList::MaxCount)
            throw EListError(msg::ListIndex);
    });
    lines.Finish();
    return bytes;
}

InterruptedSave ReadDocument(IFileSystem& fs, const std::string& base, Document& doc,
                             SetReadReport* report) {
    auto store = std::make_unique<TStringList>();
    std::vector<NoteRange> read;
    const InterruptedSave completed = ReadDocumentSet(fs, base, doc.olTree, *store, read, report);
    // ReadDocumentSet gives one range for each heading, in heading order.
    auto range = read.cbegin();
    doc.olTree.ForEachItem(
        [&](TOutlineNode& heading) { heading.SetData(std::make_unique<NoteRange>(*range++)); });
    doc.NoteStore = std::move(store);
    return completed;
}

} // namespace moriso
