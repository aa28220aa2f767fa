#include "qt/qt_memo.h"

#include "platform/errors.h"
#include "platform/sjis.h"
#include "qt/child.h"
#include "qt/replacement_notice.h"
#include "qt/sjis_text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace moriso {

namespace {

// Widget text from bytes: CR LF, lone LF and lone CR all end a line.
QString WidgetText(std::string_view bytes) {
    return FromSjis(sjis::WithLineBreaks(bytes, "\n"));
}

// Bytes from widget text whose line breaks are "\n" or U+2029.
std::string BytesOf(QString text) {
    text.replace(QChar::ParagraphSeparator, QChar(u'\n'));
    return ToSjisCrLf(text);
}

// The editor's own clipboard keys (Ctrl+Insert, Shift+Insert, Shift+Delete) take
// the same road as the menu commands, so the clipboard only ever receives what a
// note can hold.
class ClipboardKeys : public QObject {
public:
    ClipboardKeys(QPlainTextEdit* edit, TMemo& memo) : QObject(edit), memo_(memo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        void (TMemo::*action)() = nullptr;
        if (key->key() == Qt::Key_Insert && mods == Qt::ControlModifier)
            action = &TMemo::CopyToClipboard;
        else if (key->key() == Qt::Key_Insert && mods == Qt::ShiftModifier)
            action = &TMemo::PasteFromClipboard;
        else if (key->key() == Qt::Key_Delete && mods == Qt::ShiftModifier)
            action = &TMemo::CutToClipboard;
        if (!action)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // A paste or a cut is an undo step of its own.
        if (memo_.OnIdle)
            memo_.OnIdle();
        (memo_.*action)();
        if (memo_.OnIdle)
            memo_.OnIdle();
        return true;
    }

private:
    TMemo& memo_;
};

// Looks at what the user puts into the editor (typed keys, an input method's
// text, a drop, a middle-button paste of the desktop's selection) on its way
// in, and reports the characters that will be stored as "?". It never takes an
// event. It watches the editor for keys and the input method, and its viewport,
// which receives the mouse and drops.
class ArrivingText : public QObject {
public:
    ArrivingText(QPlainTextEdit* edit, QtMemo& memo) : QObject(edit), memo_(memo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QString text;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only keys the editor inserts as text; Ctrl+Z's "\x1a" is undo.
            if (!(key->modifiers() & Qt::ControlModifier) && !key->text().isEmpty() &&
                (key->text()[0].isPrint() || key->text()[0] == u'\t'))
                text = key->text();
            // Typing on, or Escape, puts the notice away: it was read. A key whose
            // own character is lost adds to it instead.
            if ((!text.isEmpty() && CharactersReplaced(text).isEmpty()) ||
                key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                key->key() == Qt::Key_Enter)
                memo_.Notice().TypedOn();
            break;
        }
        case QEvent::InputMethod: {
            const auto* input = static_cast<QInputMethodEvent*>(event);
            text = input->commitString();
            memo_.SetComposing(input->preeditString());
            if (!text.isEmpty())
                memo_.CountCommit();
            break;
        }
        case QEvent::Drop:
            if (const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData())
                text = data->text();
            // A drop is an undo step of its own: the typing before it ends now,
            // the drop itself once the editor has taken it.
            if (memo_.OnIdle) {
                memo_.OnIdle();
                QTimer::singleShot(0, this, [this] {
                    if (memo_.OnIdle)
                        memo_.OnIdle();
                });
            }
            break;
        case QEvent::MouseButtonRelease: {
            // The editor pastes the selection on the middle button's release.
            const QClipboard* clipboard = QGuiApplication::clipboard();
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                clipboard->supportsSelection())
                text = clipboard->text(QClipboard::Selection);
            break;
        }
        default:
            break;
        }
        if (!text.isEmpty())
            memo_.ReportReplaced(CharactersReplaced(text));
        return QObject::eventFilter(watched, event);
    }

private:
    QtMemo& memo_;
};

} // namespace

