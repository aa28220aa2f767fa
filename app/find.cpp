// Find across all notes: the find bar's commands. The matching and the walk over
// the document are the document's (document/find.h); here the matches meet the
// outline, the editor and the bar.

#include "app/main.h"

#include <algorithm>
#include <vector>

namespace moriso {

namespace {

// Byte offsets in `text` (CR LF breaks) where each line starts.
std::vector<int> LineStarts(const std::string& text) {
    std::vector<int> starts{0};
    for (std::size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2))
        starts.push_back(static_cast<int>(i + 2));
    return starts;
}

} // namespace

void TMain::RunFind() {
    const std::string pattern = findBar.Pattern();
    const bool kana = findBar.Kana();
    if ((moNote.Modified() || editorLinesUnsplit_) && doc_.olTree.ItemCount() > 0) {
        const PendingNote pending{doc_.olTree.SelectedItem(), moNote.Text()};
        search_.Run(doc_, pattern, kana, &pending);
    } else {
        search_.Run(doc_, pattern, kana);
    }
}

int TMain::EditorOffset(int line, std::size_t byte) const {
    const std::vector<int> starts = LineStarts(moNote.Text());
    const int start =
        line < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line)] : 0;
    return start + static_cast<int>(byte);
}

int TMain::FindFromCaret(bool forward, bool fromStart) {
    const std::vector<FindMatch>& matches = search_.Matches();
    const int count = static_cast<int>(matches.size());
    if (count == 0)
        return -1;
    // Still on the match the last step went to: go on from it.
    if (!fromStart && findCurrent_ >= 0 && findCurrent_ < count &&
        findShown_.item == doc_.olTree.SelectedItem() && findShown_.selStart == moNote.SelStart() &&
        findShown_.selLength == moNote.SelLength())
        return forward ? (findCurrent_ + 1) % count : (findCurrent_ + count - 1) % count;

    const std::int32_t selected = doc_.olTree.SelectedItem();
    const auto first = std::lower_bound(
        matches.begin(), matches.end(), selected,
        [](const FindMatch& m, std::int32_t item) { return m.item < item; });
    const auto last = std::upper_bound(
        first, matches.end(), selected,
        [](std::int32_t item, const FindMatch& m) { return item < m.item; });
    const int selStart = moNote.SelStart();
    const int selEnd = selStart + moNote.SelLength();
    // Places in the selected note, the caption before its first line.
    const std::vector<int> starts = LineStarts(moNote.Text());
    const auto place = [&](const FindMatch& m) {
        if (m.line == FindMatch::CaptionLine)
            return -1;
        const int line = m.line < static_cast<int>(starts.size())
                             ? starts[static_cast<std::size_t>(m.line)]
                             : starts.back();
        return line + static_cast<int>(search_.Where(doc_, m).start);
    };
    const int begin = static_cast<int>(first - matches.begin());
    const int end = static_cast<int>(last - matches.begin());
    if (forward) {
        const int from = fromStart ? selStart : selEnd;
        for (int i = begin; i < end; ++i)
            if (place(matches[static_cast<std::size_t>(i)]) >= from)
                return i;
        return end < count ? end : 0;
    }
    for (int i = end - 1; i >= begin; --i)
        if (place(matches[static_cast<std::size_t>(i)]) < selStart)
            return i;
    return begin > 0 ? begin - 1 : count - 1;
}

