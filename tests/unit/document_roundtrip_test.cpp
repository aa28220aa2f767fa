// Random documents with Japanese text, nested, saved, loaded and saved again:
// the document comes back as it was and the second save writes the same bytes.

#include "document_test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace moriso;
using namespace moriso::testing;

namespace {

// One character: ASCII (TAB and space included) or a double-byte character of
// code page 932, lead bytes from both ranges and trail bytes across 0x40-0xFC.
std::string RandomChar(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 9);
    const int k = kind(rng);
    if (k < 3) {
        static const std::string ascii = "\t abcXYZ019\\\"{}";
        return std::string(
            1, ascii[std::uniform_int_distribution<std::size_t>(0, ascii.size() - 1)(rng)]);
    }
    int lead = std::uniform_int_distribution<int>(0x81, 0x9F + (0xFC - 0xE0 + 1))(rng);
    if (lead > 0x9F)
        lead = lead - 0xA0 + 0xE0;
    int trail = std::uniform_int_distribution<int>(0x40, 0xFB)(rng);
    if (trail >= 0x7F)
        ++trail;
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

std::string RandomLine(std::mt19937& rng) {
    const int chars = std::uniform_int_distribution<int>(0, 12)(rng);
    std::string line;
    for (int i = 0; i < chars; ++i)
        line += RandomChar(rng);
    // Now and then a line of the longest length, ending on a double-byte character.
    if (std::uniform_int_distribution<int>(0, 20)(rng) == 0)
        line = std::string(253, 'x') + "\x88\x9F";
    return line;
}

HeadingList RandomDocument(std::mt19937& rng) {
    HeadingList doc;
    const int headings = std::uniform_int_distribution<int>(1, 60)(rng);
    int level = 1;
    for (int i = 0; i < headings; ++i) {
        if (i > 0)
            level = std::uniform_int_distribution<int>(1, level + 1)(rng);
        Heading h{level, " ", {}};
        const int lines = std::uniform_int_distribution<int>(0, 5)(rng);
        for (int j = 0; j < lines; ++j)
            h.note.push_back(RandomLine(rng));
        if (!h.note.empty())
            h.caption = h.note[0];
        doc.push_back(h);
    }
    return doc;
}

TEST(DocumentRoundTrip, RandomDocumentsComeBackAndSaveToTheSameBytes) {
    ScratchFolder folder;
    const std::string base = folder / (MemoFolder + DocumentsFolder);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const HeadingList doc = RandomDocument(rng);

        MemoryApp writer;
        Install(writer, doc);
        writer.Run([&] { writer.main.SaveDocument(base); });
        ASSERT_TRUE(writer.failures.shown.empty()) << seed;
        const SetBytes first = ReadSet(base);

        MemoryApp reader;
        reader.Run([&] { reader.main.LoadDocument(base); });
        ASSERT_TRUE(reader.failures.shown.empty()) << seed << ": " << reader.failures.shown[0];
        EXPECT_EQ(Snapshot(reader), doc) << seed;

        reader.Run([&] { reader.main.SaveDocument(base); });
        ASSERT_TRUE(reader.failures.shown.empty()) << seed;
        EXPECT_EQ(ReadSet(base), first) << seed;
    }
}

TEST(DocumentRoundTrip, EveryByteThatEntersANoteReadsBackAsCommitted) {
    // Every byte but the line breaks, typed into the editor (as a front end
    // that does not filter would hand them over) and pasted from a clipboard
    // filled by another program: what the core stores is what a load gives back.
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += static_cast<char>(b);
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    MemoryApp writer;
    writer.TypeNote(bytes.substr(0, 120) + "\r\n");
    writer.clipboard.SetText(std::string("\x1A", 1) + bytes.substr(120) + "\r\n" +
                             std::string("\0tail\x1A", 6));
    writer.Run(&TMain::mnPasteClick);
    writer.Run([&] { writer.main.SaveDocument(base); });
    ASSERT_TRUE(writer.failures.shown.empty());
    const HeadingList written = Snapshot(writer);
    ASSERT_EQ(written[0].note.size(), 3u);
    EXPECT_EQ(written[0].note[0].find('\0'), std::string::npos);
    EXPECT_EQ(written[0].note[1].front(), '?');
    EXPECT_EQ(written[0].note[2], "?tail?");
    // The editor shows the pasted text as it was stored.
    EXPECT_EQ(writer.note.Line(2), "?tail?");

    MemoryApp reader;
    reader.Run([&] { reader.main.LoadDocument(base); });
    ASSERT_TRUE(reader.failures.shown.empty()) << reader.failures.shown[0];
    EXPECT_EQ(Snapshot(reader), written);
}

} // namespace
