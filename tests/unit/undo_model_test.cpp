// Undo and redo against a model: random sessions of typing, pastes, cuts, caret
// moves, clicks, every outline command, Add text and saves. After every action
// the three files a save would write are recorded for the history position the
// action left (without a commit, a compaction or an end to the run of typing);
// undo and redo, mixed in at random and then all the way back and all the way
// forward, must bring back exactly those files, the view before each step and
// the modified mark of the state last saved. A failing session is cut down to
// the fewest actions that still fail, and printed.

#include "support/memory_app.h"
#include "support/outline_check.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace moriso {
namespace {

enum class Kind {
    Type,
    Erase, // select from the caret and type nothing
    MoveCaret,
    Pause,
    Paste,
    Cut,
    Click,
    DoubleClick,
    InsNode,
    AddNode,
    Delete,
    LevelRight,
    Split,
    AddText,
    Save,
    Undo,
    Redo,
};

struct Action {
    Action(Kind k, int first = 0, int second = 0, std::string note = {})
        : kind(k), a(first), b(second), text(std::move(note)) {}
    Kind kind;
    int a;
    int b;
    std::string text;
};

const char* const Texts[] = {
    "a",          "xyz",         "\x82\xa0\x82\xa2", // あい
    "\r\n",       "line\r\nnext", "\r\n\r\n",
    "\ttab",      "\x93\xfa\x96\x7b\x8c\xea\r\n", // 日本語
};

std::string Describe(const Action& action) {
    std::ostringstream out;
    switch (action.kind) {
    case Kind::Type:
        out << "type #" << action.a;
        break;
    case Kind::Erase:
        out << "erase " << action.b << " bytes";
        break;
    case Kind::MoveCaret:
        out << "caret to " << action.a << " selecting " << action.b;
        break;
    case Kind::Pause:
        out << "pause";
        break;
    case Kind::Paste:
        out << "paste #" << action.a;
        break;
    case Kind::Cut:
        out << "cut " << action.b << " bytes";
        break;
    case Kind::Click:
        out << "click row " << action.a;
        break;
    case Kind::DoubleClick:
        out << "double-click row " << action.a;
        break;
    case Kind::InsNode:
        out << "insert above";
        break;
    case Kind::AddNode:
        out << "add at end";
        break;
    case Kind::Delete:
        out << "delete";
        break;
    case Kind::LevelRight:
        out << "level right";
        break;
    case Kind::Split:
        out << "split";
        break;
    case Kind::AddText:
        out << "add text file " << action.a;
        break;
    case Kind::Save:
        out << "save";
        break;
    case Kind::Undo:
        out << "undo";
        break;
    case Kind::Redo:
        out << "redo";
        break;
    }
    return out.str();
}

std::vector<Action> RandomSession(unsigned seed, int length) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<Action> actions;
    for (int i = 0; i < length; ++i) {
        const int roll = pick(100);
        Action action{Kind::Type};
        if (roll < 22)
            action = {Kind::Type, pick(std::size(Texts))};
        else if (roll < 26)
            action = {Kind::Erase, 0, 1 + pick(6)};
        else if (roll < 33)
            action = {Kind::MoveCaret, pick(40), pick(3) == 0 ? pick(8) : 0};
        else if (roll < 36)
            action = {Kind::Pause};
        else if (roll < 40)
            action = {Kind::Paste, pick(std::size(Texts))};
        else if (roll < 43)
            action = {Kind::Cut, 0, 1 + pick(10)};
        else if (roll < 51)
            action = {Kind::Click, pick(8)};
        else if (roll < 53)
            action = {Kind::DoubleClick, pick(8)};
        else if (roll < 59)
            action = {Kind::InsNode};
        else if (roll < 63)
            action = {Kind::AddNode};
        else if (roll < 67)
            action = {Kind::Delete};
        else if (roll < 73)
            action = {Kind::LevelRight};
        else if (roll < 78)
            action = {Kind::Split};
        else if (roll < 80)
            action = {Kind::AddText, pick(2)};
        else if (roll < 82)
            action = {Kind::Save};
        else if (roll < 92)
            action = {Kind::Undo};
        else
            action = {Kind::Redo};
        actions.push_back(action);
    }
    return actions;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string DescribeFiles(const TMain::SavedFiles& files) {
    return "outline " + Hex(files.outline) + " lines " + Hex(files.lines) + " ranges " +
           Hex(files.ranges);
}

class Session {
public:
    explicit Session(const std::filesystem::path& folder) : folder_(folder) {}

