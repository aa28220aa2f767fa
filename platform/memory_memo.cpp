#include "platform/memory_memo.h"

#include "platform/errors.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace moriso {

namespace {

bool HasBreak(std::string_view text) {
    return std::memchr(text.data(), '\n', text.size()) ||
           std::memchr(text.data(), '\r', text.size());
}

// Appends `in` to `out` with every line break written as CR LF; returns how many
// breaks were written.
int AppendNormalized(std::string& out, std::string_view in) {
    return sjis::AppendWithLineBreaks(out, in, "\r\n");
}

std::string Normalized(std::string_view in) {
    return sjis::WithLineBreaks(in, "\r\n");
}

bool EndsWithBreak(const std::string& text) {
    return !text.empty() && text.back() == '\n';
}

} // namespace

MemoryMemo::MemoryMemo(IClipboard& clipboard, MemoryFocus& focus, MemoryFocus::Control control)
    : clipboard_(clipboard), focus_(focus), control_(control) {}

void MemoryMemo::EnsureLineIndex() const {
    if (!indexDirty_)
        return;
    lineStarts_.clear();
    lineStarts_.push_back(0);
    const char* data = text_.data();
    const std::size_t size = text_.size();
    std::size_t pos = 0;
    while (pos < size) {
        const void* lf = std::memchr(data + pos, '\n', size - pos);
        if (!lf)
            break;
        pos = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
        lineStarts_.push_back(pos);
    }
    indexDirty_ = false;
}

int MemoryMemo::LinesCount() const {
    if (text_.empty())
        return 0;
    EnsureLineIndex();
    const std::size_t starts = lineStarts_.size();
    return static_cast<int>(EndsWithBreak(text_) ? starts - 1 : starts);
}

std::string MemoryMemo::Line(int index) const {
    if (index < 0 || index >= LinesCount())
        return std::string();
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t start = lineStarts_[i];
    const std::size_t end = i + 1 < lineStarts_.size() ? lineStarts_[i + 1] - 2 : text_.size();
    return text_.substr(start, end - start);
}

void MemoryMemo::SetLines(const TStringList& lines) {
    std::string text;
    std::size_t bytes = 0;
    for (const std::string& line : lines.Lines())
        bytes += line.size() + 2;
    text.reserve(bytes);
    long long count = 0;
    for (const std::string& line : lines.Lines()) {
        count += 1 + AppendNormalized(text, line);
        text.append("\r\n");
    }
    if (count > MaxLines)
        throw EOutOfResources(msg::CannotInsertLine);
    text_.swap(text);
    TextChanged();
    selStart_ = 0;
    selLength_ = 0;
    modified_ = false;
}

void MemoryMemo::AddStrings(const TStringList& lines) {
    int count = LinesCount();
    std::size_t bytes = text_.size();
    for (const std::string& line : lines.Lines())
        bytes += line.size() + 2;
    text_.reserve(bytes);
    // The line index grows with the text, so that reading the lines back right
    // away does not scan the whole text again.
    EnsureLineIndex();
    std::string piece;
    for (const std::string& line : lines.Lines()) {
        std::string_view added = line;
        int addedLines = 1;
        if (HasBreak(line)) {
            piece.clear();
            addedLines += AppendNormalized(piece, line);
            added = piece;
            TextChanged();
        }
        if (count + addedLines > MaxLines)
            throw EOutOfResources(msg::CannotInsertLine);
        if (text_.empty() || EndsWithBreak(text_)) {
            text_.append(added);
            text_.append("\r\n");
        } else {
            text_.append("\r\n");
            text_.append(added);
        }
        if (!indexDirty_)
            lineStarts_.push_back(text_.size() - (EndsWithBreak(text_) ? 0 : added.size()));
        count += addedLines;
        modified_ = true;
    }
}

void MemoryMemo::SetText(const std::string& text) {
    text_ = Normalized(text);
    TextChanged();
    selStart_ = 0;
    selLength_ = 0;
    modified_ = false;
}

void MemoryMemo::Clear() {
    text_.clear();
    TextChanged();
    selStart_ = 0;
    selLength_ = 0;
    modified_ = false;
}

void MemoryMemo::SetWordWrap(bool wrap) {
    if (wrap == wordWrap_)
        return;
    wordWrap_ = wrap;
    modified_ = false;
    selStart_ = 0;
    selLength_ = 0;
}

void MemoryMemo::SetFocus() {
    if (visible_)
        focus_.SetFocus(control_);
}

bool MemoryMemo::Focused() const {
    return focus_.Focused() == control_;
}

