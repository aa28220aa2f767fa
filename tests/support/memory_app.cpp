/*
 * Plays a user's presses and keys on the in-memory window and reads back what the document then
 * holds. The outline's presses and keys go through Run, whose RunGuarded gathers what fails in
 * `failures`, so one gesture may be several events that fail apart. The focus is shared state: it
 * is asked or moved before the outline gets its event. The readers look at the document directly,
 * unguarded, by heading numbers that start at 1.
 */
#include "support/memory_app.h"

#include "app/guard.h"

namespace moriso {

MemoryApp::MemoryApp(IFileSystem& files) : MemoryWindow(files) {
    note.SetFocus();
}

void MemoryApp::Run(void (TMain::*handler)()) {
    RunGuarded(failures, [this, handler] { (main.*handler)(); });
}

void MemoryApp::Run(const std::function<void()>& step) {
    RunGuarded(failures, step);
}

void MemoryApp::ClickRow(int row) {
    const bool entering = focus.TakeForPress(MemoryFocus::Control::Tree);
    Run([this, row, entering] { main.Doc().olTree.UserPress(row, entering); });
    Run([this, row] { main.Doc().olTree.UserRelease(row); });
}

void MemoryApp::ClickItem(std::int32_t item) {
    ClickRow(RowOf(item));
}

void MemoryApp::DoubleClickRow(int row) {
    ClickRow(row);
    // The second press takes the focus back from the editor that the first click's
    // OnClick focused; the outline keeps it, as the double-click fires no OnClick.
    const bool entering = focus.TakeForPress(MemoryFocus::Control::Tree);
    Run([this, row, entering] { main.Doc().olTree.UserDoubleClick(row, entering); });
    Run([this, row] { main.Doc().olTree.UserRelease(row); });
}

void MemoryApp::TreeKey(TOutline::Key key) {
    // The focus moves only when it is elsewhere, and as an event of its own, so a failure there is
    // kept and the key is still sent.
    if (focus.Focused() != MemoryFocus::Control::Tree)
        Run([this] { focus.SetFocus(MemoryFocus::Control::Tree); });
    Run([this, key] { main.Doc().olTree.UserKey(key); });
}

void MemoryApp::FocusNoteByUser() {
    focus.SetFocus(MemoryFocus::Control::Note);
}

void MemoryApp::TypeNote(const std::string& sjis) {
    FocusNoteByUser();
    note.Type(sjis);
}

std::string MemoryApp::Caption(std::int32_t item) {
    return main.Doc().olTree.Items(item).Text();
}

NoteRange MemoryApp::Range(std::int32_t item) {
    return main.Doc().RangeOf(item);
}

std::vector<std::string> MemoryApp::StoreLines() const {
    return main.Doc().NoteStore ? main.Doc().NoteStore->Lines() : std::vector<std::string>();
}

// A range of 0 lines gives an empty list without touching NoteStore.
std::vector<std::string> MemoryApp::StoredNote(std::int32_t item) {
    const NoteRange range = Range(item);
    std::vector<std::string> lines;
    for (int j = 0; j < range.Count; ++j)
        lines.push_back(main.Doc().NoteStore->Strings(range.Start + j));
    return lines;
}

// Compares node addresses, so headings with equal captions are told apart.
int MemoryApp::RowOf(std::int32_t item) {
    TOutlineNode* node = &main.Doc().olTree.Items(item);
    for (int row = 0; row < main.Doc().olTree.RowCount(); ++row)
        if (&main.Doc().olTree.Row(row) == node)
            return row;
    return -1;
}

// Captions a and b, with b one level deeper, give "a@1 b@2".
std::string MemoryApp::Outline() {
    std::string out;
    for (std::int32_t i = 1; i <= main.Doc().olTree.ItemCount(); ++i) {
        TOutlineNode& node = main.Doc().olTree.Items(i);
        if (!out.empty())
            out += ' ';
        out += node.Text() + "@" + std::to_string(node.Level());
    }
    return out;
}

} // namespace moriso
