/*
 * Turns a string of bytes into user steps and plays them on a fresh MemoryApp, checking the
 * document after each step. Decode makes the steps, Run carries them out, and the first broken
 * rule ends the run with the step's number and description. Text that goes into the note is
 * remembered in `entered_`, and CheckNothingLost looks for it in the document until a step that
 * may rightly remove text clears the list. A save that reports no failure is loaded into a second
 * MemoryApp and compared heading by heading. The files offered to the add-text step are written
 * once, by the constructor, with the text each should bring.
 */
#include "support/soak.h"

#include "app/guard.h"
#include "platform/sjis.h"
#include "platform/text_fold.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace moriso::testing {

namespace {

// Scripts name these by number, so a new entry before Count changes what existing scripts do.
// Count is only the divisor and the table size; no script byte decodes to it.
enum class Op {
    Type,
    Click,
    DoubleClick,
    Key,
    InsNode,
    AddNode,
    Del,
    LevelDown,
    Cut,
    Copy,
    Paste,
    Split,
    AddText,
    Select,
    OutsideClipboard,
    Save,
    Load,
    FocusNote,
    Find,
    Count
};

const char* const OpNames[] = {
    "type",       "click",  "double-click", "key",    "insert above",
    "add at end", "delete", "level right",  "cut",    "copy",
    "paste",      "split",  "add text",     "select", "clipboard from outside",
    "save",       "load",   "focus note",   "find"};
// Checks the number of names only; their order must be kept the same as Op's by hand.
static_assert(std::size(OpNames) == static_cast<std::size_t>(Op::Count));

// What typed and pasted text is made of: ASCII, TAB, line breaks of every
// kind, double-byte characters (one with a trail byte that is "\"), a lone lead
// byte, and the two bytes a document cannot hold.
const char* const Pieces[] = {"a",        "b",        " ",        "\t",   "\r\n", "\r", "\n",
                              "\x82\xA0", "\x83\x5C", "\x88\x9F", "\x81", "xyz",  "\0", "\x1A"};
constexpr std::size_t PieceCount = std::size(Pieces);

// The 12 is the place of "\0" in Pieces and must move with it. With 14 pieces, the byte 26 gives
// 26 % 14 = 12, the NUL.
std::string Piece(unsigned char b) {
    const std::size_t i = b % PieceCount;
    // "\0" as a C string is empty: the one piece that must be given its length.
    return i == 12 ? std::string(1, '\0') : std::string(Pieces[i]);
}

// What a find step does with its pattern: types it into the bar, or steps to
// the next or the previous match, or closes the bar.
const char* const FindSteps[] = {"as typed", "next", "previous", "close"};

// One decoded step. `arg` and `arg2` are raw script bytes, brought into range only when the step
// runs, since the range may depend on the document at that moment. `raw` points into the script,
// so it is valid only as long as the script's bytes are.
struct Step {
    Op op;
    int arg = 0;
    int arg2 = 0;
    std::string text;
    std::string_view raw; // the script bytes of this step
};

// Reads past the end give 0 and do not move the position. So a script cut off in the middle of a
// step still decodes, and any bytes at all are a script.
class Reader {
public:
    explicit Reader(std::string_view script) : script_(script) {}
    bool AtEnd() const { return pos_ >= script_.size(); }
    std::size_t Pos() const { return pos_; }
    unsigned char Next() {
        return pos_ < script_.size() ? static_cast<unsigned char>(script_[pos_++]) : 0;
    }

private:
    std::string_view script_;
    std::size_t pos_ = 0;
};

// The same bytes always give the same steps, whatever the program does with them; Describe and Run
// both rely on this to number steps alike. Each round takes at least one byte, so the loop ends.
std::vector<Step> Decode(std::string_view script) {
    std::vector<Step> steps;
    Reader in(script);
    while (!in.AtEnd()) {
        const std::size_t begin = in.Pos();
        // With 19 operations, the byte 34 gives 34 % 19 = 15, a save.
        Step s{static_cast<Op>(in.Next() % static_cast<int>(Op::Count)), 0, 0, {}, {}};
        switch (s.op) {
        case Op::Type:
        case Op::OutsideClipboard: {
            const unsigned char n = in.Next();
            if (n >= 240) {
                // Now and then a line longer than a note line may be, with
                // double-byte characters across every place a split could fall.
                s.text = std::string(n % 2, 'L');
                // From 240 to 255, n % 16 runs from 0 to 15, so the line has 80 to 260 groups of
                // three bytes. For n = 245 that is 80 + 5 * 12 = 140 groups, 420 bytes, and the
                // odd n puts one more L in front, which shifts where the double-byte characters
                // start.
                for (int i = 0; i < 80 + n % 16 * 12; ++i)
                    s.text += "L\x82\xA0";
                s.text += Piece(in.Next());
            } else {
                // 0 to 23 pieces; with none, the step types or copies an empty text.
                for (int i = 0; i < n % 24; ++i)
                    s.text += Piece(in.Next());
            }
            break;
        }
        case Op::Click:
        case Op::DoubleClick:
        case Op::Key:
        case Op::AddText:
            s.arg = in.Next();
            break;
        case Op::Select:
            s.arg = in.Next();
            s.arg2 = in.Next();
            break;
        case Op::Find: {
            s.arg = in.Next();
            const unsigned char n = in.Next();
            // One to three pieces, so a pattern is never built from nothing.
            for (int i = 0; i < n % 3 + 1; ++i)
                s.text += Piece(in.Next());
            break;
        }
        default:
            break;
        }
        // Pos stops at the end of the script, so a step completed with zeros has only its real
        // bytes here.
        s.raw = script.substr(begin, in.Pos() - begin);
        steps.push_back(std::move(s));
    }
    return steps;
}

// A line as a document holds it: NUL and Ctrl+Z, which no document can hold,
// as "?". Written out here rather than taken from the program, so that the
// check finds a fault in the program's rule.
std::string AsStored(std::string line) {
    std::replace(line.begin(), line.end(), '\0', '?');
    std::replace(line.begin(), line.end(), '\x1A', '?');
    return line;
}

// Escapes the quote and the backslash too, so text shown between quotes can be read back without
// doubt. The double-byte character 82 A0 comes out as \x82\xA0.
std::string Printable(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the closing NUL; `c` being unsigned
            // keeps it to two digits.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Shows a row or key argument as the script has it, before Run reduces it: the row meant depends
// on how many rows are shown when the step runs.
std::string Describe(const Step& s) {
    std::string d = OpNames[static_cast<int>(s.op)];
    switch (s.op) {
    case Op::Type:
    case Op::OutsideClipboard:
        return d + " '" + Printable(s.text) + "'";
    case Op::Click:
    case Op::DoubleClick:
    case Op::Key:
    case Op::AddText:
        return d + " " + std::to_string(s.arg);
    case Op::Select:
        return d + " " + std::to_string(s.arg) + " " + std::to_string(s.arg2);
    case Op::Find:
        return d + " " + FindSteps[s.arg % 4] + " '" + Printable(s.text) + "'";
    default:
        return d;
    }
}

// Durability is the kill test's subject; here the flushes only cost time.
class NoFlushFileSystem final : public ForwardingFileSystem {
public:
    int StartFlush(int) override { return 0; }
    int Sync(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};

// What must survive a save and a load: level, caption and note lines of one heading, compared
// member by member.
struct HeadingView {
    int level;
    std::string caption;
    std::vector<std::string> note;
    bool operator==(const HeadingView&) const = default;
};

// `bytes` without its line breaks.
std::string Unbroken(std::string_view bytes) {
    // Working byte by byte cannot cut a double-byte character, as no Shift-JIS trail byte is a CR
    // or LF.
    std::string out;
    for (const char c : bytes)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

// Takes the notes from the store, not from the editor, so text still pending in the editor is not
// part of the view.
std::vector<HeadingView> View(MemoryApp& app) {
    std::vector<HeadingView> view;
    for (std::int32_t i = 1; i <= app.main.Doc().olTree.ItemCount(); ++i) {
        TOutlineNode& node = app.main.Doc().olTree.Items(i);
        view.push_back({node.Level(), node.Text(), app.StoredNote(i)});
    }
    return view;
}

} // namespace

// `addFiles_` and `addedText_` run in parallel: the text at an index is what the file at that
// index should bring, in the document's encoding and without line breaks. Each write must
// therefore be followed by its expected text.
Soak::Soak(const std::string& folder)
    : folder_(folder), base_(folder + "/soak"), fs_(std::make_unique<NoFlushFileSystem>()) {
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
        addFiles_.push_back(folder_ + "/" + name);
    };
    write("plain.txt", "one\r\n\x82\xA0\x82\xA2\r\nthree");
    addedText_.push_back("one\x82\xA0\x82\xA2three");
    // The 300 w's exceed the 255 bytes of a stored line, and the breaks are a lone CR, a lone LF
    // and a CR LF. The expected text stops at the Ctrl+Z, so what follows it in the file is not
    // looked for.
    write("mixed.txt", std::string(300, 'w') + "\rcr\nlf\r\n\t tab\x1A"
                                               "after");
    addedText_.push_back(std::string(300, 'w') + "crlf\t tab");
    // UTF-8: a long Japanese line, and an emoji the document cannot hold.
    std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\r\n";
    std::string utf8Sjis = "\x93\xFA\x96\x7B";
    for (int i = 0; i < 150; ++i) {
        // The literal is in two parts because "a" is a hex digit and would otherwise be read as
        // part of the escape before it. The 150 pairs make 450 bytes in the document's encoding,
        // again more than one stored line.
        utf8 += "\xE3\x81\x82" "a"; // "あa"
        utf8Sjis += "\x82\xA0" "a";
    }
    utf8 += "\r\n\xF0\x9F\x98\x80!\r\n";
    utf8Sjis += "?!";
    write("utf8.txt", utf8);
    addedText_.push_back(utf8Sjis);
    write("empty.txt", "");
    addedText_.push_back("");
    // The expected text is left empty, so Entered keeps nothing and these 3000 lines are not
    // looked for later.
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    write("many.txt", many);
    addedText_.push_back("");
    addFiles_.push_back(folder_ + "/missing.txt");
    // A path that exists but is no regular file, beside one that does not exist. Neither has an
    // expected text of its own; the resize below gives both an empty one.
    const std::string fifo = folder_ + "/fifo";
    ::mkfifo(fifo.c_str(), 0600);
    addFiles_.push_back(fifo);
    addedText_.resize(addFiles_.size());
}

Soak::~Soak() = default;

// One line per step, in order, so line k is the step that Run reports as "step k". The free
// Describe needs its namespace here, as the member of the same name hides it.
std::vector<std::string> Soak::Describe(std::string_view script) {
    std::vector<std::string> lines;
    for (const Step& s : Decode(script))
        lines.push_back(testing::Describe(s));
    return lines;
}

// Returns an empty string when every step kept the rules. The document, the saved set and
// `entered_` start afresh, so a result depends on the script and not on earlier runs; `steps_` and
// `saves_` go on counting across runs.
std::string Soak::Run(std::string_view script) {
    std::remove((base_ + ".Trr").c_str());
    std::remove((base_ + ".Txt").c_str());
    std::remove((base_ + ".DAT").c_str());
    app_ = std::make_unique<MemoryApp>(*fs_);
    entered_.clear();
    MemoryApp& app = *app_;
    TMain& m = app.main;
    const std::vector<Step> steps = Decode(script);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Step& s = steps[k];
        ++steps_;
        std::string broken;
        switch (s.op) {
        // Typing over a selection replaces it, and the selected text may be some that was entered
        // before. The list is cleared first and the new text added after, so that the new text is
        // still looked for.
        case Op::Type:
            if (app.note.SelLength() > 0)
                entered_.clear();
            app.TypeNote(s.text);
            Entered(s.text);
            break;
        case Op::Click:
            // The divisor is one more than the rows shown, so a click can also fall just below the
            // last row: with 3 rows, 7 % 4 = 3, while the rows are 0 to 2.
            app.ClickRow(s.arg % (m.Doc().olTree.RowCount() + 1));
            break;
        case Op::DoubleClick:
            app.DoubleClickRow(s.arg % (m.Doc().olTree.RowCount() + 1));
            break;
        case Op::Key:
            app.TreeKey(static_cast<TOutline::Key>(s.arg % 8));
            break;
        case Op::InsNode:
            app.Run(&TMain::mnInsNodeClick);
            break;
        case Op::AddNode:
            app.Run(&TMain::mnAddNodeClick);
            break;
        // Cleared before the step runs and whether or not it succeeds. After a failure the loss
        // check merely has less to look for; it never reports text that was deleted on purpose.
        case Op::Del:
            entered_.clear();
            app.Run(&TMain::mnDelClick);
            break;
        case Op::LevelDown:
            app.Run(&TMain::mnLevelDownClick);
            break;
        case Op::Cut:
            entered_.clear();
            app.Run(&TMain::mnCutClick);
            break;
        case Op::Copy:
            app.Run(&TMain::mnCopyClick);
            break;
        case Op::Paste: {
            if (app.note.SelLength() > 0)
                entered_.clear();
            // A paste can end without a failure and still leave the note as it was, so the
            // clipboard's text counts as entered only when the editor's text has changed.
            const std::string before = app.note.Text();
            app.Run(&TMain::mnPasteClick);
            if (app.failures.shown.empty() && app.note.Text() != before)
                Entered(app.clipboard.Text());
            break;
        }
        case Op::Split:
            app.Run(&TMain::mnSplitClick);
            break;
        case Op::AddText: {
            // The one choice beyond the files answers the dialog with no file. With 7 files, arg
            // 10 gives 10 % 8 = 2, the UTF-8 file, and arg 15 gives 7, no file.
            const std::size_t choice = static_cast<std::size_t>(s.arg) % (addFiles_.size() + 1);
            if (choice < addFiles_.size())
                app.openDialog.Answer(addFiles_[choice]);
            else
                app.openDialog.Answer(std::nullopt);
            app.failures.shown.clear();
            app.Run(&TMain::mnAddClick);
            if (app.failures.shown.empty() && choice < addFiles_.size())
                Entered(addedText_[choice]);
            // The emoji of the UTF-8 file is stored as "?", and the notice names it.
            if (app.failures.shown.empty() && choice < addFiles_.size() &&
                addFiles_[choice].ends_with("utf8.txt") &&
                app.note.ReplacedCharacters().find("\xF0\x9F\x98\x80") == std::string::npos)
                broken = "the notice does not name the emoji the UTF-8 file lost";
            break;
        }
        case Op::Select: {
            app.FocusNoteByUser();
            const int size = static_cast<int>(app.note.Text().size());
            // Scales 0..255 to the whole text, its end included: with 100 bytes, arg 128 gives 128
            // * 101 / 256 = 50 and arg 255 gives 100. The place is counted in bytes, so it may
            // fall inside a double-byte character.
            app.note.SetSelStart(s.arg * (size + 1) / 256);
            app.note.SetSelLength(s.arg2 % 64);
            break;
        }
        case Op::OutsideClipboard:
            app.clipboard.SetText(s.text);
            break;
        case Op::Save:
            // With the list emptied first, an empty list afterwards means that this save
            // succeeded. A save that fails is not read back.
            app.failures.shown.clear();
            app.Run([&] { m.SaveDocument(base_); });
            if (app.failures.shown.empty()) {
                ++saves_;
                broken = CheckSaveReadsBack();
            }
            break;
        case Op::Load:
            entered_.clear();
            app.Run([&] { m.LoadDocument(base_); });
            break;
        case Op::FocusNote:
            app.FocusNoteByUser();
            break;
        case Op::Find: {
            app.findBar.pattern = sjis::Storable(s.text);
            // In the order of FindSteps, as both are indexed by arg % 4; otherwise a report would
            // name another step than the one that ran.
            void (TMain::*const handlers[])() = {&TMain::edFindChange, &TMain::mnFindNextClick,
                                                 &TMain::mnFindPrevClick,
                                                 &TMain::spFindCloseClick};
            app.Run(handlers[s.arg % 4]);
            // A match gone to is the note's selection, and it matches the pattern.
            // The in-memory editor keeps NUL and Ctrl+Z as typed where the store
            // and the real editor's bytes hold "?": the selection is compared as
            // the document holds it.
            const int current = m.FindCurrent();
            // Closing the bar (3) selects no match, and a negative index means there is no current
            // one.
            if (app.failures.shown.empty() && s.arg % 4 != 3 && current >= 0 &&
                m.FindRowAt(current).line > 0) {
                const std::string text = app.note.Text();
                const std::string chosen = sjis::Storable(
                    text.substr(static_cast<std::size_t>(app.note.SelStart()),
                                static_cast<std::size_t>(app.note.SelLength())));
                // Compares the folded keys, not the bytes, because a match may be spelled
                // differently from the pattern where folding makes the two equal.
                if (fold::Keys(chosen, false) != fold::Keys(app.findBar.pattern, false))
                    broken = "find selected '" + Printable(chosen) + "' for '" +
                             Printable(app.findBar.pattern) + "'";
            }
            break;
        }
        case Op::Count:
            break;
        }
        // A message shown to the user does not break a run: an operation may fail, but the
        // document must keep its rules all the same.
        app.failures.shown.clear();
        // This check comes before CheckNothingLost, which reads lines through the ranges and so
        // needs them to lie inside the store.
        if (broken.empty())
            broken = CheckInvariants();
        if (broken.empty())
            broken = CheckNothingLost();
        if (!broken.empty())
            return "step " + std::to_string(k + 1) + " (" + testing::Describe(s) + "): " + broken;
    }
    return {};
}

// Returns the first rule found broken, or an empty string. Later checks build on earlier ones: the
// selected number must be in range before RowOf may look the heading up, and the ranges must be
// valid before StoredNote reads them.
std::string Soak::CheckInvariants() {
    MemoryApp& app = *app_;
    TMain& m = app.main;
    const std::int32_t count = m.Doc().olTree.ItemCount();
    if (count < 1)
        return "the outline has no heading";
    const int lines = m.Doc().NoteStore->Count();
    std::vector<std::pair<int, int>> spans;
    for (std::int32_t i = 1; i <= count; ++i) {
        const auto* range = m.Doc().olTree.Items(i).Data();
        if (!range)
            return "heading " + std::to_string(i) + " has no range";
        const std::string where = "the range (" + std::to_string(range->Start) + ", " +
                                  std::to_string(range->Count) + ") of heading " +
                                  std::to_string(i);
        if (range->Count < 0)
            return where + " counts less than nothing";
        // An empty range owns no line, so its Start may be anything and it takes no part in the
        // overlap check.
        if (range->Count > 0) {
            if (range->Start < 0 || range->Start + range->Count > lines)
                return where + " reaches outside the store of " + std::to_string(lines) + " lines";
            spans.emplace_back(range->Start, range->Start + range->Count);
        }
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return "two ranges share line " + std::to_string(spans[i].first);
    const std::int32_t selected = m.Doc().olTree.SelectedItem();
    if (selected < 1 || selected > count)
        return "heading " + std::to_string(selected) + " is selected";
    if (app.RowOf(selected) < 0)
        return "the selected heading " + std::to_string(selected) + " is not shown";
    // A modified editor holds text the store has yet to receive, so the two may differ then.
    if (!app.note.Modified()) {
        // As the store holds the editor's lines: a long line as several of at
        // most 255 bytes, and with what a document cannot hold written as "?".
        std::vector<std::string> shown;
        for (int j = 0; j < app.note.LinesCount(); ++j)
            sjis::ForEachPiece(AsStored(app.note.Line(j)),
                               [&](std::string_view piece) { shown.emplace_back(piece); });
        if (shown != app.StoredNote(selected))
            return "the unmodified editor differs from the note of heading " +
                   std::to_string(selected);
    }
    return {};
}

// Brings the text to the form CheckNothingLost searches: as stored, without line breaks, since the
// store may break lines elsewhere.
void Soak::Entered(std::string bytes) {
    bytes = Unbroken(AsStored(std::move(bytes)));
    if (bytes.empty())
        return;
    // Only the last 32 texts are kept, the oldest leaving first, which bounds the work done after
    // each step.
    if (entered_.size() >= 32)
        entered_.erase(entered_.begin());
    entered_.push_back(std::move(bytes));
}

std::string Soak::CheckNothingLost() {
    if (entered_.empty())
        return {};
    MemoryApp& app = *app_;
    TMain& m = app.main;
    // The document's text in heading order, the editor's pending text in place
    // of its heading's stored note.
    std::string text;
    const std::int32_t selected = m.Doc().olTree.SelectedItem();
    for (std::int32_t i = 1; i <= m.Doc().olTree.ItemCount(); ++i) {
        if (i == selected && app.note.Modified()) {
            text += Unbroken(AsStored(app.note.Text()));
            continue;
        }
        for (const std::string& line : app.StoredNote(i))
            text += line;
    }
    // Text typed later may stand inside text typed before, so each text entered
    // must be found in order, not as one piece.
    for (const std::string& piece : entered_) {
        // Each text is searched from the start of the document, as it may stand under any heading.
        // Taking the earliest place for each byte is enough to decide: "abc" is found in "aXbc",
        // but in "acb" the b is at 2 and no c follows.
        std::size_t at = 0;
        for (const char c : piece) {
            at = text.find(c, at);
            if (at == std::string::npos)
                return "text entered is missing from the document: '" +
                       Printable(piece.substr(0, 60)) + "'";
            ++at;
        }
    }
    return {};
}

// Loads into a separate MemoryApp, so the document under test, its selection and its pending text
// stay untouched by the check.
std::string Soak::CheckSaveReadsBack() {
    MemoryApp reader(*fs_);
    reader.Run([&] { reader.main.LoadDocument(base_); });
    if (!reader.failures.shown.empty())
        return "the saved set does not load: " + reader.failures.shown.front();
    const std::vector<HeadingView> loaded = View(reader);
    std::vector<HeadingView> saved = View(*app_);
    // The load shows heading 1, and showing an empty note gives its heading the caption " ".
    if (!saved.empty() && saved[0].note.empty())
        saved[0].caption = " ";
    if (loaded != saved) {
        std::string diff = "the saved set loads as another document:";
        // Runs to the longer of the two, so a heading that only one side has is listed too, with
        // "-" for the other.
        for (std::size_t i = 0; i < std::max(loaded.size(), saved.size()); ++i) {
            auto show = [](const std::vector<HeadingView>& v, std::size_t i) {
                if (i >= v.size())
                    return std::string("-");
                std::string s = std::to_string(v[i].level) + " '" + Printable(v[i].caption) + "' [";
                for (const std::string& line : v[i].note)
                    s += "'" + Printable(line) + "' ";
                return s + "]";
            };
            // The sizes are tested first, which keeps the comparison from reading past the shorter
            // list.
            if (i >= loaded.size() || i >= saved.size() || loaded[i] != saved[i])
                diff += "\n  heading " + std::to_string(i + 1) + ": saved " + show(saved, i) +
                        ", loaded " + show(loaded, i);
        }
        return diff;
    }
    return {};
}

// Two lower-case digits per byte, the high half first: A7 becomes "a7". The unsigned `c` keeps
// both indexes within 0..15.
std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The reverse of ToHex, for input made of hex digits only; setting bit 0x20 lets capitals through
// as well. "4F" gives 4 << 4 | 15 = 79, the letter O. A last digit without a partner is dropped.
std::string FromHex(std::string_view hex) {
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(value(hex[i]) << 4 | value(hex[i + 1]));
    return out;
}

} // namespace moriso::testing
