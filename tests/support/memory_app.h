#pragma once
// MemoryApp: the whole program over in-memory parts (a MemoryWindow) with the
// user's actions; construction also gives the note editor the focus, as the
// first showing of the window does. The user's actions below each run through
// RunGuarded like the real window's events, so a failure reaches `failures`
// (as the message box would show it, with "。") and the test goes on.
//
//   MemoryApp app;
//   app.TypeNote("first line");
//   app.Run(&TMain::mnInsNodeClick);
//   app.ClickItem(2);
//   EXPECT_EQ(app.Caption(2), "first line");

#include "app/memory_window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moriso {

class MemoryApp : public MemoryWindow {
public:
    // The document's files go through `files`: the real disk unless a test
    // hands in its own.
    explicit MemoryApp(IFileSystem& files = SystemFileSystem());

    // A handler of TMain run as an event: a menu item, a shortcut or a button.
    void Run(void (TMain::*handler)());
    // Any step run as an event.
    void Run(const std::function<void()>& step);

    // A click on the outline's `row` (0 is the top shown row): the press gives the
    // outline the focus first (OnEnter while the old heading is still selected),
    // then selects; the release fires OnClick. Each is its own guarded event.
    void ClickRow(int row);
    // ClickRow on the row that shows heading `item`; the heading must be shown.
    void ClickItem(std::int32_t item);
    // A double-click on `row`: press, release, second press (focus and double-click),
    // release.
    void DoubleClickRow(int row);
    // A key pressed in the outline; the outline takes the focus first if it lacks it.
    void TreeKey(TOutline::Key key);
    // The user clicks into the note editor (focus only, no event of TMain).
    void FocusNoteByUser();
    // The user types into the note at its caret; the editor takes the focus first.
    void TypeNote(const std::string& sjis);

    // Looks that tests read often.
    std::string Caption(std::int32_t item);
    NoteRange Range(std::int32_t item);
    std::vector<std::string> StoreLines() const;
    // The note of heading `item` as stored: its range's lines of NoteStore.
    std::vector<std::string> StoredNote(std::int32_t item);
    // The row that shows heading `item`, -1 when it is hidden.
    int RowOf(std::int32_t item);
    // "caption@level" for every heading in item order, space-separated.
    std::string Outline();
};

} // namespace moriso
