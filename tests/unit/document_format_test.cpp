// The three formats in memory: the outline file's reader (block rules, levels,
// line ends, cuts, Ctrl+Z) and writer, the line file's writer and its buffering,
// and the range records.

#include "files/formats.h"
#include "platform/errors.h"
#include "document/outline.h"
#include "files/outline_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace moriso;

namespace {

// "caption@level" for every heading in heading order.
std::vector<std::string> Headings(TOutline& outline) {
    // Items counts from 1 to ItemCount inclusive, so a loop from 0 would miss the last heading. A
    // caption may itself be empty and then shows as "@1".
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= outline.ItemCount(); ++i)
        out.push_back(outline.Items(i).Text() + "@" + std::to_string(outline.Items(i).Level()));
    return out;
}

// Each call loads into a new outline, so no earlier load can affect the result. Only the library's
// Exception is caught; another exception type would escape and fail the test.
std::string LoadError(std::string_view bytes) {
    TOutline outline;
    try {
        outline.LoadFromBytes(bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    // An empty string means the load succeeded, so a comparison with a message fails when bytes
    // that should be refused are accepted.
    return "";
}

// The expected headings are in the form Headings gives, "caption@level", with levels counted from
// 1.
struct OutlineReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> headings;
};

TEST(OutlineFileReader, ReadsLevelsLineEndsAndCaptions) {
    // A line's TABs give its depth and the rest is its caption, so a single space is a caption of
    // its own while "\t\r\n" is an empty one. The first line may have no TAB or one and is at
    // level 1 either way; later lines are measured against it.
    const std::vector<OutlineReadCase> cases = {
        {"worked example", "A\r\n\tB\r\n \r\n", {"A@1", "B@2", " @1"}},
        {"first line with one TAB is top level", "\tA\r\n\tB\r\n", {"A@1", "B@1"}},
        {"climb several levels",
         "A\r\n\tB\r\n\t\tC\r\nD\r\n\tE\r\n",
         {"A@1", "B@2", "C@3", "D@1", "E@2"}},
        {"lone LF is part of the caption", "A\nB\r\nC\r\n", {"A\nB@1", "C@1"}},
        {"lone CR ends a line", "A\rB\r", {"A@1", "B@1"}},
        {"last line without line end", "A\r\n\tB", {"A@1", "B@2"}},
        {"empty line is an empty top-level caption", "\r\n\t\r\n", {"@1", "@2"}},
        {"Ctrl+Z ends caption and file", "A\r\n\tB\x1A\tC\r\nD\r\n", {"A@1", "B@2"}},
        {"Ctrl+Z at a line start adds nothing", "A\r\n\x1A\tB\r\n", {"A@1"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        TOutline outline;
        outline.LoadFromBytes(c.bytes);
        EXPECT_EQ(Headings(outline), c.headings) << c.name;
    }
}

// A line may go only one level deeper than the line before it. "A" followed by two TABs would go
// from level 1 to level 3, and a first line with two TABs has no parent to hang from.
TEST(OutlineFileReader, RefusesLevelJumpsAndClimbsPastTheRoot) {
    EXPECT_EQ(LoadError("\t\tA\r\n"), msg::FileReadError);
    EXPECT_EQ(LoadError("A\r\n\t\tB\r\n"), msg::FileReadError);
    // Starting at level 1, a line at level 0 climbs two steps from a top-level heading.
    EXPECT_EQ(LoadError("\tA\r\nB\r\n"), msg::FileReadError);
}

TEST(OutlineFileReader, KeepsTheFirst255BytesWithoutSplittingACharacter) {
    TOutline outline;
    // The TAB is not counted in the 255 bytes: 301 bytes stand before the line end, and 255 of the
    // 300 x's are kept.
    outline.LoadFromBytes("\t" + std::string(300, 'x') + "\r\n");
    ASSERT_EQ(outline.ItemCount(), 1);
    EXPECT_EQ(outline.Items(1).Text(), std::string(255, 'x'));

    // A double-byte character across the 255th byte is left out whole.
    const std::string so = "\x83\x5C";
    // The character takes bytes 255 and 256, so the caption stops at 254. The dropped "tail" must
    // still be skipped up to its line end, or B would not come out as a heading of its own.
    outline.LoadFromBytes(std::string(254, 'a') + so + "tail\r\nB\r\n");
    EXPECT_EQ(Headings(outline), (std::vector<std::string>{std::string(254, 'a') + "@1", "B@1"}));
}

TEST(OutlineFileReader, BlockRulesDecideWhatIsTooLong) {
    // LF-only line ends: one heading while the file is shorter than a block.
    std::string lfOnly;
    while (lfOnly.size() < 4095)
        lfOnly += "line\n";
    // 819 times the 5 bytes of "line\n" is exactly 4095, so this cuts nothing now; it holds the
    // length if the repeated text is changed.
    lfOnly.resize(4095);
    TOutline outline;
    outline.LoadFromBytes(lfOnly);
    ASSERT_EQ(outline.ItemCount(), 1);
    EXPECT_EQ(outline.Items(1).Text(), lfOnly.substr(0, 255));
    // One more byte makes 4096, a full block without a CR, and the same text is refused.
    EXPECT_EQ(LoadError(lfOnly + "\n"), msg::LineTooLong);

    // A CR counts only from a full block's second byte to its second-to-last.
    EXPECT_EQ(LoadError("\r" + std::string(5000, 'a')), msg::LineTooLong);
    // This CR is at offset 4095, the block's last byte, and does not count. In the next case it is
    // at 4094 with its LF filling the block, and the line is accepted.
    EXPECT_EQ(LoadError(std::string(4095, 'a') + "\r" + std::string(100, 'b')), msg::LineTooLong);
    outline.LoadFromBytes(std::string(4094, 'a') + "\r\n" + std::string(100, 'b'));
    EXPECT_EQ(Headings(outline), (std::vector<std::string>{std::string(255, 'a') + "@1",
                                                           std::string(100, 'b') + "@1"}));
}

TEST(OutlineFileReader, LinesAcrossBlockBoundariesReadAsIfWhole) {
    // Lines of many lengths, so that CR, LF and captions fall on every side of
    // the 4096-byte boundaries.
    std::string bytes;
    std::vector<std::string> expected;
    int level = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string caption(static_cast<std::size_t>((i * 37) % 300), 'a' + (i % 26));
        bytes += std::string(static_cast<std::size_t>(level), '\t') + caption + "\r\n";
        expected.push_back(caption.substr(0, 255) + "@" + std::to_string(level + 1));
        // The level rises by one after an odd i and returns to 0 after every seventh line, giving
        // 0,0,1,1,2,2,3 and then 0,1,1,2,2,3,3. It must never rise by more than one, or the reader
        // would refuse the file.
        level = (i % 7 == 6) ? 0 : level + (i % 2);
    }
    // Captions average about 150 bytes, so the text is near 300,000 bytes; the check keeps the
    // test from shrinking to a few boundaries unnoticed.
    ASSERT_GT(bytes.size(), 20 * 4096u);
    TOutline outline;
    outline.LoadFromBytes(bytes);
    EXPECT_EQ(Headings(outline), expected);
}

TEST(OutlineFileReader, AFailureLeavesTheOutlineAsItWas) {
    TOutline outline;
    outline.LoadFromBytes("A\r\n\tB\r\n");
    // The failure comes after C has already been read, so a loader that filled the outline as it
    // went would have lost A and B.
    EXPECT_THROW(outline.LoadFromBytes("C\r\n\t\t\tD\r\n"), EStreamError);
    EXPECT_THROW(outline.LoadFromBytes(std::string(5000, 'x')), EStreamError);
    EXPECT_EQ(Headings(outline), (std::vector<std::string>{"A@1", "B@2"}));
}

TEST(OutlineFileReader, SelectsHeadingOneWithEverythingCollapsed) {
    TOutline outline;
    outline.LoadFromBytes("A\r\n\tB\r\n\t\tC\r\nD\r\n\tE\r\n");
    EXPECT_EQ(outline.SelectedItem(), 1);
    // Only A and D show, since a collapsed heading hides what is below it.
    EXPECT_EQ(outline.RowCount(), 2);
    for (std::int32_t i = 1; i <= outline.ItemCount(); ++i)
        EXPECT_FALSE(outline.Items(i).Expanded()) << i;
}

TEST(OutlineFileReader, TakesAnOutlineAsDeepAsABlockAllows) {
    // A file deepens by one level per line, and a line must fit in a block with
    // its CR LF: 4000 levels is near the deepest outline a file can hold.
    constexpr int Depth = 4000;
    std::string bytes;
    for (int level = 0; level < Depth; ++level)
        bytes += std::string(static_cast<std::size_t>(level), '\t') + "d\r\n";
    // Code that calls itself once per level would nest 4000 deep here, in loading as in saving.
    TOutline outline;
    outline.LoadFromBytes(bytes);
    ASSERT_EQ(outline.ItemCount(), Depth);
    EXPECT_EQ(outline.Items(Depth).Level(), Depth);
    EXPECT_EQ(outline.RowCount(), 1);
    EXPECT_EQ(outline.SaveToBytes(), bytes);
}

TEST(OutlineFileWriter, WritesTabsCaptionAndCrLfInHeadingOrder) {
    TOutline outline;
    outline.LoadFromBytes("A\r\n\tB\r\n\t\tC\r\n\tD\r\n \r\n");
    EXPECT_EQ(outline.SaveToBytes(), "A\r\n\tB\r\n\t\tC\r\n\tD\r\n \r\n");
    TOutline empty;
    EXPECT_EQ(empty.SaveToBytes(), "");
}

// In the table "a\x1A" is a literal by itself because a hex escape takes in every hex digit that
// follows, and b is one.
TEST(OutlineFileWriter, NeverWritesACaptionTheReaderWouldTakeOtherwise) {
    // Leading TABs, CR and Ctrl+Z would change the heading's level, split it in
    // two or end the file.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\tX", "X"},
        {"\t\t", ""},
        {"a\rb", "ab"},
        {"a\x1A"
         "b",
         "ab"},
        {"\r\tX", "X"},
        {"X\tY\t", "X\tY\t"},
        {"a\nb", "a\nb"},
        {" \tX", " \tX"},
    };
    // "\r\tX" needs the CR gone before the leading TABs are judged, or the TAB would be left in
    // front. A TAB after other text and a lone LF stay, as the reader takes both as caption.
    for (const auto& [caption, written] : cases)
        EXPECT_EQ(OutlineFileCaption(caption), written) << caption;

    TOutline outline;
    outline.LoadFromBytes("A\r\n\tB\r\nC\r\n");
    outline.Items(2).SetText("\t\tB");
    outline.Items(3).SetText("\tC\r");
    const std::string bytes = outline.SaveToBytes();
    EXPECT_EQ(bytes, "A\r\n\tB\r\nC\r\n");
    // Written as they stand, B would have three TABs and be refused as a level jump, and C would
    // become a child of B.
    TOutline back;
    back.LoadFromBytes(bytes);
    EXPECT_EQ(Headings(back), (std::vector<std::string>{"A@1", "B@2", "C@1"}));
}

TEST(LineFileWriter, WritesEachLineWithCrLf) {
    TStringList lines;
    EXPECT_EQ(LineFileBytes(lines), "");
    lines.Add("A");
    lines.Add("");
    lines.Add("a1");
    EXPECT_EQ(LineFileBytes(lines), "A\r\n\r\na1\r\n");
}

TEST(LineFileWriter, HandsOverFullBlocksAndWritesEveryLine) {
    for (const std::size_t length : {0u, 1u, 100u, 254u, 255u}) {
        std::vector<std::size_t> blocks;
        std::string written;
        LineFileWriter writer([&](const char* data, std::size_t size) {
            blocks.push_back(size);
            written.append(data, size);
        });
        std::string expected;
        for (int i = 0; i < 5000; ++i) {
            const std::string line(length, static_cast<char>('a' + i % 26));
            writer.Add(line);
            expected += line + "\r\n";
        }
        // Finish hands over what is still buffered; without it the last lines would be missing
        // from the output.
        writer.Finish();
        EXPECT_EQ(written, expected) << length;
        ASSERT_FALSE(blocks.empty());
        // The last block holds whatever remained and may be short, so it is left out. Writing i +
        // 1 on the left avoids size() - 1, which wraps around on an empty list.
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
            EXPECT_GE(blocks[i], LineFileWriter::FlushAt) << length;
            EXPECT_LE(blocks[i], LineFileWriter::BufferBytes) << length;
        }
    }
}

