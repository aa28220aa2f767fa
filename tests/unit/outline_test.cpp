// The outline model: numbering, selection, the structural operations and their
// OnClick rules, and what a view forwards from the user.

#include "support/outline_text.h"
#include "platform/errors.h"
#include "platform/memory_env.h"
#include "document/outline.h"
#include "support/outline_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace moriso;

namespace {

// An outline built from lines whose leading tabs give the depth below the top
// level, with counters for its events.
struct OutlineFixture : ::testing::Test {
    MemoryFailureDisplay failures;
    TOutline outline{&failures};
    int clicks = 0;
    int enters = 0;
    std::vector<std::int32_t> selectedAtClick;
    std::vector<std::int32_t> selectedAtKeyMove;

    OutlineFixture() {
        outline.OnKeyMove = [this] { selectedAtKeyMove.push_back(outline.SelectedItem()); };
        outline.OnClick = [this] {
            ++clicks;
            selectedAtClick.push_back(outline.SelectedItem());
        };
        outline.OnEnter = [this] { ++enters; };
    }

    void Build(const std::string& text) {
        AddHeadings(outline, text, [](std::int32_t, const std::string&) {});
        clicks = 0;
        selectedAtClick.clear();
        selectedAtKeyMove.clear();
    }

    // Pre-order "caption@level" list, collapsed headings' children included.
    std::string Dump() {
        std::string out;
        for (std::int32_t i = 1; i <= outline.ItemCount(); ++i) {
            TOutlineNode& node = outline.Items(i);
            if (!out.empty())
                out += ' ';
            out += node.Text() + "@" + std::to_string(node.Level());
        }
        return out;
    }

    std::string Rows() {
        std::string out;
        for (int r = 0; r < outline.RowCount(); ++r) {
            if (!out.empty())
                out += ' ';
            out += outline.Row(r).Text();
        }
        return out;
    }

    std::int32_t Find(const std::string& caption) {
        for (std::int32_t i = 1; i <= outline.ItemCount(); ++i)
            if (outline.Items(i).Text() == caption)
                return i;
        return 0;
    }

    std::string Selected() { return outline.Items(outline.SelectedItem()).Text(); }

