// sjis::Storable: the NUL and Ctrl+Z bytes a document cannot hold become "?",
// wherever and however often they stand; every other byte is kept.

#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace moriso;

namespace {

TEST(SjisStorable, ReplacesEveryNulAndCtrlZ) {
    const std::string so = "\x83\x5c"; // ソ
    const std::string nul(1, '\0');
    const std::string z(1, '\x1A');
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"plain " + so, "plain " + so},
        {nul, "?"},
        {z, "?"},
        {nul + nul + z + z + nul, "?????"},
        {"a" + nul + "b" + z + "c" + nul, "a?b?c?"},
        {so + nul + so + z + so, so + "?" + so + "?" + so},
        {std::string(300, 'x') + nul, std::string(300, 'x') + "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sjis::Storable(c.in), c.out) << "case of " << c.in.size() << " bytes";
}

TEST(SjisStorable, TellsEachByteItReplacedInOrder) {
    const std::string so = "\x83\x5c"; // ソ
    struct Case {
        std::string in;
        std::vector<std::pair<std::size_t, char>> told;
    };
    const Case cases[] = {
        {"plain " + so, {}},
        {std::string("\x1A"
                     "a\0",
                     3),
         {{0, '\x1A'}, {2, '\0'}}},
        {so + std::string("\0\0", 2) + so + "\x1A", {{2, '\0'}, {3, '\0'}, {6, '\x1A'}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::size_t, char>> told;
        const std::string out =
            sjis::Storable(c.in, [&](std::size_t at, char was) { told.emplace_back(at, was); });
        EXPECT_EQ(out, sjis::Storable(c.in));
        EXPECT_EQ(told, c.told) << "case of " << c.in.size() << " bytes";
    }
}

} // namespace