QtMemo::QtMemo(QPlainTextEdit& edit, IClipboard& clipboard)
    : edit_(edit), clipboard_(clipboard), notice_(MakeChild<ReplacementNotice>(&edit)) {
    // Undo is the window's, over every note and every command.
    edit_.setUndoRedoEnabled(false);
    pause_ = MakeChild<QTimer>(&edit_);
    pause_->setSingleShot(true);
    pause_->setInterval(PauseMs);
    QObject::connect(pause_, &QTimer::timeout, &edit_, [this] { Idle(); });
    QObject::connect(edit_.document(), &QTextDocument::contentsChange, &edit_,
                     [this](int, int, int) {
                         ++edits_;
                         if (quiet_ == 0) {
                             userEdits_ = edits_;
                             pause_->start();
                             Settle(true);
                         }
                     });
    QObject::connect(&edit_, &QPlainTextEdit::cursorPositionChanged, &edit_,
                     [this] { CaretMoved(); });
    QObject::connect(&edit_, &QPlainTextEdit::selectionChanged, &edit_, [this] { CaretMoved(); });
    edit_.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit_.setTabChangesFocus(false);
    edit_.setContextMenuPolicy(Qt::NoContextMenu);
    edit_.installEventFilter(MakeChild<ClipboardKeys>(&edit_, *this));
    auto* arriving = MakeChild<ArrivingText>(&edit_, *this);
    edit_.installEventFilter(arriving);
    edit_.viewport()->installEventFilter(arriving);
}

void QtMemo::ReportReplaced(const QString& characters) {
    notice_->Report(characters);
}

void QtMemo::ReportReplaced(const std::string& characters) {
    notice_->Report(QString::fromStdString(characters));
}

void QtMemo::Notify(const std::string& message) {
    notice_->Say(QString::fromStdString(message));
}

void QtMemo::CommitComposition() {
    if (composing_.isEmpty())
        return;
    const QString word = composing_;
    const int commitsBefore = commits_;
    // Input methods hand their word over on commit (ibus) or on reset (fcitx5);
    // either way it arrives here as committed text, at once.
    QGuiApplication::inputMethod()->commit();
    if (commits_ == commitsBefore && !composing_.isEmpty())
        QGuiApplication::inputMethod()->reset();
    if (commits_ != commitsBefore)
        return;
    // No input method gave it (none is running, or its reset dropped the word):
    // the editor is given the word as committed text.
    QInputMethodEvent event;
    event.setCommitString(word);
    QCoreApplication::sendEvent(&edit_, &event);
    composing_.clear();
}