    void ExpandAll() {
        for (std::int32_t i = 1; i <= outline.ItemCount(); ++i)
            outline.Items(i).Expand();
    }
};

void ExpectOutlineError(const std::function<void()>& f, const char* message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const EOutlineError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

TEST_F(OutlineFixture, NumbersHeadingsInPreOrderIncludingCollapsedChildren) {
    Build("A\n\tA1\n\t\tA11\n\tA2\nB\n\tB1");
    EXPECT_EQ(Dump(), "A@1 A1@2 A11@3 A2@2 B@1 B1@2");
    EXPECT_EQ(outline.ItemCount(), 6);
    // Everything starts collapsed: only the top level is shown.
    EXPECT_EQ(Rows(), "A B");
    EXPECT_EQ(outline.Items(3).Index(), 3);
    EXPECT_EQ(outline.Items(2).Parent(), &outline.Items(1));
    EXPECT_EQ(outline.Items(1).Parent(), nullptr);
}

TEST_F(OutlineFixture, ItemsRejectsNumbersNoHeadingHas) {
    Build("A\nB");
    ExpectOutlineError([&] { outline.Items(0); }, msg::OutlineIndexInvalid);
    ExpectOutlineError([&] { outline.Items(3); }, msg::OutlineIndexNotFound);
    ExpectOutlineError([&] { outline.Items(-1); }, msg::OutlineIndexNotFound);
    ExpectOutlineError([&] { outline.SetSelectedItem(0); }, msg::OutlineIndexInvalid);
    outline.Clear();
    EXPECT_EQ(outline.ItemCount(), 0);
    EXPECT_EQ(outline.SelectedItem(), 0);
    ExpectOutlineError([&] { outline.Items(1); }, msg::OutlineIndexNotFound);
}

TEST_F(OutlineFixture, AddAppendsTopLevelAndSelectsOnlyTheFirstHeading) {
    EXPECT_EQ(outline.Add(0, " "), 1);
    EXPECT_EQ(outline.SelectedItem(), 1);
    Build("\tchild");
    EXPECT_EQ(outline.Add(0, "last"), 3);
    EXPECT_EQ(Dump(), " @1 child@2 last@1");
    EXPECT_EQ(outline.SelectedItem(), 1);
    EXPECT_EQ(clicks, 0);
    // Index non-zero: a new last sibling of that heading.
    EXPECT_EQ(outline.Add(2, "sib"), 3);
    EXPECT_EQ(Dump(), " @1 child@2 sib@2 last@1");
}

TEST_F(OutlineFixture, CaptionsAreCutAt255BytesWithoutSplittingACharacter) {
    std::string longText(254, 'a');
    longText += "\x82\xa0"; // a double-byte character across the 255th byte
    outline.Add(0, longText);
    EXPECT_EQ(outline.Items(1).Text(), std::string(254, 'a'));
    outline.Items(1).SetText(std::string(300, 'b'));
    EXPECT_EQ(outline.Items(1).Text(), std::string(255, 'b'));
    outline.Items(1).SetText("");
    EXPECT_EQ(outline.Items(1).Text(), "");
}

TEST_F(OutlineFixture, InsertAboveTheSelectedHeadingKeepsItSelectedAndFiresClick) {
    Build("A\nB\nC");
    outline.SetSelectedItem(2);
    clicks = 0;
    selectedAtClick.clear();
    EXPECT_EQ(outline.Insert(2, "new"), 2);
    EXPECT_EQ(Dump(), "A@1 new@1 B@1 C@1");
    EXPECT_EQ(Selected(), "B");
    ASSERT_EQ(clicks, 1); // its row moved down by one
    EXPECT_EQ(selectedAtClick[0], 3);
    // Below the selected heading the highlighted row stays: no click.
    outline.Insert(4, "below");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Dump(), "A@1 new@1 B@1 below@1 C@1");
}

TEST_F(OutlineFixture, InsertGoesAboveAsSiblingAndLeavesSubHeadingsBelow) {
    Build("A\n\tA1\nB");
    outline.Insert(1, "X");
    EXPECT_EQ(Dump(), "X@1 A@1 A1@2 B@1");
    outline.Insert(3, "Y"); // above A1: a sibling inside A
    EXPECT_EQ(Dump(), "X@1 A@1 Y@2 A1@2 B@1");
    ExpectOutlineError([&] { outline.Insert(0, "z"); }, msg::OutlineIndexInvalid);
}

struct DeleteCase {
    const char* outline;
    const char* selectAndDelete;
    const char* after;
    const char* selectedAfter;
    int clicks;
};

TEST_F(OutlineFixture, DeletePassesTheSelectionToSiblingOrParent) {
    const DeleteCase cases[] = {
        // A following sibling takes the removed heading's row: no click.
        {"A\nB\nC", "B", "A@1 C@1", "C", 0},
        // The last child passes to its previous sibling: the row moves up.
        {"P\n\tA\n\tB", "B", "P@1 A@2", "A", 1},
        // An only child passes to its parent, which becomes collapsed.
        {"P\n\tA\nQ", "A", "P@1 Q@1", "P", 1},
        // The subtree goes with its heading.
        {"A\n\tA1\n\t\tA11\nB", "A", "B@1", "B", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outline);
        outline.Clear();
        Build(c.outline);
        ExpandAll();
        outline.SetSelectedItem(Find(c.selectAndDelete));
        clicks = 0;
        outline.Delete(outline.SelectedItem());
        EXPECT_EQ(Dump(), c.after);
        EXPECT_EQ(Selected(), c.selectedAfter);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(OutlineFixture, AHeadingThatLosesItsLastChildIsCollapsed) {
    Build("P\n\tA\n\tB");
    outline.Items(1).Expand();
    outline.Delete(3);
    EXPECT_TRUE(outline.Items(1).Expanded());
    outline.Delete(2);
    EXPECT_FALSE(outline.Items(1).Expanded());
}

TEST_F(OutlineFixture, DeleteOfTheLastHeadingLeavesNoSelectionAndNoClick) {
    Build("A");
    outline.Delete(1);
    EXPECT_EQ(outline.ItemCount(), 0);
    EXPECT_EQ(outline.SelectedItem(), 0);
    EXPECT_EQ(outline.SelectedRow(), -1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(OutlineFixture, LevelRightIntoACollapsedSiblingHidesTheHeadingAndSelectsTheParent) {
    Build("A\nB\n\tB1");
    outline.SetSelectedItem(Find("B"));
    clicks = 0;
    selectedAtClick.clear();
    outline.Items(Find("B")).ChangeLevelBy(1);
    EXPECT_EQ(Dump(), "A@1 B@2 B1@3"); // the subtree moves along
    EXPECT_EQ(Rows(), "A");
    EXPECT_EQ(Selected(), "A");
    ASSERT_EQ(clicks, 1);
    EXPECT_EQ(selectedAtClick[0], 1); // the selection moved before OnClick ran
    EXPECT_FALSE(outline.Items(Find("B")).Expanded());
}

TEST_F(OutlineFixture, LevelRightIntoAnExpandedSiblingStaysOnItsRow) {
    Build("A\n\tA1\nB");
    outline.Items(1).Expand();
    outline.SetSelectedItem(3);
    const int row = outline.SelectedRow();
    clicks = 0;
    outline.Items(3).ChangeLevelBy(1);
    EXPECT_EQ(Dump(), "A@1 A1@2 B@2");
    EXPECT_EQ(Selected(), "B");
    EXPECT_EQ(outline.SelectedRow(), row);
    EXPECT_EQ(clicks, 0);
}

TEST_F(OutlineFixture, LevelRightWithoutPreviousSiblingFailsAndChangesNothing) {
    Build("A\n\tA1\n\tA2");
    const std::string before = Dump();
    ExpectOutlineError([&] { outline.Items(1).ChangeLevelBy(1); }, msg::InvalidLevel);
    ExpectOutlineError([&] { outline.Items(2).ChangeLevelBy(1); }, msg::InvalidLevel);
    ExpectOutlineError([&] { outline.Items(3).ChangeLevelBy(-1); }, msg::InvalidLevel);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(clicks, 0);
}

TEST_F(OutlineFixture, LevelRightStopsBelowAParentAtLevel256) {
    // A chain 256 levels deep, then a sibling of its deepest heading.
    std::int32_t deepest = outline.Add(0, "h1");
    for (int level = 2; level <= 256; ++level) {
        const std::int32_t n = outline.Add(deepest, "h" + std::to_string(level));
        outline.Items(n).ChangeLevelBy(1);
        deepest = n;
    }
    // A parent at level 255 still takes a child: h256 sits at level 256.
    EXPECT_EQ(outline.Items(256).Level(), 256);
    EXPECT_TRUE(failures.shown.empty());
    const std::int32_t last = outline.Add(256, "x"); // sibling of h256, at level 256
    ASSERT_EQ(outline.Items(last).Level(), 256);
    outline.Items(last).ChangeLevelBy(1); // its new parent would be at level 256
    EXPECT_EQ(outline.Items(last).Level(), 256);
    EXPECT_EQ(failures.shown, std::vector<std::string>{"アウトラインの深さが限界を超えました。"});
}

TEST_F(OutlineFixture, SelectingAHiddenHeadingSelectsItsShownAncestor) {
    Build("A\n\tA1\nB");
    outline.SetSelectedItem(2);
    EXPECT_EQ(outline.SelectedItem(), 1);
    EXPECT_EQ(clicks, 0); // the highlighted row did not move
    outline.SetSelectedItem(3);
    EXPECT_EQ(clicks, 1);
    outline.SetSelectedItem(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(OutlineFixture, CollapsingPassesAHiddenSelectionToTheCollapsedHeading) {
    Build("A\n\tA1\n\t\tA11");
    ExpandAll();
    outline.SetSelectedItem(3);
    clicks = 0;
    outline.Items(1).Collapse();
    EXPECT_EQ(outline.SelectedItem(), 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Rows(), "A");
}

TEST_F(OutlineFixture, PressSelectsReleaseClicksAlsoOnTheSelectedRow) {
    Build("A\nB\nC");
    outline.UserPress(2);
    EXPECT_EQ(Selected(), "C");
    EXPECT_EQ(clicks, 0);
    outline.UserRelease(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(enters, 0) << "OnEnter belongs to the focus change, not to the press";
    outline.UserPress(2);
    outline.UserRelease(2);
    EXPECT_EQ(clicks, 2);
    // Outside the rows nothing is selected or clicked.
    outline.UserPress(7);
    outline.UserRelease(7);
    EXPECT_EQ(Selected(), "C");
    EXPECT_EQ(clicks, 2);
}

TEST_F(OutlineFixture, APressThatMovedTheSelectionClicksOnReleaseWhereverItIs) {
    Build("A\nB\nC");
    outline.UserPress(2);
    outline.UserRelease(-1);
    EXPECT_EQ(selectedAtClick, (std::vector<std::int32_t>{3}));
    // On the row already selected, only a release over a row clicks.
    outline.UserPress(2);
    outline.UserRelease(-1);
    EXPECT_EQ(clicks, 1);
    // A key move while the button is down shows the heading it reaches: the
    // release owes nothing more.
    outline.UserPress(0);
    outline.UserKey(TOutline::Key::Down);
    outline.UserRelease(-1);
    EXPECT_EQ(selectedAtClick, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(selectedAtKeyMove, (std::vector<std::int32_t>{2}));
    // The mouse taken away before the release: the click comes then.
    outline.UserPress(0);
    outline.UserPressLost();
    outline.UserRelease(0);
    EXPECT_EQ(selectedAtClick, (std::vector<std::int32_t>{3, 1}));
}

TEST_F(OutlineFixture, APressThatEntersFiresOnEnterFirstAndAFailedEnterSelectsNothing) {
    Build("A\nB");
    std::int32_t selectedAtEnter = 0;
    outline.OnEnter = [&] { selectedAtEnter = outline.SelectedItem(); };
    outline.UserPress(1, true);
    EXPECT_EQ(selectedAtEnter, 1);
    EXPECT_EQ(Selected(), "B");
    outline.UserRelease(1);
    EXPECT_EQ(clicks, 1);

    outline.OnEnter = [] { throw EListError(msg::ListIndex); };
    EXPECT_THROW(outline.UserPress(0, true), EListError);
    EXPECT_EQ(Selected(), "B");
    outline.UserRelease(0);
    EXPECT_EQ(clicks, 1) << "the release of a refused press fires nothing";
    EXPECT_THROW(outline.UserDoubleClick(0, true), EListError);
    outline.UserRelease(0);
    EXPECT_EQ(Selected(), "B");
    EXPECT_FALSE(outline.Items(1).Expanded());
    EXPECT_EQ(clicks, 1);
}

// With the focus already in the outline, every press, double-click and moving
// key hears OnSelecting while the old heading is still selected; a press that
// brings the focus hears OnEnter instead, and a key that moves nothing hears nothing.
TEST_F(OutlineFixture, APressOrKeyInTheFocusedOutlineFiresOnSelectingFirst) {
    Build("A\nB\nC");
    std::vector<std::int32_t> selectedAtSelecting;
    outline.OnSelecting = [&] { selectedAtSelecting.push_back(outline.SelectedItem()); };
    outline.UserPress(1);
    outline.UserRelease(1);
    outline.UserPress(-1); // off the rows: its release may still click a row
    outline.UserRelease(2);
    outline.UserDoubleClick(0);
    outline.UserRelease(0);
    outline.UserKey(TOutline::Key::Up);
    outline.UserKey(TOutline::Key::Down);
    outline.UserKey(TOutline::Key::Expand);
    outline.UserPress(2, true);
    outline.UserRelease(2);
    EXPECT_EQ(selectedAtSelecting, (std::vector<std::int32_t>{1, 2, 2, 1}));
    EXPECT_EQ(enters, 1);

    // While a press that moved the row is held, the pending edits are the old
    // heading's: a key then hands nothing to the heading now highlighted.
    selectedAtSelecting.clear();
    outline.UserPress(0);
    outline.UserKey(TOutline::Key::Down);
    outline.UserRelease(-1);
    EXPECT_EQ(selectedAtSelecting, (std::vector<std::int32_t>{3}));

    // A failing OnSelecting refuses the press and the key, as a failing OnEnter does.
    const int clicksBefore = clicks;
    outline.OnSelecting = [] { throw EListError(msg::ListIndex); };
    EXPECT_THROW(outline.UserPress(2), EListError);
    outline.UserRelease(2);
    EXPECT_THROW(outline.UserKey(TOutline::Key::Down), EListError);
    EXPECT_THROW(outline.UserDoubleClick(2), EListError);
    outline.UserRelease(2);
    EXPECT_EQ(Selected(), "B");
    EXPECT_EQ(clicks, clicksBefore);
}

TEST_F(OutlineFixture, DoubleClickTogglesAndItsReleaseFiresNoClick) {
    Build("A\n\tA1\nB");
    outline.UserPress(0);
    outline.UserRelease(0);
    outline.UserDoubleClick(0);
    outline.UserRelease(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Rows(), "A A1 B");
    outline.UserPress(0);
    outline.UserRelease(0);
    outline.UserDoubleClick(0);
    outline.UserRelease(0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Rows(), "A B");
    // A heading without sub-headings can be expanded too. A double-click that
    // lands on another row moved the selection: its release clicks.
    outline.UserDoubleClick(1);
    EXPECT_TRUE(outline.Items(3).Expanded());
    outline.UserRelease(1);
    EXPECT_EQ(selectedAtClick.back(), 3);
}

TEST_F(OutlineFixture, EachKeyboardMoveFiresKeyMoveButNotAtTheEnds) {
    Build("A\nB\nC\nD\nE");
    int selectings = 0;
    outline.OnSelecting = [&] { ++selectings; };
    outline.UserKey(TOutline::Key::Up);
    EXPECT_TRUE(selectedAtKeyMove.empty());
    outline.UserKey(TOutline::Key::Down);
    outline.UserKey(TOutline::Key::Down);
    EXPECT_EQ(Selected(), "C");
    outline.UserKey(TOutline::Key::End);
    EXPECT_EQ(Selected(), "E");
    outline.UserKey(TOutline::Key::Down);
    outline.UserKey(TOutline::Key::PageUp, 3);
    EXPECT_EQ(Selected(), "B");
    outline.UserKey(TOutline::Key::Home);
    EXPECT_EQ(Selected(), "A");
    EXPECT_EQ(selectedAtKeyMove, (std::vector<std::int32_t>{2, 3, 5, 2, 1}));
    EXPECT_EQ(selectings, 5) << "each move lets the editor commit first";
    EXPECT_EQ(clicks, 0) << "the keyboard browses: no click";
}

// Right opens a closed heading, then goes to its first sub-heading; Left closes
// an open one, then goes to its parent; neither does anything at a leaf's or
// the top level's end. Leave asks for the note.
TEST_F(OutlineFixture, RightAndLeftOpenCloseAndWalkTheLevels) {
    Build("A\n\tA1\n\t\tA11\nB");
    int leaves = 0;
    outline.OnLeave = [&] { ++leaves; };
    struct Step {
        TOutline::Key key;
        const char* selected;
        const char* rows;
    };
    using K = TOutline::Key;
    const std::vector<Step> steps = {
        {K::Left, "A", "A B"},           {K::Right, "A", "A A1 B"},
        {K::Right, "A1", "A A1 B"},      {K::Right, "A1", "A A1 A11 B"},
        {K::Right, "A11", "A A1 A11 B"}, {K::Right, "A11", "A A1 A11 B"},
        {K::Left, "A1", "A A1 A11 B"},   {K::Left, "A1", "A A1 B"},
        {K::Left, "A", "A A1 B"},        {K::Left, "A", "A B"},
        {K::Down, "B", "A B"},           {K::Right, "B", "A B"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        outline.UserKey(steps[i].key);
        EXPECT_EQ(Selected(), steps[i].selected);
        EXPECT_EQ(Rows(), steps[i].rows);
    }
    EXPECT_EQ(selectedAtKeyMove, (std::vector<std::int32_t>{2, 3, 2, 1, 4}));
    EXPECT_EQ(leaves, 0);
    outline.UserKey(K::Leave);
    EXPECT_EQ(leaves, 1);
}

// A drop settles the press that started the drag (its click) before OnDrop;
// a refused press drags nothing.
TEST_F(OutlineFixture, ADropClicksForItsPressThenNamesHeadingAndTarget) {
    Build("A\nB\nC");
    std::vector<std::string> drops;
    outline.OnDrop = [&](std::int32_t heading, std::int32_t target, DropZone zone) {
        drops.push_back(std::to_string(heading) + ">" + std::to_string(target) + ":" +
                        std::to_string(static_cast<int>(zone)) + " after " +
                        std::to_string(clicks) + " clicks");
    };
    outline.UserPress(2);
    outline.UserDrop(0, DropZone::Before);
    outline.UserPress(2);
    outline.UserDrop(-1, DropZone::After);
    outline.UserRelease(1);
    EXPECT_EQ(drops, std::vector<std::string>{"3>1:0 after 1 clicks"});
    EXPECT_EQ(clicks, 1) << "the drop nowhere and the lone release owe no click";
    outline.OnEnter = [] { throw EListError(msg::ListIndex); };
    EXPECT_THROW(outline.UserPress(0, true), EListError);
    outline.UserDrop(1, DropZone::Into);
    EXPECT_EQ(drops.size(), 1U);
}

TEST_F(OutlineFixture, TakeHeadingsMovesAWholeOutlineAndSelectsHeadingOne) {
    Build("old");
    TOutline other;
    other.Add(0, "A");
    const std::int32_t b = other.Add(0, "B");
    other.Items(b).ChangeLevelBy(1);
    outline.TakeHeadings(other);
    EXPECT_EQ(Dump(), "A@1 B@2");
    EXPECT_EQ(outline.SelectedItem(), 1);
    EXPECT_EQ(other.ItemCount(), 0);
    EXPECT_EQ(clicks, 0);
    // The taken headings belong to this outline now.
    outline.Items(2).SetText("B2");
    EXPECT_EQ(outline.Items(2).Index(), 2);
    outline.Items(1).Expand();
    EXPECT_EQ(Rows(), "A B2");
}

TEST_F(OutlineFixture, TakenHeadingsKeepTheirNumbersAndRowsAndBothOutlinesGoOn) {
    // The outline handed over has its numbers and rows worked out, some of the
    // headings' own numbers not yet renumbered after an insert near the top.
    Build("old\n\told child");
    outline.Items(1).Expand();
    TOutline other;
    other.Add(0, "A");
    other.Add(1, "B");
    other.Items(2).ChangeLevelBy(1);
    other.Add(0, "C");
    other.Items(1).Expand();
    ASSERT_EQ(other.RowCount(), 3);
    other.Insert(1, "first");
    int changes = 0, otherChanges = 0;
    outline.OnChanged = [&] { ++changes; };
    other.OnChanged = [&] { ++otherChanges; };

    outline.TakeHeadings(other);
    EXPECT_EQ(Dump(), "first@1 A@1 B@2 C@1");
    EXPECT_EQ(Rows(), "first A B C");
    EXPECT_EQ(outline.Items(3).Index(), 3);
    EXPECT_EQ(outline.Row(3).Index(), 4);
    EXPECT_GE(changes, 1);
    EXPECT_GE(otherChanges, 1);

    // Edits of the taken headings reach this outline and its views only.
    changes = otherChanges = 0;
    outline.Items(3).SetText("B2");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(otherChanges, 0);
    outline.Items(2).Collapse();
    outline.Insert(3, "x");
    EXPECT_EQ(Dump(), "first@1 A@1 x@2 B2@2 C@1");
    EXPECT_EQ(Rows(), "first A C");
    outline.Delete(1);
    EXPECT_EQ(outline.Items(4).Text(), "C");
    EXPECT_EQ(outline.Items(4).Index(), 4);
    EXPECT_EQ(otherChanges, 0);

    // The outline left empty takes new headings of its own.
    EXPECT_EQ(other.ItemCount(), 0);
    EXPECT_EQ(other.RowCount(), 0);
    EXPECT_EQ(other.Add(0, "new"), 1);
    EXPECT_EQ(other.SelectedItem(), 1);
    EXPECT_EQ(other.Row(0).Text(), "new");
    EXPECT_EQ(outline.ItemCount(), 4);
}

TEST_F(OutlineFixture, ViewsAreToldOfEveryVisibleChange) {
    int changes = 0;
    outline.OnChanged = [&] { ++changes; };
    outline.Add(0, "A");
    outline.Add(0, "B");
    const int afterAdds = changes;
    EXPECT_GE(afterAdds, 2);
    outline.Items(1).SetText("A2");
    EXPECT_GT(changes, afterAdds);
    const int afterText = changes;
    outline.SetSelectedItem(2);
    EXPECT_GT(changes, afterText);
}

namespace {

// Pre-order and shown rows recomputed from the tree itself, through the
// parent/child links alone.
void WalkTree(TOutline& outline, std::vector<TOutlineNode*>& preorder,
              std::vector<TOutlineNode*>& shown) {
    std::vector<std::pair<TOutlineNode*, bool>> stack;
    std::vector<TOutlineNode*> top;
    for (std::int32_t i = 1; i <= outline.ItemCount(); ++i)
        if (outline.Items(i).Parent() == nullptr)
            top.push_back(&outline.Items(i));
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, true);
    while (!stack.empty()) {
        auto [node, visible] = stack.back();
        stack.pop_back();
        preorder.push_back(node);
        if (visible)
            shown.push_back(node);
        for (int c = node->ChildCount() - 1; c >= 0; --c)
            stack.emplace_back(&node->Child(c), visible && node->Expanded());
    }
}

} // namespace

TEST(OutlineConsistency, NumbersAndRowsStayRightThroughRandomEdits) {
    MemoryFailureDisplay failures;
    TOutline outline(&failures);
    outline.Add(0, "0");
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int made = 1;
    for (int step = 0; step < 3000; ++step) {
        const std::int32_t count = outline.ItemCount();
        const auto pick = static_cast<std::int32_t>(next(static_cast<unsigned>(count))) + 1;
        switch (next(10)) {
        case 0:
            outline.Add(0, std::to_string(made++));
            break;
        case 1:
        case 2:
            outline.Insert(pick, std::to_string(made++));
            break;
        case 3: {
            // Keep at least one heading: never delete the only top-level one.
            TOutlineNode& node = outline.Items(pick);
            if (node.Parent() != nullptr || !(pick == 1 && node.IsLastChild()))
                outline.Delete(pick);
            break;
        }
        case 4:
            try {
                outline.Items(pick).ChangeLevelBy(1);
            } catch (const EOutlineError&) {
            }
            break;
        case 5:
            outline.Items(pick).Expand();
            break;
        case 6:
            outline.Items(pick).Collapse();
            break;
        case 7:
            outline.SetSelectedItem(pick);
            break;
        case 8: {
            // A move to a random place outside its own subtree, numbered as the
            // outline stands without it.
            const std::int32_t size = outline.SubtreeCount(pick);
            if (size == count)
                break;
            const auto parentPick = static_cast<std::int32_t>(
                next(static_cast<unsigned>(count - size + 1)));
            const std::int32_t parentBefore =
                parentPick < pick ? parentPick : parentPick + size;
            if (parentBefore > count || !outline.MayHoldChildren(parentBefore))
                break;
            TOutlineNode* parent = parentBefore == 0 ? nullptr : &outline.Items(parentBefore);
            int children = parent ? parent->ChildCount() : 0;
            if (!parent)
                for (std::int32_t i = 1; i <= count; ++i)
                    children += outline.Items(i).Parent() == nullptr ? 1 : 0;
            if (outline.Items(pick).Parent() == parent)
                --children;
            const std::size_t position = next(static_cast<unsigned>(children + 1));
            outline.MoveSubtree(pick, parentPick, position);
            break;
        }
        case 9: {
            // A small subtree, some of it expanded, under a random heading.
            std::vector<TOutline::NewHeading> made;
            const int size = 1 + static_cast<int>(next(5));
            int depth = 0;
            for (int i = 0; i < size; ++i) {
                depth = i == 0 ? 0 : 1 + static_cast<int>(next(static_cast<unsigned>(depth + 1)));
                made.push_back({depth, std::to_string(made.size()) + "s", next(2) == 0, std::nullopt});
            }
            TOutlineNode& parent = outline.Items(pick);
            if (parent.Level() < 200)
                outline.InsertSubtree(pick, next(static_cast<unsigned>(parent.ChildCount() + 1)),
                                      made);
            break;
        }
        }
        ASSERT_EQ(moriso::testing::OutlineCountsWrong(outline), "") << step;
        // Ask for numbers in a scattered order, as the commands do, and check the
        // whole outline only now and then, so that edits pile up between checks.
        if (next(2) == 0)
            outline.Items(outline.ItemCount()).Index();
        if (next(3) != 0)
            continue;
        std::vector<TOutlineNode*> preorder, shown;
        WalkTree(outline, preorder, shown);
        ASSERT_EQ(static_cast<std::int32_t>(preorder.size()), outline.ItemCount()) << step;
        for (std::size_t i = 0; i < preorder.size(); ++i) {
            ASSERT_EQ(&outline.Items(static_cast<std::int32_t>(i + 1)), preorder[i]) << step;
            ASSERT_EQ(preorder[i]->Index(), static_cast<std::int32_t>(i + 1)) << step;
        }
        ASSERT_EQ(outline.RowCount(), static_cast<int>(shown.size())) << step;
        for (std::size_t r = 0; r < shown.size(); ++r)
            ASSERT_EQ(&outline.Row(static_cast<int>(r)), shown[r]) << step;
        const std::int32_t selected = outline.SelectedItem();
        ASSERT_TRUE(outline.Items(selected).IsVisible()) << step;
        ASSERT_EQ(&outline.Row(outline.SelectedRow()), &outline.Items(selected)) << step;
    }
    EXPECT_TRUE(failures.shown.empty());
}

namespace {

// The widest shown row counted over every row, as a view would without help.
int WidestByHand(TOutline& outline, int levelStep, int byteStep) {
    int widest = 0;
    for (int r = 0; r < outline.RowCount(); ++r) {
        const TOutlineNode& node = outline.Row(r);
        widest = std::max(widest, node.Level() * levelStep +
                                      static_cast<int>(node.Text().size()) * byteStep);
    }
    return widest;
}

} // namespace

// The widest row is kept as rows come and go and captions change: after every
// operation of a random run it equals the count over every shown row.
TEST_F(OutlineFixture, TheWidestRowFollowsEveryChangeOfRowsAndCaptions) {
    outline.LoadFromBytes("abc\r\n\tdefgh\r\nij\r\n");
    EXPECT_EQ(outline.WidestRow(14, 7), WidestByHand(outline, 14, 7));
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const std::int32_t count = outline.ItemCount();
        TOutlineNode& node = outline.Items(1 + pick(count));
        switch (pick(9)) {
        case 0:
            outline.Add(pick(2) == 0 ? 0 : node.Index(), std::string(pick(12), 'a'));
            break;
        case 1:
            outline.Insert(node.Index(), std::string(pick(12), 'b'));
            break;
        case 2:
            if (count > 2)
                outline.Delete(node.Index());
            break;
        case 3:
        case 4:
            node.SetText(std::string(pick(20), 'c'));
            break;
        case 5:
            node.Expanded() ? node.Collapse() : node.Expand();
            break;
        case 6:
            try {
                node.ChangeLevelBy(1);
            } catch (const EOutlineError&) {
            }
            break;
        case 7:
            // A drop: the longest row may leave its level and come back at another.
            if (const auto place = outline.DropPlace(node.Index(), 1 + pick(count),
                                                     static_cast<DropZone>(pick(3))))
                outline.MoveSubtree(node.Index(), place->parent, place->position);
            break;
        default:
            EXPECT_EQ(outline.WidestRow(3, 5), WidestByHand(outline, 3, 5));
            break;
        }
        ASSERT_EQ(outline.WidestRow(14, 7), WidestByHand(outline, 14, 7));
    }
    outline.Clear();
    EXPECT_EQ(outline.WidestRow(14, 7), 0);
}