    // Runs the actions, then undoes all the way and redoes all the way; returns
    // what went wrong first, or "".
    std::string Run(const std::vector<Action>& actions) {
        MemoryApp app;
        states_.assign(1, Seen(app));
        views_.assign(1, UndoView{});
        provisional_ = false;
        safe_ = states_[0].view;
        clean_ = 0;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const std::string wrong = Do(app, actions[i]);
            if (!wrong.empty())
                return "action " + std::to_string(i + 1) + " (" + Describe(actions[i]) +
                       "): " + wrong;
        }
        const std::size_t top = states_.size() - 1;
        while (app.main.UndoableSteps() > 0) {
            const std::string wrong = Do(app, {Kind::Undo});
            if (!wrong.empty())
                return "undoing all the way: " + wrong;
        }
        for (std::size_t p = 0; p < top; ++p) {
            const std::string wrong = Do(app, {Kind::Redo});
            if (!wrong.empty())
                return "redoing all the way: " + wrong;
        }
        return Do(app, {Kind::Redo}); // nothing left: a beep
    }

private:
    struct State {
        TMain::SavedFiles files;
        UndoView view;
    };

    static State Seen(MemoryApp& app) {
        TMain& main = app.main;
        return {main.FilesAsSaved(),
                {main.Doc().olTree.SelectedItem(), app.note.SelStart(), app.note.SelLength()}};
    }

    std::string Do(MemoryApp& app, const Action& action) {
        TMain& main = app.main;
        const int beeps = app.beep.beeps;
        std::size_t before = main.UndoableSteps();
        if (provisional_ && action.kind != Kind::Type && action.kind != Kind::Erase) {
            // A safe point: the open run becomes a step, and the redo steps go.
            provisional_ = false;
            if (clean_ != Lost && clean_ >= before)
                clean_ = Lost;
            states_.resize(before + 1);
            views_.resize(before + 1);
            views_[before] = provisionalView_;
            states_[before] = Seen(app);
        }
        switch (action.kind) {
        case Kind::Undo:
        case Kind::Redo: {
            const bool undo = action.kind == Kind::Undo;
            const TMain::SavedFiles filesBefore = main.FilesAsSaved();
            app.Run(undo ? &TMain::mnUndoClick : &TMain::mnRedoClick);
            if (!app.failures.shown.empty())
                return "failed: " + app.failures.shown.front();
            const std::size_t after = main.UndoableSteps();
            const bool possible = undo ? before > 0 : before + 1 < states_.size();
            if (!possible) {
                if (app.beep.beeps != beeps + 1 || after != before ||
                    !(main.FilesAsSaved() == filesBefore))
                    return "nothing to take back or make again, but no beep or a change";
                safe_ = Seen(app).view;
                return "";
            }
            if (after != (undo ? before - 1 : before + 1))
                return "at step " + std::to_string(after) + " instead of " +
                       std::to_string(undo ? before - 1 : before + 1);
            const State now = Seen(app);
            const State& expected = states_[after];
            const UndoView& view = undo ? views_[after + 1] : expected.view;
            if (!(now.files == expected.files))
                return "files at step " + std::to_string(after) + "\n  are      " +
                       DescribeFiles(now.files) + "\n  expected " +
                       DescribeFiles(expected.files);
            if (undo && (now.view.selected != view.selected ||
                         now.view.selStart != view.selStart ||
                         now.view.selLength != view.selLength))
                return "view at step " + std::to_string(after) + ": heading " +
                       std::to_string(now.view.selected) + " caret " +
                       std::to_string(now.view.selStart) + "+" +
                       std::to_string(now.view.selLength) + ", expected heading " +
                       std::to_string(view.selected) + " caret " +
                       std::to_string(view.selStart) + "+" + std::to_string(view.selLength);
            if (main.DocModified() != (after == clean_ ? 0 : 1))
                return "modified mark " + std::to_string(main.DocModified()) + " at step " +
                       std::to_string(after) + ", saved at " + std::to_string(clean_);
            if (const std::string wrong = moriso::testing::OutlineCountsWrong(main.Doc().olTree);
                !wrong.empty())
                return "the outline's counts at step " + std::to_string(after) + ": " + wrong;
            states_[after].view = now.view;
            safe_ = now.view;
            return "";
        }
        case Kind::Erase:
        case Kind::Cut: {
            // The user selects first: a caret move of its own.
            const std::string wrong =
                Do(app, {Kind::MoveCaret, app.note.SelStart(), action.b, "select"});
            if (!wrong.empty())
                return wrong;
            before = main.UndoableSteps();
            Change(app, action);
            break;
        }
        default:
            Change(app, action);
            break;
        }
        if (!app.failures.shown.empty())
            return "failed: " + app.failures.shown.front();
        if (const std::string wrong = moriso::testing::OutlineCountsWrong(main.Doc().olTree);
            !wrong.empty())
            return "the outline's counts: " + wrong;
        const std::size_t at = main.UndoableSteps();
        const bool runOpen = at > main.History().Done();
        // A run of typing begins at the last safe point, however much of it
        // changed no note line (a line break at the end of the text).
        const bool typing = action.kind == Kind::Type || action.kind == Kind::Erase;
        if (runOpen && main.History().CanRedo()) {
            // A run that has not become a step yet may still come to nothing and
            // leave the redo steps as they are.
            if (!provisional_) {
                provisional_ = true;
                provisionalView_ = typing ? safe_ : states_[at - 1].view;
            }
            return "";
        }
        std::size_t from = before;
        bool fromRun = false;
        if (provisional_) {
            provisional_ = false;
            from = before - 1;
            fromRun = true;
        }
        // A change that leaves redo steps is one that changed nothing: they stay.
        const std::size_t size = runOpen ? at : main.History().Size();
        // The saved state goes with the redo steps that a new step drops.
        if (clean_ != Lost && ((at > from && clean_ > from) || clean_ > size))
            clean_ = Lost;
        states_.resize(size + 1);
        // A step's view before is the one the user had when it began.
        views_.resize(size + 1);
        for (std::size_t k = from + 1; k <= at; ++k)
            views_[k] = fromRun && k == from + 1 ? provisionalView_
                        : typing                 ? safe_
                                                 : states_[k - 1].view;
        states_[at] = Seen(app);
        if (!typing)
            safe_ = states_[at].view;
        if (action.kind == Kind::Save)
            clean_ = at;
        if (at != from && main.History().CanRedo())
            return "a new step left redo steps behind";
        return "";
    }