int QtMemo::LinesCount() const {
    const QTextDocument* doc = edit_.document();
    const int blocks = doc->blockCount();
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string QtMemo::Line(int index) const {
    // The whole text and its line count are taken once per revision, and a
    // commit reads the lines in order: the next line is the block after the one
    // read last, starting where that one ended. Each of these asked of the
    // document walks its tree of blocks.
    const QTextDocument* doc = edit_.document();
    if (edits_ != lastRevision_ || rawText_.isNull()) {
        rawText_ = doc->toRawText();
        lineCount_ = LinesCount();
        lastBlock_ = QTextBlock();
        lastLine_ = -1;
        lastRevision_ = edits_;
    }
    if (index < 0 || index >= lineCount_)
        return std::string();
    QTextBlock block;
    int position = 0;
    if (index == lastLine_ + 1 && lastBlock_.isValid()) {
        block = lastBlock_.next();
        position = lastPosition_ + lastBlock_.length();
    } else {
        block = doc->findBlockByNumber(index);
        position = block.position();
    }
    lastBlock_ = block;
    lastLine_ = index;
    lastPosition_ = position;
    // A view into the whole text instead of a copy of each line.
    const QStringView text =
        QStringView(rawText_).mid(position, std::max(0, block.length() - 1));
    return ToSjis(text);
}

void QtMemo::SetLines(const TStringList& lines) {
    if (lines.Count() > MaxLines)
        throw EOutOfResources(msg::CannotInsertLine);
    std::string bytes;
    std::size_t size = 0;
    for (const std::string& line : lines.Lines())
        size += line.size() + 1;
    bytes.reserve(size);
    for (const std::string& line : lines.Lines()) {
        bytes += line;
        bytes += '\n';
    }
    ReplaceAll(WidgetText(bytes));
}

void QtMemo::AddStrings(const TStringList& lines) {
    QTextDocument* doc = edit_.document();
    // The text is empty or ends with a line break exactly when its last block is empty.
    bool atBreak = doc->lastBlock().length() <= 1;
    int count = LinesCount();
    bool full = false;
    std::string bytes;
    std::size_t size = 0;
    for (const std::string& line : lines.Lines())
        size += line.size() + 1;
    bytes.reserve(size + 1);
    // Lines hold no line break as a rule; then the bytes decode as they stand.
    bool breaksInside = false;
    for (const std::string& line : lines.Lines()) {
        breaksInside = breaksInside || line.find('\r') != std::string::npos ||
                       line.find('\n') != std::string::npos;
        if (atBreak) {
            if (count >= MaxLines) {
                full = true;
                break;
            }
            bytes += line;
            bytes += '\n';
            ++count;
        } else {
            if (!line.empty()) {
                if (count >= MaxLines) {
                    full = true;
                    break;
                }
                ++count;
            }
            bytes += '\n';
            bytes += line;
            atBreak = line.empty();
        }
    }
    const QString text = breaksInside ? WidgetText(bytes) : FromSjis(bytes);
    if (!text.isEmpty()) {
        // The caret stays where it was.
        const QTextCursor caret = edit_.textCursor();
        const int anchor = caret.anchor();
        const int position = caret.position();
        const Quiet quiet(*this);
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        QTextCursor kept(doc);
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        edit_.setTextCursor(kept);
        doc->setModified(true);
    }
    if (full)
        throw EOutOfResources(msg::CannotInsertLine);
}

std::string QtMemo::Text() const {
    return BytesOf(edit_.document()->toRawText());
}

void QtMemo::SetText(const std::string& text) {
    ReplaceAll(WidgetText(text));
}

void QtMemo::Clear() {
    ReplaceAll(QString());
}

bool QtMemo::Modified() const {
    return edit_.document()->isModified();
}

void QtMemo::SetModified(bool modified) {
    edit_.document()->setModified(modified);
}

bool QtMemo::WordWrap() const {
    return edit_.lineWrapMode() != QPlainTextEdit::NoWrap;
}

void QtMemo::SetWordWrap(bool wrap) {
    if (wrap == WordWrap())
        return;
    const Quiet quiet(*this);
    // The old editor was re-created here: its undo history and modified mark went
    // with it, and the new one starts at the top.
    edit_.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit_.document()->clearUndoRedoStacks();
    edit_.document()->setModified(false);
    ToStart();
}

void QtMemo::SetFocus() {
    if (edit_.isHidden())
        return;
    edit_.setFocus(Qt::OtherFocusReason);
}

bool QtMemo::Focused() const {
    return edit_.hasFocus();
}

int QtMemo::SelStart() const {
    return OffsetOf(edit_.textCursor().selectionStart());
}

void QtMemo::SetSelStart(int offset) {
    const Quiet quiet(*this);
    QTextCursor cursor = edit_.textCursor();
    cursor.setPosition(PositionOf(offset));
    edit_.setTextCursor(cursor);
}

int QtMemo::SelLength() const {
    const QTextCursor cursor = edit_.textCursor();
    if (!cursor.hasSelection())
        return 0;
    return OffsetOf(cursor.selectionEnd()) - OffsetOf(cursor.selectionStart());
}

void QtMemo::SetSelLength(int length) {
    const Quiet quiet(*this);
    QTextCursor cursor = edit_.textCursor();
    const int start = cursor.selectionStart();
    const int startOffset = OffsetOf(start);
    const int end = PositionOf(startOffset + std::max(0, length));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    edit_.setTextCursor(cursor);
}

void QtMemo::CutToClipboard() {
    QTextCursor cursor = edit_.textCursor();
    if (!cursor.hasSelection())
        return;
    clipboard_.SetText(BytesOf(cursor.selectedText()));
    cursor.removeSelectedText();
    edit_.setTextCursor(cursor);
}

void QtMemo::CopyToClipboard() {
    const QTextCursor cursor = edit_.textCursor();
    if (!cursor.hasSelection())
        return;
    clipboard_.SetText(BytesOf(cursor.selectedText()));
}

void QtMemo::PasteFromClipboard() {
    if (!clipboard_.HasText())
        return;
    const std::string text = clipboard_.Text();
    if (text.empty())
        return;
    QTextCursor cursor = edit_.textCursor();
    const QString pasted = WidgetText(text);
    const auto breaks = [](const QString& t) {
        return t.count(QChar('\n')) + t.count(QChar::ParagraphSeparator);
    };
    // The lines after the paste: its blocks, less a last one left empty.
    const QTextDocument* doc = edit_.document();
    const bool toTheEnd = cursor.selectionEnd() >= doc->characterCount() - 1;
    const bool lastEmpty = toTheEnd ? pasted.endsWith(QChar('\n')) : doc->lastBlock().length() <= 1;
    if (doc->blockCount() - breaks(cursor.selectedText()) + breaks(pasted) - (lastEmpty ? 1 : 0) >
        MaxLines)
        throw EOutOfResources(msg::CannotInsertLine);
    cursor.insertText(pasted);
    edit_.setTextCursor(cursor);
}

bool QtMemo::Visible() const {
    return !edit_.isHidden();
}

void QtMemo::SetVisible(bool visible) {
    edit_.setVisible(visible);
}

int QtMemo::OffsetOf(int position) const {
    const QTextDocument* doc = edit_.document();
    const QTextBlock target = doc->findBlock(position);
    int offset = 0;
    for (QTextBlock block = doc->begin(); block.isValid() && block != target; block = block.next())
        offset += static_cast<int>(SjisLength(block.text())) + 2;
    if (target.isValid()) {
        const QString text = target.text();
        offset +=
            static_cast<int>(SjisLength(QStringView(text).left(position - target.position())));
    }
    return offset;
}

int QtMemo::PositionOf(int offset) const {
    const QTextDocument* doc = edit_.document();
    if (offset <= 0)
        return 0;
    int left = offset;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const int bytes = static_cast<int>(SjisLength(text));
        if (left <= bytes || !block.next().isValid()) {
            qsizetype i = 0;
            while (i < text.size()) {
                const SjisChar ch = SjisCharAt(text, i);
                if (ch.bytes > left)
                    break;
                left -= ch.bytes;
                i += ch.units;
            }
            return block.position() + static_cast<int>(i);
        }
        if (left < bytes + 2) // between CR and LF: the end of the line
            return block.position() + static_cast<int>(text.size());
        left -= bytes + 2;
    }
    return 0;
}

