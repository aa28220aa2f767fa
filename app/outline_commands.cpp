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
constexpr const char* AddTextFilter = "すべてのファイル(*.*)|*.*";

bool IsOnlyTopLevelHeading(TOutlineNode& node) {
    return node.Level() == 1 && node.Index() == 1 && node.IsLastChild();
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
    CommitNote(doc_.olTree.SelectedItem());
    moNote.Clear();
    WithEditorRestored([this] {
        const std::int32_t inserted =
            doc_.olTree.Insert(doc_.olTree.SelectedItem(), NewHeadingCaption);
        doc_.AttachNewRange(static_cast<std::int16_t>(inserted));
        doc_.olTree.SetSelectedItem(doc_.olTree.SelectedItem() - 1);
    });
    moNote.SetModified(true);
    FocusNote();
}

void TMain::mnAddNodeClick() {
    if (RefusedAtHeadingLimit())
        return;
    CommitNote(doc_.olTree.SelectedItem());
    moNote.Clear();
    WithEditorRestored([this] {
        const auto added = static_cast<std::int16_t>(doc_.olTree.Add(0, NewHeadingCaption));
        doc_.AttachNewRange(added);
        doc_.olTree.SetSelectedItem(static_cast<std::int32_t>(added));
    });
    moNote.SetModified(true);
    FocusNote();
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
    doc_.olTree.Delete(selected);
    ShowNote();
    MarkModified();
}

void TMain::mnLevelDownClick() {
    CommitNote(doc_.olTree.SelectedItem());
    try {
        doc_.olTree.Items(doc_.olTree.SelectedItem()).ChangeLevelBy(1);
        MarkModified();
        ShowNote();
    } catch (const EOutlineError&) {
        beep.Refuse(RefusedLevel);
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
}

void TMain::mnSplitClick() {
    if (RefusedAtHeadingLimit())
        return;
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
    dlOpen.SetFilter(AddTextFilter);
    if (!dlOpen.Execute())
        return;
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
        FocusNote();
    } catch (...) {
        moNote.SetFocus();
        throw;
    }
    moNote.SetFocus();
}

} // namespace moriso
