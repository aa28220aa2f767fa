#include "files/document_io.h"
#include "document_test_support.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace moriso {
namespace {

using testing::ReadSet;
using testing::Records;
using testing::ScratchFolder;

// A document whose store is not compact: stale lines, notes out of heading order,
// an empty note between, a caption the outline file must alter.
void Build(Document& doc) {
    doc.olTree.LoadFromBytes("a\r\n\tb\r\n\t\tc\r\nd\r\n");
    doc.olTree.Items(3).SetText("\tc");
    for (const char* line : {"stale", "b1", "b2", "a1", "old a", "\tc", "d1"})
        doc.NoteStore->Add(line);
    const std::pair<int, int> ranges[] = {{3, 1}, {1, 2}, {5, 1}, {6, 1}};
    for (int i = 0; i < 4; ++i) {
        NoteRange range;
        range.Start = static_cast<std::int16_t>(ranges[i].first);
        range.Count = static_cast<std::int16_t>(ranges[i].second);
        doc.olTree.Items(i + 1).SetData(range);
    }
}

TEST(DocumentBytes, AreWhatASaveWritesAndChangeNothing) {
    Document doc;
    Build(doc);
    const DocumentFiles bytes = DocumentBytes(doc);
    EXPECT_EQ(doc.NoteStore->Count(), 7) << "the store keeps its stale lines";
    EXPECT_EQ(doc.RangeOf(1).Start, 3);
    EXPECT_EQ(doc.RangeOf(2).Start, 1);

    ScratchFolder folder;
    const std::string base = folder.Path() + "/MEMO";
    WriteDocument(SystemFileSystem(), base, doc);
    const testing::SetBytes written = ReadSet(base);
    EXPECT_EQ(bytes.outline, written.outline);
    EXPECT_EQ(bytes.lines, written.lines);
    EXPECT_EQ(bytes.ranges, written.ranges);
    EXPECT_EQ(bytes.ranges, Records({{0, 1}, {1, 2}, {3, 1}, {4, 1}}));
    EXPECT_EQ(bytes.lines, "a1\r\nb1\r\nb2\r\n\tc\r\nd1\r\n");
    // The same bytes from the document as the save left it.
    const DocumentFiles again = DocumentBytes(doc);
    EXPECT_EQ(again.outline, bytes.outline);
    EXPECT_EQ(again.lines, bytes.lines);
    EXPECT_EQ(again.ranges, bytes.ranges);
}

TEST(DocumentBytes, RefuseARangePastTheStore) {
    Document pastTheStore;
    Build(pastTheStore);
    pastTheStore.RangeOf(4).Count = 5;
    EXPECT_THROW(DocumentBytes(pastTheStore), EListError);
}

} // namespace
} // namespace moriso