void TMain::GoToMatch(int index) {
    const std::vector<FindMatch>& matches = search_.Matches();
    if (index < 0 || index >= static_cast<int>(matches.size()))
        return;
    const FindMatch match = matches[static_cast<std::size_t>(index)];
    TOutline& tree = doc_.olTree;
    if (match.item > tree.ItemCount())
        return;
    const bool barHadFocus = findBar.HasFocus();
    if (match.item != tree.SelectedItem()) {
        // As a click on the heading: the outline's enter commits the editor into
        // the heading still selected, the selection moves, and its click shows
        // the note. A heading in a collapsed branch is shown first, or the
        // selection would land on its nearest shown parent.
        tree.Enter();
        std::vector<TOutlineNode*> parents;
        for (TOutlineNode* p = tree.Items(match.item).Parent(); p; p = p->Parent())
            parents.push_back(p);
        for (auto p = parents.rbegin(); p != parents.rend(); ++p)
            if (!(*p)->Expanded())
                (*p)->Expand();
        tree.SetSelectedItem(match.item);
    }
    findCurrent_ = index;
    if (match.line == FindMatch::CaptionLine) {
        moNote.SetSelStart(0);
    } else {
        const fold::Span span = search_.Where(doc_, match);
        moNote.SetSelStart(EditorOffset(match.line, span.start));
        moNote.SetSelLength(static_cast<int>(span.length));
    }
    findShown_ = {tree.SelectedItem(), moNote.SelStart(), moNote.SelLength()};
    // The caret moved: a run of typing ends here, and the next begins at the match.
    EndTypingRun();
    if (barHadFocus)
        findBar.KeepFocus();
}

void TMain::ShowFindCount() {
    findBar.ShowCount(findCurrent_ + 1, FindMatchCount());
    if (findBar.ResultsVisible())
        findBar.ShowResults(FindMatchCount(), findCurrent_);
}

void TMain::mnFindClick() {
    findBar.Show(true);
    pnFindChange();
}

void TMain::mnFindNextClick() {
    if (findBar.Pattern().empty()) {
        mnFindClick();
        return;
    }
    findBar.Show(false);
    RefindKeepingCurrent();
    GoToMatch(FindFromCaret(true, false));
    ShowFindCount();
}

void TMain::mnFindPrevClick() {
    if (findBar.Pattern().empty()) {
        mnFindClick();
        return;
    }
    findBar.Show(false);
    RefindKeepingCurrent();
    GoToMatch(FindFromCaret(false, false));
    ShowFindCount();
}

void TMain::edFindChange() {
    RunFind();
    findCurrent_ = -1;
    GoToMatch(FindFromCaret(true, true));
    ShowFindCount();
}

void TMain::spFindCloseClick() {
    findBar.Close();
    FocusNote();
}

void TMain::spFindListClick() {
    findBar.SetResultsVisible(!findBar.ResultsVisible());
    ShowFindCount();
}

void TMain::lvFindResultsSelect(int row) {
    GoToMatch(row);
    ShowFindCount();
}

void TMain::RefindKeepingCurrent() {
    const std::vector<FindMatch>& before = search_.Matches();
    const FindMatch current = findCurrent_ >= 0 && findCurrent_ < static_cast<int>(before.size())
                                  ? before[static_cast<std::size_t>(findCurrent_)]
                                  : FindMatch{};
    RunFind();
    const std::vector<FindMatch>& now = search_.Matches();
    const auto same = std::find(now.begin(), now.end(), current);
    findCurrent_ =
        current.item != 0 && same != now.end() ? static_cast<int>(same - now.begin()) : -1;
}

void TMain::pnFindChange() {
    if (!findBar.IsOpen())
        return;
    RefindKeepingCurrent();
    ShowFindCount();
}

FindRow TMain::FindRowAt(int row) {
    FindRow out;
    const std::vector<FindMatch>& matches = search_.Matches();
    if (row < 0 || row >= static_cast<int>(matches.size()))
        return out;
    const FindMatch& match = matches[static_cast<std::size_t>(row)];
    if (match.item < 1 || match.item > doc_.olTree.ItemCount())
        return out;
    TOutlineNode& heading = doc_.olTree.Items(match.item);
    out.caption = heading.Text();
    for (const TOutlineNode* p = heading.Parent(); p; p = p->Parent())
        out.path = p->Text() + (out.path.empty() ? "" : " > " + out.path);
    out.line = match.line == FindMatch::CaptionLine ? 0 : match.line + 1;
    out.text = std::string(search_.Line(doc_, match));
    return out;
}

} // namespace moriso
