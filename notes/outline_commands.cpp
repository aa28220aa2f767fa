// The commands that reshape the outline and move text between notes. Each one
// follows the working-copy rule: commit the editor before the outline changes,
// and hold SuppressTreeClick while the command selects a heading itself, so that
// the OnClick this causes does not load a note over the editor being prepared.

#include "app/main.h"
#include "platform/errors.h"

#include <vector>

namespace moriso {

namespace {

constexpr const char* NewHeadingCaption = " ";
constexpr const char* AddTextFilter = "すべてのファイル(*.*)|*.*";

// Runs `steps`; whatever happens, the editor is visible and SuppressTreeClick is
// 0 afterwards, so no failure leaves the window without its editor or deaf to clicks.
template <class Steps> void WithEditorRestored(TMain& main, Steps steps) {
    try {
        steps();
    } catch (...) {
        main.SuppressTreeClick = 0;
        if (!main.moNote.Visible())
            main.moNote.SetVisible(true);
        throw;
    }
}

// The headings of the subtree under `top`, `top` included.
std::vector<TOutlineNode*> Subtree(TOutlineNode& top) {
    std::vector<TOutlineNode*> nodes;
    std::vector<TOutlineNode*> pending{&top};
    while (!pending.empty()) {
        TOutlineNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (int i = 0; i < node->ChildCount(); ++i)
            pending.push_back(&node->Child(i));
    }
    return nodes;
}

// A document holds at most MaxHeadings headings: a command that would add one
// more beeps and changes nothing.
bool RefusedAtHeadingLimit(TMain& main) {
    if (main.olTree.ItemCount() < TMain::MaxHeadings)
        return false;
    main.parts.beep.Beep();
    return true;
}

bool IsOnlyTopLevelHeading(TOutlineNode& node) {
    return node.Level() == 1 && node.Index() == 1 && node.IsLastChild();
}

} // namespace

void TMain::mnInsNodeClick() {
    if (RefusedAtHeadingLimit(*this))
        return;
    CommitNote(olTree.SelectedItem());
    moNote.Clear();
    WithEditorRestored(*this, [this] {
        SuppressTreeClick = 1;
        const std::int32_t inserted = olTree.Insert(olTree.SelectedItem(), NewHeadingCaption);
        AttachNewRange(static_cast<std::int16_t>(inserted));
        olTree.SetSelectedItem(olTree.SelectedItem() - 1);
        SuppressTreeClick = 0;
    });
    moNote.SetModified(true);
    FocusNote();
}

void TMain::mnAddNodeClick() {
    if (RefusedAtHeadingLimit(*this))
        return;
    CommitNote(olTree.SelectedItem());
    moNote.Clear();
    WithEditorRestored(*this, [this] {
        SuppressTreeClick = 1;
        const auto added = static_cast<std::int16_t>(olTree.Add(0, NewHeadingCaption));
        AttachNewRange(added);
        olTree.SetSelectedItem(static_cast<std::int32_t>(added));
        SuppressTreeClick = 0;
    });
    moNote.SetModified(true);
    FocusNote();
}

void TMain::mnDelClick() {
    if (olTree.ItemCount() == 1) {
        parts.beep.Beep();
        return;
    }
    const std::int32_t selected = olTree.SelectedItem();
    TOutlineNode& heading = olTree.Items(selected);
    // Deleting the only top-level heading would leave no heading at all, and every
    // command needs a selected heading.
    if (IsOnlyTopLevelHeading(heading)) {
        parts.beep.Beep();
        return;
    }
    for (TOutlineNode* node : Subtree(heading)) {
        delete static_cast<NoteRange*>(node->Data());
        node->SetData(nullptr);
    }
    olTree.Delete(selected);
    ShowNote();
    DocModified = 1;
}

void TMain::mnLevelDownClick() {
    CommitNote(olTree.SelectedItem());
    try {
        olTree.Items(olTree.SelectedItem()).ChangeLevelBy(1);
        DocModified = 1;
        ShowNote();
    } catch (const EOutlineError&) {
        parts.beep.Beep();
    }
}

void TMain::mnCutClick() {
    moNote.CutToClipboard();
}

void TMain::mnCopyClick() {
    moNote.CopyToClipboard();
    moNote.SetSelLength(0);
}

void TMain::mnPasteClick() {
    moNote.PasteFromClipboard();
}

void TMain::mnSplitClick() {
    if (RefusedAtHeadingLimit(*this))
        return;
    // What a failed split puts back: the split heading, selected, with its note in
    // the editor as it was before the command.
    const std::int32_t selected = olTree.SelectedItem();
    TOutlineNode* split = selected > 0 ? &olTree.Items(selected) : nullptr;
    const std::string textBefore = moNote.Text();
    const std::string captionBefore = split ? split->Text() : std::string();
    const int selStartBefore = moNote.SelStart();
    const int selLengthBefore = moNote.SelLength();
    const bool modifiedBefore = moNote.Modified();
    TOutlineNode* made = nullptr;
    bool splitCommitted = false;

    try {
        moNote.SetVisible(false);
        const int caret = moNote.SelStart();
        moNote.SetSelStart(0);
        moNote.SetSelLength(caret);
        moNote.CutToClipboard();
        SuppressTreeClick = 1;
        made = &olTree.Items(olTree.Insert(olTree.SelectedItem(), ""));
        const bool willCommit = moNote.Modified();
        CommitNote(olTree.SelectedItem());
        splitCommitted = willCommit;
        moNote.Clear();
        moNote.PasteFromClipboard();
        AttachNewRange(static_cast<std::int16_t>(olTree.SelectedItem() - 1));
        olTree.SetSelectedItem(olTree.SelectedItem() - 1);
        CommitNote(olTree.SelectedItem());
        moNote.SetVisible(true);
        moNote.SetFocus();
        SuppressTreeClick = 0;
    } catch (...) {
        // Each repair is tried on its own: one failing must not keep the next
        // from leaving the editor visible and the outline listening.
        SuppressTreeClick = 1;
        try {
            if (made) {
                delete static_cast<NoteRange*>(made->Data());
                made->SetData(nullptr);
                olTree.Delete(made->Index());
            }
            if (split)
                olTree.SetSelectedItem(split->Index());
        } catch (...) {
        }
        SuppressTreeClick = 0;
        try {
            if (split && splitCommitted)
                split->SetText(captionBefore);
            moNote.SetWordWrap(true);
            moNote.SetText(textBefore);
            moNote.SetSelStart(selStartBefore);
            moNote.SetSelLength(selLengthBefore);
            // The heading's stored note may now be the part after the caret; the
            // mark makes the next commit store the whole note again.
            moNote.SetModified(modifiedBefore || splitCommitted);
        } catch (...) {
        }
        moNote.SetVisible(true);
        moNote.SetFocus();
        throw;
    }
}

void TMain::mnAddClick() {
    dlOpen.SetFilter(AddTextFilter);
    if (!dlOpen.Execute())
        return;
    TStringList lines;
    const bool modifiedBefore = moNote.Modified();
    try {
        lines.LoadFromFile(dlOpen.FileName());
        moNote.SetWordWrap(false);
        try {
            moNote.AddStrings(lines);
        } catch (...) {
            // Switching word wrap off cleared the mark; pending edits keep it.
            if (modifiedBefore)
                moNote.SetModified(true);
            throw;
        }
        moNote.SetModified(true);
        CommitNote(olTree.SelectedItem());
        FocusNote();
    } catch (...) {
        moNote.SetFocus();
        throw;
    }
    moNote.SetFocus();
}

} // namespace moriso
