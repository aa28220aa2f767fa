#include "files/recovery_file.h"
#include "platform/hash.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace moriso {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

RecoveryState Sample() {
    RecoveryState s;
    s.basePath = "/home/u/my.notes/\x83\x5C\x83\x74\x83\x67"s; // a Shift-JIS name with a 0x5C trail byte
    s.modified = true;
    s.takenAt = 1'797'000'000;
    s.outlineBytes = "a\r\n\tb\r\n"s;
    s.lineBytes = "\x82\xA0\0\xFF\r\n"s;
    s.rangeBytes = "\0\0\1\0\1\0\0\0"s;
    s.selected = 2;
    s.expanded = {1, 7, 32767};
    s.editorPending = true;
    s.editorText = "typed \xF0\x9F\x91\x8D and \xED\x95\x9C\r\n"s;
    s.selStart = 5;
    s.selLength = -1;
    s.stamps[0] = {true, 7, 1'797'000'000'123'456'789, 0xFFFFFFFFFFFFFFFFULL};
    s.stamps[2] = {true, 0, -1, 0};
    return s;
}

TEST(RecoveryFile, EveryFieldComesBackAsItWasWritten) {
    for (const RecoveryState& state : {RecoveryState{}, Sample()}) {
        const std::optional<RecoveryState> back = DecodeRecovery(EncodeRecovery(state));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, state);
    }
    // The comparison itself must see each field.
    RecoveryState other = Sample();
    other.stamps[1].hash = 1;
    EXPECT_FALSE(other == Sample());
}

TEST(RecoveryFile, AFileCutShortOrChangedAnywhereReadsAsDamaged) {
    const std::string bytes = EncodeRecovery(Sample());
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(DecodeRecovery(bytes.substr(0, size)).has_value()) << "cut to " << size;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(DecodeRecovery(changed).has_value()) << "byte " << i;
    }
    EXPECT_FALSE(DecodeRecovery(bytes + "x").has_value());
    EXPECT_FALSE(DecodeRecovery("").has_value());
}

// A record this version does not know, in a file whose hash is right, is passed
// over; one whose length runs past the file is damage even with a right hash.
TEST(RecoveryFile, UnknownRecordsArePassedOverAndLengthsAreChecked) {
    const std::string bytes = EncodeRecovery(Sample());
    const std::string body = bytes.substr(0, bytes.size() - 9);
    auto seal = [](std::string b) {
        b += '\xFF';
        const std::uint64_t h = Hash64(b.data(), b.size());
        for (int i = 0; i < 8; ++i)
            b += static_cast<char>(h >> (8 * i));
        return b;
    };
    const std::optional<RecoveryState> withExtra =
        DecodeRecovery(seal(body + "\x40"s + "\x03\0\0\0abc"s));
    ASSERT_TRUE(withExtra.has_value());
    EXPECT_EQ(*withExtra, Sample());
    EXPECT_FALSE(DecodeRecovery(seal(body + "\x40"s + "\xFF\xFF\xFF\x7F"s)).has_value());
    // A known record with more in it than its fields.
    EXPECT_FALSE(DecodeRecovery(seal(body + "\x02"s + "\x02\0\0\0\1\0"s)).has_value());
    EXPECT_FALSE(DecodeRecovery(seal(body + "\x02"s + "\x01\0\0\0\2"s)).has_value()) << "a flag of 2";
}

TEST(RecoveryFile, HashIsFnv1a64) {
    EXPECT_EQ(Hash64("", 0), 14695981039346656037ULL);
    EXPECT_EQ(Hash64("a", 1), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(Hash64("foobar", 6), 0x85944171f73967e8ULL);
}

// The set's three files hashed side by side give each file's own hash, whichever
// is shortest or longest, empty ones and equal lengths too.
TEST(RecoveryFile, HashesSideBySideAreEachFilesOwn) {
    EXPECT_EQ(Hash64Each({"foobar"sv, ""sv, "a"sv}),
              (std::array<std::uint64_t, 3>{0x85944171f73967e8ULL, 14695981039346656037ULL,
                                            0xaf63dc4c8601ec8cULL}));
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    const std::size_t lengths[][3] = {{0, 0, 0}, {5, 5, 5},   {300, 7, 120}, {7, 300, 120},
                                      {120, 7, 300}, {1, 0, 299}, {299, 300, 1}, {0, 300, 300}};
    for (const auto& length : lengths) {
        const std::array<std::string_view, 3> parts{
            std::string_view(bytes).substr(0, length[0]), std::string_view(bytes).substr(1, length[1]),
            std::string_view(bytes).substr(0, length[2])};
        const std::array<std::uint64_t, 3> each = Hash64Each(parts);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(each[i], Hash64(parts[i].data(), parts[i].size()))
                << length[0] << "/" << length[1] << "/" << length[2] << ", file " << i;
    }
}

} // namespace
} // namespace moriso
