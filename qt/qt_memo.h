#pragma once
// TMemo over a QPlainTextEdit. The widget holds Unicode text with "\n" breaks;
// this class converts at its boundary only: bytes leave as code page 932 with
// CR LF breaks ("?" for a character the code page cannot hold), and byte offsets
// are mapped to and from the widget's UTF-16 positions (a double-byte character
// counts 2, a line break 2).

#include "platform/interfaces.h"
#include "platform/memo.h"

#include <QTextBlock>
#include <QTextCursor>

#include <cstdint>

class QPlainTextEdit;
class QTimer;

namespace moriso {

class ReplacementNotice;

class QtMemo : public TMemo {
public:
    // `edit` and `clipboard` must outlive this object. Sets up the widget as the
    // note editor: word wrap on, Tab inserts a tab.
    QtMemo(QPlainTextEdit& edit, IClipboard& clipboard);

    QPlainTextEdit& Widget() const { return edit_; }
    // Tells the user which characters of text entering the note are stored as
    // "?": text typed, dropped or put in by an input method is looked at as it
    // arrives; what arrives through the clipboard's conversion is reported here.
    void ReportReplaced(const QString& characters);
    void ReportReplaced(const std::string& characters) override;
    void Notify(const std::string& message) override;
    void CommitComposition() override;
    // The input method's text still being composed, as its last event left it.
    void SetComposing(const QString& preedit) { composing_ = preedit; }
    const QString& Composing() const { return composing_; }
    // An input method's event committed text.
    void CountCommit() { ++commits_; }
    ReplacementNotice& Notice() const { return *notice_; }

    int LinesCount() const override;
    std::string Line(int index) const override;
    void SetLines(const TStringList& lines) override;
    void AddStrings(const TStringList& lines) override;

    std::string Text() const override;
    void SetText(const std::string& text) override;
    void Clear() override;

    bool Modified() const override;
    void SetModified(bool modified) override;

    bool WordWrap() const override;
    void SetWordWrap(bool wrap) override;

    void SetFocus() override;
    bool Focused() const override;

    int SelStart() const override;
    void SetSelStart(int offset) override;
    int SelLength() const override;
    void SetSelLength(int length) override;

    void CutToClipboard() override;
    void CopyToClipboard() override;
    void PasteFromClipboard() override;

    bool Visible() const override;
    void SetVisible(bool visible) override;

    std::uint64_t EditCount() const override { return edits_; }
    Selection EditedSelection() const override;
    // How long typing must pause to end a run of typing.
    static constexpr int PauseMs = 1000;

private:
    // Byte offset of a widget position, and the widget position of a byte offset
    // (clamped to the text, moved back to the start of a character it falls in).
    int OffsetOf(int position) const;
    int PositionOf(int offset) const;
    // Replaces the whole text without repainting line by line; clears the
    // modified mark and the undo history, caret and view to the start.
    void ReplaceAll(const QString& text);
    void ToStart();
    // OnIdle, unless one of the operations above is running.
    void Idle();
    // The caret or the selection moved: a safe point unless the text changed in
    // the same event.
    void CaretMoved();
    void Settle(bool edited);

    // Set while an operation of this class changes the widget: its changes are
    // the program's, not the user's.
    int quiet_ = 0;
    class Quiet {
    public:
        explicit Quiet(QtMemo& memo) : memo_(memo) { ++memo_.quiet_; }
        ~Quiet() { --memo_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        QtMemo& memo_;
    };
    std::uint64_t edits_ = 0;
    // The widget's selection (start and end positions) once the user's last
    // change had been handled, at edit count editedAt_.
    int editedStart_ = 0;
    int editedEnd_ = 0;
    std::uint64_t editedAt_ = 0;
    // The edit count after the user's last change.
    std::uint64_t userEdits_ = 0;
    bool settling_ = false;
    bool moved_ = false;
    bool edited_ = false;
    QTimer* pause_;

    QPlainTextEdit& edit_;
    IClipboard& clipboard_;
    ReplacementNotice* notice_;
    QString composing_;
    int commits_ = 0;
    // What Line() took at the edit count `lastRevision_`: the whole text and
    // its line count, and the block it read last, its number and where it
    // starts in the text.
    mutable QString rawText_;
    mutable int lineCount_ = 0;
    mutable QTextBlock lastBlock_;
    mutable int lastLine_ = -1;
    mutable int lastPosition_ = 0;
    mutable std::uint64_t lastRevision_ = static_cast<std::uint64_t>(-1);
};

} // namespace moriso
