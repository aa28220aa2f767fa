#pragma once
// Find across all notes: every match of a pattern in a document, in outline
// order. Text is compared by the search keys of platform/text_fold.h: case- and
// width-blind, character by character, never across a line break.
//
// What is searched: every heading's note lines, and its caption where the
// caption differs from the note's first line (so that no match counts twice,
// and the " " of a heading with an empty note matches nothing). The selected
// heading's note can be given as the editor holds it (PendingNote); its lines
// are searched in place of the stored ones, and its caption, which the next
// commit replaces by the first line, is not.
//
// The search keeps the keys of the note store's lines between runs and folds
// only the lines appended since (TStringList::Generation), so that one run over
// a large document costs little more than a byte search of its text.

#include "document/document.h"
#include "platform/text_fold.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moriso {

struct FindMatch {
    static constexpr int CaptionLine = -1;
    std::int32_t item = 0; // the heading's item number
    int line = 0;          // the note's line, 0 for its first; CaptionLine for the caption
    // Where the match lies in the keys of that line (see Where for its bytes).
    std::size_t keyStart = 0;
    std::size_t keyLength = 0;
    bool operator==(const FindMatch&) const = default;
};

// The selected heading's note as the editor holds it: code page 932 bytes with
// CR LF line breaks, lines as the editor counts them.
struct PendingNote {
    std::int32_t item = 0;
    std::string text;
};

class DocumentSearch {
public:
    // Every match of `pattern` (code page 932 bytes) in `doc`, heading by heading
    // in item order; within a heading the caption first, then the lines in
    // order, and left to right in a line, matches not overlapping. An empty
    // pattern, or one that holds a line break, matches nothing. `kana` makes
    // hiragana and katakana equal. The result stays valid until the next Run.
    const std::vector<FindMatch>& Run(Document& doc, std::string_view pattern, bool kana,
                                      const PendingNote* pending = nullptr);
    const std::vector<FindMatch>& Matches() const { return matches_; }

    // The text `match` lies in, as it was searched: the caption, the stored line
    // or the editor's line. Empty when the document no longer has that line.
    std::string_view Line(Document& doc, const FindMatch& match) const;
    // The bytes of `match` within Line(doc, match).
    fold::Span Where(Document& doc, const FindMatch& match) const;

private:
    // The keys of the store's lines in store order, each followed by "\n";
    // starts[i] is where line i's keys begin, starts[lines] the end.
    struct StoreKeys {
        std::uint64_t generation = 0;
        std::string keys;
        std::vector<std::size_t> starts{0};
        int Lines() const { return static_cast<int>(starts.size()) - 1; }
    };
    const StoreKeys& KeysOf(const TStringList& store, bool kana);

    StoreKeys stored_[2]; // without and with the kana option
    // Whether heading i+1's caption was its note's first line, for the caption
    // (TextStamp) and the line (the store's generation and the range's start)
    // it was decided for.
    struct CaptionSeen {
        std::uint64_t stamp = 0;
        std::uint64_t generation = 0;
        int start = -1;
        bool same = false;
    };
    std::vector<CaptionSeen> captionSeen_;
    std::vector<FindMatch> matches_;
    bool kana_ = false;
    std::int32_t pendingItem_ = 0;
    std::vector<std::string> pendingLines_;
};

} // namespace moriso
