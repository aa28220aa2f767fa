// The commands that reshape the outline and move text between notes. Each one
// follows the working-copy rule: commit the editor before the outline changes,
// and hold SuppressTreeClick while the command selects a heading itself, so that
// the OnClick this causes does not load a note over the editor being prepared.

#include "app/main.h"
#include "platform/errors.h"
#include "platform/sjis.h"
#include "platform/text_file.h"

#include <algorithm>
#include <string>

namespace moriso {

namespace {

constexpr const char* NewHeadingCaption = " ";
// Why a command was refused, as the window tells it besides the beep.
constexpr const char* RefusedFull = "見出しは 32767 個までのため、これ以上増やせません";
constexpr const char* RefusedLastHeading =
    "文書には見出しが一つは要るため、この見出しは削除できません";
constexpr const char* RefusedLevel = "上に同じレベルの見出しがないため、レベルを右へ移せません";
constexpr const char* RefusedLevelLeft = "いちばん上のレベルの見出しは、レベルを左へ移せません";
constexpr const char* RefusedMoveUp = "上に同じレベルの見出しがないため、上へ移動できません";
constexpr const char* RefusedMoveDown = "下に同じレベルの見出しがないため、下へ移動できません";
constexpr const char* AddTextFilter = "すべてのファイル(*.*)|*.*";

bool IsOnlyTopLevelHeading(TOutlineNode& node) {
    return node.Level() == 1 && node.Index() == 1 && node.IsLastChild();
}

// The undo item of a heading or subtree a command has just made, `copy` being
// what a save would write of it.
std::unique_ptr<UndoItem> Made(TMain& main, std::int32_t index, SubtreeCopy copy) {
    TOutlineNode& node = main.Doc().olTree.Items(index);
    TOutlineNode* parent = node.Parent();
    const bool expanded = parent ? parent->Expanded() : true;
    return std::make_unique<SubtreeEdit>(true, index, parent ? parent->Index() : 0,
                                         node.Position(), std::move(copy), expanded, expanded);
}

// A heading made by Insert above or Add at end, as a save writes it while the
// editor's empty note for it is not yet committed: no caption, no lines.
SubtreeCopy NewHeading() {
    return {HeadingCopy{0, "", false, {}}};
}

} // namespace

// Runs `steps` with SuppressTreeClick set; whatever happens, the editor is
// visible and SuppressTreeClick is 0 afterwards, so no failure leaves the window
// without its editor or deaf to clicks.
template <class Steps> void TMain::WithEditorRestored(Steps steps) {
    try {
        WithTreeClickSuppressed(steps);
    } catch (...) {
        if (!moNote.Visible())
            moNote.SetVisible(true);
        throw;
    }
}

// A document holds at most MaxHeadings headings: a command that would add one
// more beeps and changes nothing.
bool TMain::RefusedAtHeadingLimit() {
    if (doc_.olTree.ItemCount() < MaxHeadings)
        return false;
    beep.Refuse(RefusedFull);
    return true;
}

void TMain::mnInsNodeClick() {
    if (RefusedAtHeadingLimit())
        return;
    RunStep([this] {
        CommitNote(doc_.olTree.SelectedItem());
        moNote.Clear();
        WithEditorRestored([this] {
            const std::int32_t inserted =
                doc_.olTree.Insert(doc_.olTree.SelectedItem(), NewHeadingCaption);
            doc_.AttachNewRange(static_cast<std::int16_t>(inserted));
            Record(Made(*this, inserted, NewHeading()));
            doc_.olTree.SetSelectedItem(doc_.olTree.SelectedItem() - 1);
        });
        moNote.SetModified(true);
        FocusNote();
    });
}

void TMain::mnAddNodeClick() {
    if (RefusedAtHeadingLimit())
        return;
    RunStep([this] {
        CommitNote(doc_.olTree.SelectedItem());
        moNote.Clear();
        WithEditorRestored([this] {
            const auto added = static_cast<std::int16_t>(doc_.olTree.Add(0, NewHeadingCaption));
            doc_.AttachNewRange(added);
            Record(Made(*this, added, NewHeading()));
            doc_.olTree.SetSelectedItem(static_cast<std::int32_t>(added));
        });
        moNote.SetModified(true);
        FocusNote();
    });
}

void TMain::mnDelClick() {
    if (doc_.olTree.ItemCount() == 1) {
        beep.Refuse(RefusedLastHeading);
        return;
    }
    const std::int32_t selected = doc_.olTree.SelectedItem();
    TOutlineNode& heading = doc_.olTree.Items(selected);
    // Deleting the only top-level heading would leave no heading at all, and every
    // command needs a selected heading.
    if (IsOnlyTopLevelHeading(heading)) {
        beep.Refuse(RefusedLastHeading);
        return;
    }
    RunStep([this, selected, &heading] {
        // The typing goes into the store first, so that undo gives it back with
        // the headings.
        CommitNote(selected);
        TOutlineNode* parent = heading.Parent();
        const bool expanded = parent ? parent->Expanded() : true;
        // A parent that loses its last sub-heading becomes collapsed.
        const bool expandedAfter = expanded && (!parent || parent->ChildCount() > 1);
        Record(std::make_unique<SubtreeEdit>(false, selected, parent ? parent->Index() : 0,
                                             heading.Position(), doc_.CopySubtree(selected),
                                             expanded, expandedAfter));
        doc_.olTree.Delete(selected);
        ShowNote();
        MarkModified();
    });
}

void TMain::MoveHeading(std::int32_t index, OutlinePlace place) {
    TOutline& tree = doc_.olTree;
    TOutlineNode& node = tree.Items(index);
    TOutlineNode* from = node.Parent();
    TOutlineNode* to =
        place.parent == 0 ? nullptr : &tree.Items(tree.ParentNow(index, place.parent));
    SubtreeMove move;
    move.itemBefore = index;
    const OutlinePlace before = tree.PlaceOf(index);
    move.fromParent = before.parent;
    move.fromPosition = before.position;
    move.toParent = place.parent;
    move.toPosition = place.position;
    for (TOutlineNode* parent : {from, to})
        if (parent)
            move.marksBefore.emplace_back(parent->Index(), parent->Expanded());
    move.itemAfter = tree.MoveSubtree(index, place.parent, place.position);
    if (to)
        to->Expand();
    for (TOutlineNode* parent : {from, to})
        if (parent)
            move.marksAfter.emplace_back(parent->Index(), parent->Expanded());
    Record(std::make_unique<MoveEdit>(std::move(move)));
    MarkModified();
    WithTreeClickSuppressed([&] { tree.SetSelectedItem(node.Index()); });
    ShowNote();
    FocusNote();
}

void TMain::mnLevelDownClick() {
    RunStep([this] {
        const std::int32_t selected = doc_.olTree.SelectedItem();
        CommitNote(selected);
        TOutlineNode* parent = doc_.olTree.Items(selected).PreviousSibling();
        if (!parent) {
            beep.Refuse(RefusedLevel);
            return;
        }
        const std::int32_t parentIndex = parent->Index();
        if (!doc_.olTree.MayHoldChildren(parentIndex)) {
            failures.ShowFailure(msg::OutlineTooDeep);
            return;
        }
        MoveHeading(selected, {parentIndex, static_cast<std::size_t>(parent->ChildCount())});
    });
}

void TMain::mnLevelUpClick() {
    RunStep([this] {
        const std::int32_t selected = doc_.olTree.SelectedItem();
        CommitNote(selected);
        TOutlineNode* parent = doc_.olTree.Items(selected).Parent();
        if (!parent) {
            beep.Refuse(RefusedLevelLeft);
            return;
        }
        const OutlinePlace above = doc_.olTree.PlaceOf(parent->Index());
        MoveHeading(selected, {above.parent, above.position + 1});
    });
}

void TMain::mnMoveUpClick() {
    RunStep([this] {
        const std::int32_t selected = doc_.olTree.SelectedItem();
        CommitNote(selected);
        const OutlinePlace place = doc_.olTree.PlaceOf(selected);
        if (place.position == 0) {
            beep.Refuse(RefusedMoveUp);
            return;
        }
        MoveHeading(selected, {place.parent, place.position - 1});
    });
}

void TMain::mnMoveDownClick() {
    RunStep([this] {
        const std::int32_t selected = doc_.olTree.SelectedItem();
        CommitNote(selected);
        if (doc_.olTree.Items(selected).IsLastChild()) {
            beep.Refuse(RefusedMoveDown);
            return;
        }
        const OutlinePlace place = doc_.olTree.PlaceOf(selected);
        MoveHeading(selected, {place.parent, place.position + 1});
    });
}

void TMain::olTreeDrop(std::int32_t heading, std::int32_t target, DropZone zone) {
    const std::optional<OutlinePlace> place = doc_.olTree.DropPlace(heading, target, zone);
    if (!place || *place == doc_.olTree.PlaceOf(heading))
        return;
    RunStep([this, heading, &place] {
        CommitNote(doc_.olTree.SelectedItem());
        MoveHeading(heading, *place);
    });
}

// Cut and paste are steps of their own, between the typing before and after.
void TMain::mnCutClick() {
    EndTypingRun();
    moNote.CutToClipboard();
    EndTypingRun();
}

void TMain::mnCopyClick() {
    moNote.CopyToClipboard();
    moNote.SetSelLength(0);
    EndTypingRun();
}

void TMain::mnPasteClick() {
    EndTypingRun();
    // A paste that would take the note past what the store can hold is taken
    // back, and the editor is left as it was.
    const std::string before = moNote.Text();
    const int selStart = moNote.SelStart();
    const int selLength = moNote.SelLength();
    const bool modified = moNote.Modified();
    moNote.PasteFromClipboard();
    try {
        RefuseUnlessNoteFits(static_cast<long long>(sjis::StoredLineCount(moNote.Text())));
    } catch (const ELimitError&) {
        moNote.SetText(before);
        moNote.SetSelStart(selStart);
        moNote.SetSelLength(selLength);
        moNote.SetModified(modified);
        throw;
    }
    EndTypingRun();
}

void TMain::mnSplitClick() {
    if (RefusedAtHeadingLimit())
        return;
    RunStep([this] { Split(); });
}

void TMain::Split() {
    const std::vector<std::string> linesBefore =
        moNote.Modified() ? EditorLines() : doc_.NoteLines(doc_.olTree.SelectedItem());
    const std::string pendingCaptionBefore = PendingCaption();
    // What a failed split puts back: the split heading, selected, with its note in
    // the editor as it was before the command.
    const std::int32_t selected = doc_.olTree.SelectedItem();
    TOutlineNode* split = selected > 0 ? &doc_.olTree.Items(selected) : nullptr;
    const std::string textBefore = moNote.Text();
    const std::string captionBefore = split ? split->Text() : std::string();
    const int selStartBefore = moNote.SelStart();
    const int selLengthBefore = moNote.SelLength();
    const bool modifiedBefore = moNote.Modified();
    TOutlineNode* made = nullptr;
    bool splitCommitted = false;

    // The text before the caret goes to the new heading above, the rest stays;
    // the text itself is moved, so the clipboard keeps what the user put there.
    const auto caret = static_cast<std::size_t>(std::max(selStartBefore, 0));
    const std::string before = textBefore.substr(0, std::min(caret, textBefore.size()));
    const std::string after = textBefore.substr(before.size());
    // Both parts must fit the store beside the other notes; the heading split
    // keeps its lines until the new heading's are stored.
    RefuseUnlessNoteFits(static_cast<long long>(sjis::StoredLineCount(before)) +
                         static_cast<long long>(sjis::StoredLineCount(after)));

    try {
        moNote.SetVisible(false);
        if (!before.empty()) {
            moNote.SetText(after);
            moNote.SetModified(true);
        }
        WithTreeClickSuppressed([&] {
            made = &doc_.olTree.Items(doc_.olTree.Insert(doc_.olTree.SelectedItem(), ""));
            const bool willCommit = moNote.Modified();
            CommitNote(doc_.olTree.SelectedItem());
            splitCommitted = willCommit;
            moNote.Clear();
            if (!before.empty()) {
                moNote.SetText(before);
                moNote.SetModified(true);
            }
            doc_.AttachNewRange(static_cast<std::int16_t>(doc_.olTree.SelectedItem() - 1));
            doc_.olTree.SetSelectedItem(doc_.olTree.SelectedItem() - 1);
            CommitNote(doc_.olTree.SelectedItem());
            moNote.SetVisible(true);
            moNote.SetFocus();
        });
        const std::int32_t madeIndex = made->Index();
        Record(Made(*this, madeIndex, doc_.CopySubtree(madeIndex)));
        Record(NoteEdit::Between(madeIndex + 1, linesBefore, doc_.NoteLines(madeIndex + 1),
                                 pendingCaptionBefore, split->Text()));
    } catch (...) {
        // Each repair is tried on its own: one failing must not keep the next
        // from leaving the editor visible and the outline listening.
        WithTreeClickSuppressed([&] {
            try {
                if (made)
                    doc_.olTree.Delete(made->Index());
                if (split)
                    doc_.olTree.SetSelectedItem(split->Index());
            } catch (...) {
            }
        });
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
    RunStep([this] { AddText(); });
}

namespace {

// Heading `index`'s note as the store holds it after Add text appended `added`
// to `before`: as a rule exactly `before` and then `added`, whose lines are then
// moved rather than copied, since a file can be large.
std::vector<std::string> StoredAfterAdding(Document& doc, std::int32_t index,
                                           const std::vector<std::string>& before,
                                           TStringList& added) {
    const NoteRange& range = doc.RangeOf(index);
    const auto kept = static_cast<int>(before.size());
    bool joined = range.Count == kept + added.Count();
    for (int j = 0; joined && j < range.Count; ++j)
        joined = doc.NoteStore->Strings(range.Start + j) ==
                 (j < kept ? before[static_cast<std::size_t>(j)] : added.Strings(j - kept));
    if (!joined)
        return doc.NoteLines(index);
    std::vector<std::string> after = before;
    after.reserve(before.size() + static_cast<std::size_t>(added.Count()));
    for (int j = 0; j < added.Count(); ++j)
        after.push_back(added.Extract(j));
    return after;
}

} // namespace

void TMain::AddText() {
    dlOpen.SetFilter(AddTextFilter);
    if (!dlOpen.Execute())
        return;
    const std::int32_t selected = doc_.olTree.SelectedItem();
    const std::vector<std::string> linesBefore = EditorLines();
    const std::string captionBefore = PendingCaption();
    TStringList lines;
    const bool modifiedBefore = moNote.Modified();
    try {
        const ConvertedText read = ReadTextFile(files, dlOpen.FileName(), lines);
        // The note with the file added must fit the store: refused before the
        // editor changes, so nothing is half added.
        std::size_t added = 0;
        for (const std::string& line : lines.Lines())
            added += sjis::PieceCount(line);
        RefuseUnlessNoteFits(static_cast<long long>(sjis::StoredLineCount(moNote.Text())) +
                             static_cast<long long>(added));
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
        if (read.encoding != TextEncoding::ShiftJis)
            moNote.Notify(std::string(EncodingName(read.encoding)) + " のファイルとして読み込みました");
        moNote.ReportReplaced(read.replaced);
        CommitNote(doc_.olTree.SelectedItem());
        Record(NoteEdit::Between(selected, linesBefore, StoredAfterAdding(doc_, selected, linesBefore, lines),
                                 captionBefore, doc_.olTree.Items(selected).Text()));
        FocusNote();
    } catch (...) {
        moNote.SetFocus();
        throw;
    }
    moNote.SetFocus();
}

} // namespace moriso