void QtMemo::ReplaceAll(const QString& text) {
    const Quiet quiet(*this);
    const bool updates = edit_.updatesEnabled();
    edit_.setUpdatesEnabled(false);
    edit_.setPlainText(text);
    edit_.document()->setModified(false);
    ToStart();
    edit_.setUpdatesEnabled(updates);
}

void QtMemo::ToStart() {
    const Quiet quiet(*this);
    QTextCursor cursor(edit_.document());
    cursor.movePosition(QTextCursor::Start);
    edit_.setTextCursor(cursor);
    edit_.horizontalScrollBar()->setValue(0);
    edit_.verticalScrollBar()->setValue(0);
}

} // namespace moriso

namespace moriso {

void QtMemo::Idle() {
    pause_->stop();
    if (quiet_ == 0 && OnIdle)
        OnIdle();
}

void QtMemo::CaretMoved() {
    if (quiet_ == 0)
        Settle(false);
}

void QtMemo::Settle(bool edited) {
    // The widget reports an edit's caret and selection before or after its text,
    // so what one event did is judged once it has been handled.
    edited_ = edited_ || edited;
    moved_ = moved_ || !edited;
    if (settling_)
        return;
    settling_ = true;
    QTimer::singleShot(0, &edit_, [this] {
        const bool caretOnly = moved_ && !edited_;
        // Unless the program changed the text since.
        if (edited_ && userEdits_ == edits_) {
            const QTextCursor cursor = edit_.textCursor();
            editedStart_ = cursor.selectionStart();
            editedEnd_ = cursor.selectionEnd();
            editedAt_ = edits_;
        }
        settling_ = moved_ = edited_ = false;
        if (caretOnly)
            Idle();
    });
}

TMemo::Selection QtMemo::EditedSelection() const {
    if (editedAt_ != edits_)
        return {SelStart(), SelLength()};
    const int start = OffsetOf(editedStart_);
    return {start, OffsetOf(editedEnd_) - start};
}

} // namespace moriso
