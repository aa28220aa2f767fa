// Reorganising the outline against a model: random sessions of Level right and
// left, Move up and down and drops (each third of a row, into the dragged
// heading's own subtree too), mixed with typing, clicks, keys, Insert above, Add
// at end, Delete and Split. After each move or drop, refused or not, the heading
// it takes along is selected and shown. The model is each heading's note as a save would
// write it, kept per heading: moves and drops must carry every note along, and
// only typing, Split, Insert, Add and Delete change what it holds. After every
// step the outline must be a valid tree whose levels never jump by more than
// one, every heading must hold its own note, and the files SaveDocument writes
// must load back as the same document.

#include "document_test_support.h"
#include "support/memory_app.h"
#include "support/outline_check.h"

#include "files/document_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace moriso {
namespace {

class OutlineMoveModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("moriso-move-model-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    TOutline& Tree(MemoryApp& app) { return app.main.Doc().olTree; }

    // Each heading's note as a save would write it now.
    std::map<const TOutlineNode*, std::vector<std::string>> Notes(MemoryApp& app) {
        std::map<const TOutlineNode*, std::vector<std::string>> notes;
        for (std::int32_t i = 1; i <= Tree(app).ItemCount(); ++i)
            notes[&Tree(app).Items(i)] = app.main.CopyAsSaved(i).front().lines;
        return notes;
    }

    // The outline's own structure holds together: numbers, parents, levels, rows.
    void ExpectValidTree(MemoryApp& app) {
        TOutline& tree = Tree(app);
        const std::int32_t count = tree.ItemCount();
        ASSERT_GE(count, 1);
        int level = 0;
        std::vector<const TOutlineNode*> shown;
        for (std::int32_t i = 1; i <= count; ++i) {
            TOutlineNode& node = tree.Items(i);
            ASSERT_EQ(node.Index(), i);
            ASSERT_NE(node.Data(), nullptr) << "heading " << i << " has its range";
            ASSERT_LE(node.Level(), level + 1) << "heading " << i << " jumps a level";
            level = node.Level();
            if (TOutlineNode* parent = node.Parent()) {
                ASSERT_EQ(&parent->Child(static_cast<int>(node.Position())), &node);
                ASSERT_EQ(parent->Level() + 1, node.Level());
                ASSERT_LT(parent->Index(), i);
                ASSERT_GE(parent->Index() + tree.SubtreeCount(parent->Index()), i + 1);
            } else {
                ASSERT_EQ(node.Level(), 1);
            }
            if (node.IsVisible())
                shown.push_back(&node);
        }
        ASSERT_EQ(tree.Items(1).Level(), 1);
        ASSERT_EQ(tree.RowCount(), static_cast<int>(shown.size()));
        for (int row = 0; row < tree.RowCount(); ++row)
            ASSERT_EQ(&tree.Row(row), shown[static_cast<std::size_t>(row)]) << "row " << row;
        ASSERT_TRUE(tree.Items(tree.SelectedItem()).IsVisible());
        ASSERT_EQ(moriso::testing::OutlineCountsWrong(tree), "");
    }

    // SaveDocument's files open as the same document: the same headings, levels,
    // captions and notes, and the same three files once saved again.
    void ExpectSaveLoadsBack(MemoryApp& app) {
        const std::string base = (folder_ / "doc").string();
        std::vector<std::string> dump;
        bool firstShownEmpty = false;
        for (std::int32_t i = 1; i <= Tree(app).ItemCount(); ++i) {
            const HeadingCopy copy = app.main.CopyAsSaved(i).front();
            // Showing a heading whose note is empty gives it the caption " ", as the
            // loaded document does for the heading it shows first.
            const bool shownEmpty = i == 1 && copy.lines.empty() && copy.caption.empty();
            firstShownEmpty = firstShownEmpty || shownEmpty;
            std::string line = std::to_string(Tree(app).Items(i).Level()) + " " +
                               (shownEmpty ? std::string(" ") : copy.caption);
            for (const std::string& l : copy.lines)
                line += "|" + l;
            dump.push_back(line);
        }
        app.Run([&] { app.main.SaveDocument(base); });
        ASSERT_TRUE(app.failures.shown.empty()) << app.failures.shown.front();
        const std::string files[] = {testing::ReadBytes(base + ".Trr"),
                                     testing::ReadBytes(base + ".Txt"),
                                     testing::ReadBytes(base + ".DAT")};
        MemoryApp loaded;
        loaded.Run([&] { loaded.main.LoadDocument(base); });
        ASSERT_TRUE(loaded.failures.shown.empty()) << loaded.failures.shown.front();
        std::vector<std::string> back;
        for (std::int32_t i = 1; i <= Tree(loaded).ItemCount(); ++i) {
            std::string line = std::to_string(Tree(loaded).Items(i).Level()) + " " +
                               Tree(loaded).Items(i).Text();
            for (const std::string& l : loaded.main.Doc().NoteLines(i))
                line += "|" + l;
            back.push_back(line);
        }
        ASSERT_EQ(back, dump);
        const TMain::SavedFiles again = loaded.main.FilesAsSaved();
        ASSERT_EQ(again.outline, (firstShownEmpty ? " " : "") + files[0]);
        ASSERT_EQ(again.lines, files[1]);
        ASSERT_EQ(again.ranges, files[2]);
    }

    std::filesystem::path folder_;
};

TEST_F(OutlineMoveModelTest, RandomSessionsKeepEveryNoteWithItsHeading) {
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        MemoryApp app;
        std::mt19937 random(seed);
        const auto pick = [&](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        int typed = 0;
        const auto type = [&] { app.TypeNote("t" + std::to_string(typed++) + "\r\n"); };
        // A first few headings, some of them deeper.
        type();
        for (int i = 0; i < 7; ++i) {
            app.Run(&TMain::mnAddNodeClick);
            type();
            if (i % 2 == 1)
                app.Run(&TMain::mnLevelDownClick);
        }

        auto expected = Notes(app);
        for (int step = 0; step < 150; ++step) {
            std::string what;
            bool changesNotes = false;
            const std::size_t headingsBefore = expected.size();
            const int roll = pick(100);
            TOutline& tree = Tree(app);
            // The heading a move or drop takes along; it ends selected and shown.
            const TOutlineNode* mover = nullptr;
            if (roll < 12) {
                what = "type";
                type();
                changesNotes = true;
            } else if (roll < 44) {
                // The moves, sometimes right after typing that is still pending.
                if (pick(3) == 0) {
                    type();
                    expected = Notes(app);
                }
                void (TMain::*const moves[])() = {&TMain::mnLevelDownClick, &TMain::mnLevelUpClick,
                                                  &TMain::mnMoveUpClick, &TMain::mnMoveDownClick};
                const int m = pick(4);
                what = "move " + std::to_string(m);
                mover = &tree.Items(tree.SelectedItem());
                app.Run(moves[m]);
            } else if (roll < 64) {
                // A drag from one shown row to a third of another, as the view forwards it.
                const int rows = tree.RowCount();
                const int from = pick(rows);
                const int to = pick(rows);
                const auto zone = static_cast<DropZone>(pick(3));
                what = "drop row " + std::to_string(from) + " on " + std::to_string(to) + " zone " +
                       std::to_string(static_cast<int>(zone));
                const bool entering = app.focus.TakeForPress(MemoryFocus::Control::Tree);
                mover = &tree.Row(from);
                app.Run([&] { tree.UserPress(from, entering); });
                app.Run([&] { tree.UserDrop(to, zone); });
            } else if (roll < 72) {
                what = "click";
                app.ClickRow(pick(tree.RowCount()));
            } else if (roll < 80) {
                const TOutline::Key keys[] = {TOutline::Key::Up, TOutline::Key::Down,
                                              TOutline::Key::Right, TOutline::Key::Left,
                                              TOutline::Key::Expand, TOutline::Key::Collapse};
                what = "key";
                app.TreeKey(keys[pick(6)]);
            } else if (roll < 86) {
                what = "insert or add";
                app.Run(pick(2) == 0 ? &TMain::mnInsNodeClick : &TMain::mnAddNodeClick);
                changesNotes = true;
            } else if (roll < 92) {
                what = "delete";
                app.Run(&TMain::mnDelClick);
                changesNotes = true;
            } else {
                what = "split";
                const int length = static_cast<int>(app.note.Text().size());
                app.note.SetSelStart(length == 0 ? 0 : pick(length + 1));
                app.Run(&TMain::mnSplitClick);
                changesNotes = true;
            }
            SCOPED_TRACE(std::to_string(step) + " " + what);
            ASSERT_TRUE(app.failures.shown.empty()) << app.failures.shown.front();
            ExpectValidTree(app);
            if (mover) {
                ASSERT_EQ(&tree.Items(tree.SelectedItem()), mover);
                ASSERT_NE(tree.RowOf(mover), -1) << "the moved heading is shown";
            }
            const auto now = Notes(app);
            if (!changesNotes) {
                ASSERT_EQ(now.size(), headingsBefore);
                for (const auto& [heading, lines] : expected) {
                    ASSERT_TRUE(now.count(heading)) << "a heading went";
                    ASSERT_EQ(now.at(heading), lines) << "heading " << heading->Index();
                }
            }
            expected = now;
            ExpectSaveLoadsBack(app);
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
} // namespace moriso
