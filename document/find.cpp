#include "document/find.h"

#include <algorithm>

#include <cstdint>
#include <cstring>

namespace moriso {

namespace {

// Calls `hit(offset)` for each match of `pattern` in `text`, left to right, not overlapping.
template <class Hit> void ForEachHit(std::string_view text, std::string_view pattern, Hit&& hit) {
    if (text.size() < pattern.size())
        return;
    const char* const base = text.data();
    const char* at = base;
    const char* const end = base + text.size();
    while (static_cast<std::size_t>(end - at) >= pattern.size()) {
        const void* found = ::memmem(at, static_cast<std::size_t>(end - at), pattern.data(),
                                     pattern.size());
        if (!found)
            return;
        const auto* p = static_cast<const char*>(found);
        hit(static_cast<std::size_t>(p - base));
        at = p + pattern.size();
    }
}

std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t cr = text.find("\r\n", from);
        if (cr == std::string_view::npos) {
            lines.emplace_back(text.substr(from));
            break;
        }
        lines.emplace_back(text.substr(from, cr - from));
        from = cr + 2;
    }
    return lines;
}

} // namespace

const DocumentSearch::StoreKeys& DocumentSearch::KeysOf(const TStringList& store, bool kana) {
    StoreKeys& k = stored_[kana ? 1 : 0];
    if (k.generation != store.Generation() || k.Lines() > store.Count()) {
        k.generation = store.Generation();
        k.keys.clear();
        k.starts.assign(1, 0);
    }
    const std::vector<std::string>& lines = store.Lines();
    for (std::size_t i = static_cast<std::size_t>(k.Lines()); i < lines.size(); ++i) {
        fold::Append(k.keys, lines[i], kana);
        k.keys += '\n';
        k.starts.push_back(k.keys.size());
    }
    return k;
}

const std::vector<FindMatch>& DocumentSearch::Run(Document& doc, std::string_view pattern,
                                                  bool kana, const PendingNote* pending) {
    matches_.clear();
    kana_ = kana;
    pendingItem_ = pending ? pending->item : 0;
    pendingLines_ = pending ? LinesOf(pending->text) : std::vector<std::string>();
    const std::string keys = fold::Keys(pattern, kana);
    if (keys.empty() || keys.find_first_of("\r\n") != std::string::npos)
        return matches_;

    const TStringList& store = *doc.NoteStore;
    const StoreKeys& stored = KeysOf(store, kana);
    const std::string_view all(stored.keys);
    const std::size_t* const starts = stored.starts.data();
    const int storeLines = store.Count();

    // Headings whose lines follow each other in the store (all of them, after a
    // load or a save) are searched as one run, so that the cost is one byte
    // search of the text however many headings share it. Caption matches wait
    // for the run they fall among, so that every match comes in outline order.
    struct Owner {
        std::int32_t item;
        int end; // the store line after the heading's last
    };
    std::vector<Owner> run;
    int runFrom = 0;
    int runTo = 0;
    std::vector<FindMatch> captions;
    std::size_t captionsDone = 0;
    const auto emitCaptionsUpTo = [&](std::int32_t item) {
        while (captionsDone < captions.size() && captions[captionsDone].item <= item)
            matches_.push_back(captions[captionsDone++]);
    };
    const auto flush = [&] {
        if (!run.empty()) {
            const std::size_t from = starts[runFrom];
            std::size_t owner = 0;
            int line = runFrom;
            int first = runFrom; // the owner's first line
            ForEachHit(all.substr(from, starts[runTo] - from), keys, [&](std::size_t at) {
                const std::size_t offset = from + at;
                while (starts[line + 1] <= offset)
                    ++line;
                while (run[owner].end <= line) {
                    first = run[owner].end;
                    ++owner;
                }
                emitCaptionsUpTo(run[owner].item);
                matches_.push_back({run[owner].item, line - first, offset - starts[line],
                                    keys.size()});
            });
        }
        emitCaptionsUpTo(INT32_MAX);
        captions.clear();
        captionsDone = 0;
        run.clear();
    };

    captionSeen_.resize(static_cast<std::size_t>(std::max(doc.olTree.ItemCount(), 0)));
    std::string scratch;
    std::int32_t item = 0;
    doc.olTree.ForEachItem([&](TOutlineNode& heading) {
        ++item;
        const NoteRange* range = heading.Data();
        const bool whole = range && range->Count > 0 && range->Start >= 0 &&
                           range->Start + range->Count <= storeLines;
        if (item == pendingItem_) {
            flush();
            for (std::size_t line = 0; line < pendingLines_.size(); ++line) {
                scratch.clear();
                fold::Append(scratch, pendingLines_[line], kana);
                ForEachHit(scratch, keys, [&](std::size_t at) {
                    matches_.push_back({item, static_cast<int>(line), at, keys.size()});
                });
            }
            return;
        }
        const std::string& caption = heading.Text();
        const bool emptyNote = !range || range->Count <= 0;
        if (whole && !(run.empty() || range->Start == runTo))
            flush();
        // Most captions are their note's first line; what was found out about a
        // caption holds until the caption or the line changes.
        bool same = false;
        if (whole) {
            CaptionSeen& seen = captionSeen_[static_cast<std::size_t>(item - 1)];
            if (seen.stamp != heading.TextStamp() || seen.generation != store.Generation() ||
                seen.start != range->Start)
                seen = {heading.TextStamp(), store.Generation(), range->Start,
                        caption == store.Lines()[static_cast<std::size_t>(range->Start)]};
            same = seen.same;
        } else {
            same = caption.empty();
        }
        if (!same && !(emptyNote && caption == " ")) {
            scratch.clear();
            fold::Append(scratch, caption, kana);
            ForEachHit(scratch, keys, [&](std::size_t at) {
                captions.push_back({item, FindMatch::CaptionLine, at, keys.size()});
            });
        }
        if (!whole)
            return;
        if (run.empty())
            runFrom = range->Start;
        runTo = range->Start + range->Count;
        run.push_back({item, runTo});
    });
    flush();
    return matches_;
}

std::string_view DocumentSearch::Line(Document& doc, const FindMatch& match) const {
    if (match.item < 1 || match.item > doc.olTree.ItemCount())
        return {};
    TOutlineNode& heading = doc.olTree.Items(match.item);
    if (match.line == FindMatch::CaptionLine)
        return heading.Text();
    if (match.line < 0)
        return {};
    if (match.item == pendingItem_)
        return static_cast<std::size_t>(match.line) < pendingLines_.size()
                   ? std::string_view(pendingLines_[static_cast<std::size_t>(match.line)])
                   : std::string_view();
    const NoteRange* range = heading.Data();
    const TStringList& store = *doc.NoteStore;
    if (!range || match.line >= range->Count || range->Start < 0 ||
        range->Start + match.line >= store.Count())
        return {};
    return store.Lines()[static_cast<std::size_t>(range->Start) +
                         static_cast<std::size_t>(match.line)];
}

fold::Span DocumentSearch::Where(Document& doc, const FindMatch& match) const {
    return fold::SourceSpan(Line(doc, match), kana_, match.keyStart, match.keyLength);
}

} // namespace moriso
