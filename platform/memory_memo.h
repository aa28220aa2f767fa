#pragma once
// MemoryMemo: the note editor held in memory, for tests and tools. The text is
// code page 932 bytes whose every line break is CR LF; the caret and the selection
// are byte offsets that always stand at the start of a character (a double-byte
// character and a CR LF pair each count as one). Keyboard focus is the shared
// MemoryFocus, on the control this editor stands for.

#include "platform/memo.h"
#include "platform/memory_env.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moriso {

class MemoryMemo : public TMemo {
public:
    MemoryMemo(IClipboard& clipboard, MemoryFocus& focus,
               MemoryFocus::Control control = MemoryFocus::Control::Note);

    int LinesCount() const override;
    std::string Line(int index) const override;
    void SetLines(const TStringList& lines) override;
    void AddStrings(const TStringList& lines) override;

    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override;
    void Clear() override;

    bool Modified() const override { return modified_; }
    void SetModified(bool modified) override { modified_ = modified; }

    bool WordWrap() const override { return wordWrap_; }
    void SetWordWrap(bool wrap) override;

    // Does nothing while the editor is hidden.
    void SetFocus() override;
    bool Focused() const override;

    int SelStart() const override { return selStart_; }
    void SetSelStart(int offset) override;
    int SelLength() const override { return selLength_; }
    // A negative length selects nothing.
    void SetSelLength(int length) override;

    void CutToClipboard() override;
    void CopyToClipboard() override;
    void PasteFromClipboard() override;

    bool Visible() const override { return visible_; }
    // Hiding the focused editor takes the focus away from it.
    void SetVisible(bool visible) override;

    std::uint64_t EditCount() const override { return edits_; }
    Selection EditedSelection() const override;

    // The user types `sjis` at the selection, replacing it; the caret ends after
    // the typed text and the modified mark is set when the text changed. LF, CR
    // and CR LF all become CR LF, as the Enter key gives; "\t" is the Tab key.
    // Typing on dismisses the notice.
    void Type(std::string_view sjis);
    // The user moves the caret, or selects `length` bytes from `offset`: OnIdle.
    void MoveCaret(int offset, int length = 0);
    // The user stops typing for a while: OnIdle.
    void Pause();

    // An input method composes `sjis` at the caret: it is not in the text until
    // it is committed, by the user (Type) or by CommitComposition.
    void Compose(std::string_view sjis) { composing_ = sjis; }
    const std::string& Composing() const { return composing_; }
    void CommitComposition() override;

    void Notify(const std::string& message) override { notices_.push_back(message); }
    void ReportReplaced(const std::string& characters) override;
    // What the notice says now: its messages in order, and the characters it names.
    const std::vector<std::string>& Notices() const { return notices_; }
    const std::string& ReplacedCharacters() const { return replaced_; }
    // The user closes the notice.
    void DismissNotice();

private:
    void ReplaceSelection(std::string_view normalized);
    // `offset` clamped to the text and moved back to the start of the character
    // it falls inside.
    int CharStart(long long offset) const;
    void EnsureLineIndex() const;
    void TextChanged() {
        indexDirty_ = true;
        ++edits_;
    }

    IClipboard& clipboard_;
    MemoryFocus& focus_;
    MemoryFocus::Control control_;

    std::string text_;
    int selStart_ = 0;
    int selLength_ = 0;
    bool modified_ = false;
    bool wordWrap_ = true;
    bool visible_ = true;
    std::string composing_;
    std::vector<std::string> notices_;
    std::string replaced_;
    std::uint64_t edits_ = 0;
    // The selection after the user's last change, made at edit count editedAt_.
    Selection edited_;
    std::uint64_t editedAt_ = 0;

    // Byte offset where each hard line starts; the last entry is the line after
    // the final line break (empty when the text ends with a break).
    mutable std::vector<std::size_t> lineStarts_;
    mutable bool indexDirty_ = true;
};

} // namespace moriso
