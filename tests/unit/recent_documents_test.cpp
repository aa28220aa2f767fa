/*
 * Exercises the lists kept in the settings, the recent documents and the view of each document,
 * and then the in-memory settings they are tested on. Each test builds an empty MemorySettings and
 * passes it to the object under test, which keeps its data there under keys such as "recent/1" or
 * "views/9999/path". That lets a test write keys directly, as a hand edit would, or read the
 * result through a second object.
 */
#include "app/recent_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moriso {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentDocuments, TheLastEightOpenedOrSavedMostRecentFirstEachOnce) {
    MemorySettings settings;
    RecentDocuments recent(settings);
    EXPECT_TRUE(recent.Paths().empty());
    for (int i = 1; i <= 10; ++i)
        recent.Note("/d/" + std::to_string(i));
    EXPECT_EQ(recent.Paths(), (Paths{"/d/10", "/d/9", "/d/8", "/d/7", "/d/6", "/d/5", "/d/4", "/d/3"}));
    // "/d/5" stands sixth here. Noting it again moves it to the front, so the count stays at eight
    // and nothing drops off the end.
    recent.Note("/d/5");
    EXPECT_EQ(recent.Paths().front(), "/d/5");
    EXPECT_EQ(recent.Paths().size(), 8u);
    recent.Forget("/d/9");
    EXPECT_EQ(recent.Paths(), (Paths{"/d/5", "/d/10", "/d/8", "/d/7", "/d/6", "/d/4", "/d/3"}));
    // Another window's list is the same list: it lives in the settings.
    EXPECT_EQ(RecentDocuments(settings).Paths(), recent.Paths());
    // A name that is no UTF-8 (Shift-JIS from an old disk) is kept as its bytes.
    recent.Note("/d/\x83\x5C");
    EXPECT_EQ(recent.Paths().front(), "/d/\x83\x5C");
}

TEST(RecentDocuments, ASettingsFileEditedByHandGivesWhatItCan) {
    MemorySettings settings;
    settings.SetValue("recent/1", "/a");
    settings.SetValue("recent/2", "");
    settings.SetValue("recent/3", "/a");
    // Slot 4 is absent, and the gap must not end the reading before "/b" is reached.
    settings.SetValue("recent/5", "/b");
    settings.SetValue("recent/99", "/c");
    EXPECT_EQ(RecentDocuments(settings).Paths(), (Paths{"/a", "/b"}));
}

TEST(DocumentViews, EachDocumentKeepsItsOwnAndOldOnesAreForgotten) {
    MemorySettings settings;
    DocumentViews views(settings);
    views.Keep("/a", {3, {1, 2, 7}});
    views.Keep("/b", {1, {}});
    ASSERT_TRUE(views.Find("/a").has_value());
    EXPECT_EQ(views.Find("/a")->selected, 3);
    EXPECT_EQ(views.Find("/a")->expanded, (std::vector<std::int32_t>{1, 2, 7}));
    EXPECT_TRUE(views.Find("/b")->expanded.empty());
    EXPECT_FALSE(views.Find("/c").has_value());
    views.Keep("/a", {2, {5}});
    EXPECT_EQ(views.Find("/a")->selected, 2);
    EXPECT_EQ(settings.ChildKeys("views").size(), 2u) << "one slot a document";

    // Max new documents fill every slot, which pushes out "/a" and "/b" but still leaves room for
    // "/many/0".
    for (int i = 0; i < DocumentViews::Max; ++i)
        views.Keep("/many/" + std::to_string(i), {1, {}});
    EXPECT_EQ(settings.ChildKeys("views").size(), static_cast<std::size_t>(DocumentViews::Max));
    EXPECT_FALSE(views.Find("/a").has_value()) << "the oldest went";
    EXPECT_TRUE(views.Find("/many/0").has_value());

    settings.SetValue("views/9999/path", "/bad");
    settings.SetValue("views/9999/selected", "x");
    EXPECT_FALSE(views.Find("/bad").has_value()) << "a damaged entry restores nothing";
}

TEST(MemorySettings, RemoveTakesTheKeysBelowAndChildKeysListsEachNameOnce) {
    MemorySettings settings;
    settings.SetValue("a", "1");
    settings.SetValue("a/b", "2");
    settings.SetValue("a/b/c", "3");
    settings.SetValue("a/d", "4");
    // "ab" begins with "a" but is not below it, so a match on the bare prefix without the slash
    // would wrongly remove it.
    settings.SetValue("ab", "5");
    // "b" is both a key and the parent of "a/b/c", yet it is listed once.
    EXPECT_EQ(settings.ChildKeys("a"), (Paths{"b", "d"}));
    EXPECT_EQ(settings.ChildKeys(""), (Paths{"a", "ab"}));
    settings.Remove("a");
    EXPECT_EQ(settings.All().size(), 1u);
    EXPECT_EQ(settings.Value("ab"), "5");
}

} // namespace
} // namespace moriso
