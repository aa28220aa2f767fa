#pragma once
// TMemo: the multi-line note editor's contract. The text is seen as code page 932
// bytes with CR LF line breaks; offsets (SelStart, SelLength) count those bytes,
// a double-byte character as 2 and a line break as 2. A character that code
// page 932 cannot hold reads as "?".

#include "platform/string_list.h"

#include <cstdint>
#include <functional>
#include <string>

namespace moriso {

class TMemo {
public:
    // The editor takes at most this many lines through Lines := and AddStrings;
    // the next one raises EOutOfResources "行を挿入できません". It is the most lines
    // a note's range can count.
    static constexpr int MaxLines = 32767;

    virtual ~TMemo() = default;

    // Lines.Count: the number of hard lines; a line break at the very end of the
    // text starts no further line ("" -> 0, "ab" -> 1, "ab\r\n" -> 1, "ab\r\n\r\n" -> 2).
    virtual int LinesCount() const = 0;
    // Lines[index]: that line without its break, whole however long it is (the
    // document splits a long line when it stores it); "" for an index with no line.
    virtual std::string Line(int index) const = 0;
    // Lines := list: the text becomes the list's lines, each followed by CR LF; an
    // empty list leaves the text empty. Clears the modified mark, caret to the start.
    // More than MaxLines lines raise EOutOfResources and leave the text as it was.
    virtual void SetLines(const TStringList& lines) = 0;
    // Lines.AddStrings: appends the list's lines after the last line. When the text
    // is empty or ends with a line break each line is added followed by a line
    // break; otherwise a line break and then the line are added at the end. Sets
    // the modified mark. A line beyond MaxLines raises EOutOfResources; the lines
    // added before it stay.
    virtual void AddStrings(const TStringList& lines) = 0;

    // The whole text as bytes, CR LF line breaks.
    virtual std::string Text() const = 0;
    // Replaces the whole text (line breaks CR LF, LF or CR); clears the modified mark.
    virtual void SetText(const std::string& text) = 0;
    // Empties the text; afterwards the modified mark is clear.
    virtual void Clear() = 0;

    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;

    virtual bool WordWrap() const = 0;
    // A change re-creates the editor: the text stays, the modified mark is cleared,
    // caret and view go to the start, the keyboard focus stays. The same value
    // changes nothing.
    virtual void SetWordWrap(bool wrap) = 0;

    // Gives the editor the keyboard focus (nothing while it is hidden).
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;

    // Selection in bytes. SelStart is the caret when nothing is selected. Writing
    // SelStart places the caret there with nothing selected; writing SelLength
    // selects that many bytes from SelStart. Offsets are clamped to the text and
    // moved back to the start of a character they fall inside.
    virtual int SelStart() const = 0;
    virtual void SetSelStart(int offset) = 0;
    virtual int SelLength() const = 0;
    virtual void SetSelLength(int length) = 0;

    // Clipboard operations at the selection. Cut and paste change the text as
    // typing does and set the modified mark; with nothing selected cut and copy
    // change nothing; paste with no text on the clipboard changes nothing, and a
    // paste that would give the text more than MaxLines line breaks raises
    // EOutOfResources and changes nothing either.
    virtual void CutToClipboard() = 0;
    virtual void CopyToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;

    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;

    // Text an input method is still composing (shown, underlined, but not yet in
    // the text) becomes text at the caret, as if the user had confirmed it; sets
    // the modified mark when it adds anything. Nothing when nothing is composed.
    // Every command runs this first, so that no word is left behind in the note
    // it was typed in.
    virtual void CommitComposition() = 0;

    // Tells the user something about the text that entered the note (UTF-8): a
    // long line split, the encoding a file was read in. The notice keeps every
    // message given until the user dismisses it or types on.
    virtual void Notify(const std::string& message) = 0;
    // Names characters (UTF-8, each once) that entered the note and are stored
    // as another character or "?", in the same notice.
    virtual void ReportReplaced(const std::string& characters) = 0;
    // Grows with every change of the text, whoever makes it.
    virtual std::uint64_t EditCount() const = 0;
    // The selection (SelStart, SelLength) as the user's last change of the text
    // left it, while the text is still as that change left it; else the
    // selection now. A run of typing that a caret move ended is redone with
    // the caret after what was typed, not where it was moved to.
    struct Selection {
        int start = 0;
        int length = 0;
    };
    virtual Selection EditedSelection() const = 0;
    // Fires when the user moves the caret or the selection without changing the
    // text, and when typing pauses: the points where a run of typing ends. Never
    // from inside one of the operations above.
    std::function<void()> OnIdle;
};

} // namespace moriso