void MemoryMemo::SetVisible(bool visible) {
    visible_ = visible;
    if (!visible && Focused())
        focus_.SetFocus(MemoryFocus::Control::None);
}

int MemoryMemo::CharStart(long long offset) const {
    const long long size = static_cast<long long>(text_.size());
    if (offset <= 0)
        return 0;
    if (offset >= size)
        return static_cast<int>(size);
    const std::size_t target = static_cast<std::size_t>(offset);
    // A line start is always a character boundary: neither byte of a line break
    // can be part of a double-byte character. Scan from the line's start.
    const std::size_t lf = text_.rfind('\n', target - 1);
    std::size_t pos = lf == std::string::npos ? 0 : lf + 1;
    while (pos < target) {
        const unsigned char c = static_cast<unsigned char>(text_[pos]);
        std::size_t width = 1;
        // CR LF, and a double-byte character, are one step of the caret.
        if ((c == '\r' && pos + 1 < text_.size() && text_[pos + 1] == '\n') ||
            (sjis::IsLeadByte(c) && pos + 1 < text_.size() && text_[pos + 1] != '\r' &&
             text_[pos + 1] != '\n'))
            width = 2;
        if (pos + width > target)
            return static_cast<int>(pos);
        pos += width;
    }
    return static_cast<int>(pos);
}

void MemoryMemo::SetSelStart(int offset) {
    selStart_ = CharStart(offset);
    selLength_ = 0;
}

void MemoryMemo::SetSelLength(int length) {
    const long long end = static_cast<long long>(selStart_) + std::max(length, 0);
    selLength_ = CharStart(end) - selStart_;
}

void MemoryMemo::ReplaceSelection(std::string_view normalized) {
    text_.replace(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_),
                  normalized);
    TextChanged();
    selStart_ += static_cast<int>(normalized.size());
    selLength_ = 0;
    edited_ = {selStart_, selLength_};
    editedAt_ = edits_;
}

TMemo::Selection MemoryMemo::EditedSelection() const {
    if (editedAt_ == edits_)
        return edited_;
    return {selStart_, selLength_};
}

void MemoryMemo::CutToClipboard() {
    if (selLength_ == 0)
        return;
    clipboard_.SetText(
        text_.substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_)));
    ReplaceSelection({});
    modified_ = true;
}

void MemoryMemo::CopyToClipboard() {
    if (selLength_ == 0)
        return;
    clipboard_.SetText(
        text_.substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_)));
}

void MemoryMemo::PasteFromClipboard() {
    if (!clipboard_.HasText())
        return;
    const std::string text = sjis::Storable(Normalized(clipboard_.Text()));
    if (text.empty())
        return;
    const auto breaks = [](std::string_view t) { return std::count(t.begin(), t.end(), '\n'); };
    const std::size_t end =
        static_cast<std::size_t>(selStart_) + static_cast<std::size_t>(selLength_);
    const std::string_view selected = std::string_view(text_).substr(
        static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_));
    // The lines after the paste: its breaks, and one more for a last line without one.
    const bool endsWithBreak = end == text_.size() ? EndsWithBreak(text) : EndsWithBreak(text_);
    if (breaks(text_) - breaks(selected) + breaks(text) + (endsWithBreak ? 0 : 1) > MaxLines)
        throw EOutOfResources(msg::CannotInsertLine);
    ReplaceSelection(text);
    modified_ = true;
}

void MemoryMemo::CommitComposition() {
    if (composing_.empty())
        return;
    const std::string composed = std::exchange(composing_, std::string());
    ReplaceSelection(sjis::Storable(Normalized(composed)));
    modified_ = true;
}

void MemoryMemo::ReportReplaced(const std::string& characters) {
    // Each UTF-8 character once, in the order first named.
    for (std::size_t i = 0; i < characters.size();) {
        const auto lead = static_cast<unsigned char>(characters[i]);
        const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string one = characters.substr(i, width);
        i += width;
        if (replaced_.find(one) == std::string::npos)
            replaced_ += one;
    }
}

void MemoryMemo::DismissNotice() {
    notices_.clear();
    replaced_.clear();
}

void MemoryMemo::Type(std::string_view sjis) {
    DismissNotice();
    const std::string text = Normalized(sjis);
    if (text.empty() && selLength_ == 0)
        return;
    ReplaceSelection(text);
    modified_ = true;
}

} // namespace moriso

namespace moriso {

void MemoryMemo::MoveCaret(int offset, int length) {
    SetSelStart(offset);
    SetSelLength(length);
    if (OnIdle)
        OnIdle();
}

void MemoryMemo::Pause() {
    if (OnIdle)
        OnIdle();
}

} // namespace moriso