    void Change(MemoryApp& app, const Action& action) {
        TMain& main = app.main;
        const int length = static_cast<int>(app.note.Text().size());
        switch (action.kind) {
        case Kind::Type:
            app.TypeNote(Texts[action.a]);
            break;
        case Kind::Erase:
            app.TypeNote("");
            break;
        case Kind::MoveCaret:
            app.FocusNoteByUser();
            app.note.MoveCaret(action.text == "select" || length == 0 ? action.a
                                                                      : action.a % (length + 1),
                               action.b);
            break;
        case Kind::Pause:
            app.note.Pause();
            break;
        case Kind::Paste:
            app.clipboard.SetText(Texts[action.a]);
            app.Run(&TMain::mnPasteClick);
            break;
        case Kind::Cut:
            app.Run(&TMain::mnCutClick);
            break;
        case Kind::Click:
        case Kind::DoubleClick: {
            const int rows = main.Doc().olTree.RowCount();
            if (action.kind == Kind::Click)
                app.ClickRow(action.a % rows);
            else
                app.DoubleClickRow(action.a % rows);
            break;
        }
        case Kind::InsNode:
            app.Run(&TMain::mnInsNodeClick);
            break;
        case Kind::AddNode:
            app.Run(&TMain::mnAddNodeClick);
            break;
        case Kind::Delete:
            app.Run(&TMain::mnDelClick);
            break;
        case Kind::LevelRight:
            app.Run(&TMain::mnLevelDownClick);
            break;
        case Kind::Split:
            app.Run(&TMain::mnSplitClick);
            break;
        case Kind::AddText:
            app.openDialog.Answer((folder_ / (action.a == 0 ? "lines.txt" : "empty.txt")).string());
            app.Run(&TMain::mnAddClick);
            break;
        case Kind::Save:
            app.saveDialog.Answer((folder_ / "saved.Trr").string());
            app.Run(&TMain::mnSaveAsClick);
            break;
        case Kind::Undo:
        case Kind::Redo:
            break;
        }
    }

    static constexpr std::size_t Lost = static_cast<std::size_t>(-1);
    std::filesystem::path folder_;
    std::vector<State> states_;
    std::vector<UndoView> views_;
    UndoView safe_;
    bool provisional_ = false;
    UndoView provisionalView_;
    std::size_t clean_ = 0;
};

// The fewest actions, found by dropping runs of them, that still fail.
std::vector<Action> CutDown(Session& session, std::vector<Action> actions) {
    for (std::size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
        for (std::size_t at = 0; at + chunk <= actions.size();) {
            std::vector<Action> fewer = actions;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at),
                        fewer.begin() + static_cast<std::ptrdiff_t>(at + chunk));
            if (!session.Run(fewer).empty())
                actions = std::move(fewer);
            else
                at += chunk;
        }
    }
    return actions;
}

class UndoModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("moriso_undo_model_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "lines.txt", std::ios::binary)
            << "first\r\n\x82\xa0\x82\xa2\r\n" << std::string(300, 'x') << "\r\nlast";
        std::ofstream(folder_ / "empty.txt", std::ios::binary);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(UndoModelTest, EveryStepUndoesAndRedoesToTheFilesASaveWouldHaveWritten) {
    unsigned seeds = 24;
    if (const char* more = std::getenv("MORISO_UNDO_SEEDS"))
        seeds = static_cast<unsigned>(std::strtoul(more, nullptr, 10));
    Session session(folder_);
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        const std::vector<Action> actions = RandomSession(seed, 160);
        const std::string failure = session.Run(actions);
        if (failure.empty())
            continue;
        const std::vector<Action> fewest = CutDown(session, actions);
        std::string steps;
        for (const Action& action : fewest)
            steps += "  " + Describe(action) + "\n";
        ADD_FAILURE() << "seed " << seed << ": " << session.Run(fewest) << "\nsteps, cut down:\n"
                      << steps;
        return;
    }
}

} // namespace
} // namespace moriso