TEST(RangeRecord, IsStartThenCountLittleEndian) {
    const auto bytes = EncodeRange({0x0102, 0x0304});
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()),
              (std::vector<unsigned char>{0x02, 0x01, 0x04, 0x03}));
    // FF FF is -1 and 00 80 is 0x8000, or -32768: both fields are signed and must come back byte
    // for byte.
    const unsigned char negative[] = {0xFF, 0xFF, 0x00, 0x80};
    const NoteRange r = DecodeRange(negative);
    EXPECT_EQ(r.Start, -1);
    EXPECT_EQ(r.Count, -32768);
    const auto back = EncodeRange(r);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), negative));
}

TEST(RangeRecord, FitsTheLinesOnlyWhenNotNegativeAndInside) {
    struct Case {
        std::int16_t start, count;
        int lines;
        bool fits;
    };
    // A range fits when start plus count does not pass the number of lines, but a count of 0 fits
    // at any start that is not negative, as 9 of 3 shows. The sum needs more than 16 bits: 32767 +
    // 1 would wrap to -32768 and seem to fit.
    const Case cases[] = {
        {0, 0, 0, true},      {9, 0, 3, true},
        {2, 1, 3, true},      {0, 3, 3, true},
        {2, 2, 3, false},     {3, 1, 3, false},
        {-1, 0, 3, false},    {0, -1, 3, false},
        {32767, 1, 3, false}, {32767, 32767, 16368, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeFitsLines({c.start, c.count}, c.lines), c.fits)
            << c.start << "," << c.count << " of " << c.lines;
}

} // namespace
