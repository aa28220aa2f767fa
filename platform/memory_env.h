#pragma once
// In-memory implementations of the platform interfaces, for tests and tools.
// Each records what the program asked of it, and dialogs answer from a script.

#include "platform/find_bar.h"
#include "platform/interfaces.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moriso {

class MemoryClipboard : public IClipboard {
public:
    bool HasText() const override { return text_.has_value(); }
    std::string Text() const override { return text_.value_or(std::string()); }
    void SetText(const std::string& sjis) override { text_ = sjis; }
    void Empty() { text_.reset(); }

private:
    std::optional<std::string> text_;
};

// Answers Execute from a queue: a file name confirms, std::nullopt cancels. An
// empty queue cancels.
class MemoryFileDialog : public IFileDialog {
public:
    void SetFilter(const std::string& filter) override { filter_ = filter; }
    std::string Filter() const override { return filter_; }
    bool Execute() override;
    std::string FileName() const override { return fileName_; }

    void Answer(std::optional<std::string> fileName) { answers_.push_back(std::move(fileName)); }
    int Executions() const { return executions_; }
    // The file name the dialog offered at each run.
    const std::vector<std::string>& Offered() const { return offered_; }

private:
    std::string filter_;
    std::string fileName_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<std::string> offered_;
    int executions_ = 0;
};

// Answers the save question from a queue; an empty queue answers Cancel.
class MemoryMessageDialog : public IMessageDialog {
public:
    SaveAnswer AskSave() override;
    void Answer(SaveAnswer answer) { answers_.push_back(answer); }
    // Runs while the save question is open, as the user (or another program)
    // may act then.
    std::function<void()> whileAsking;
    int Questions() const { return questions_; }
    // Unanswered, the overwrite question answers いいえ.
    bool AskOverwrite() override;
    void AnswerOverwrite(bool yes) { overwriteAnswers_.push_back(yes); }
    int OverwriteQuestions() const { return overwriteQuestions_; }

private:
    std::deque<SaveAnswer> answers_;
    int questions_ = 0;
    std::deque<bool> overwriteAnswers_;
    int overwriteQuestions_ = 0;
};

class MemoryBeep : public IBeep {
public:
    void Beep() override { ++beeps; }
    void Refuse(const std::string& why) override {
        ++beeps;
        reasons.push_back(why);
    }
    int beeps = 0;
    std::vector<std::string> reasons;
};

// Records the cursor's changes; Wait() tells whether the wait cursor is showing.
class MemoryScreenCursor : public IScreenCursor {
public:
    void SetWait() override {
        wait_ = true;
        events.push_back("wait");
    }
    void SetDefault() override {
        wait_ = false;
        events.push_back("default");
    }
    bool Wait() const { return wait_; }
    std::vector<std::string> events;

private:
    bool wait_ = false;
};

// Records every failure shown, as the message box would show it (with "。").
class MemoryFailureDisplay : public IFailureDisplay {
public:
    void ShowFailure(const std::string& message) override { shown.push_back(message + "。"); }
    std::vector<std::string> shown;
};

class MemoryPathField : public IPathField {
public:
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

// Records the commands that reached the help viewer.
class MemoryHelp : public IHelp {
public:
    void SetHelpFile(const std::string& fileName) override { file_ = fileName; }
    std::string HelpFile() const override { return file_; }
    bool HelpCommand(std::uint16_t command, std::uint32_t data) override;
    struct Call {
        std::string file;
        std::uint16_t command;
        std::uint32_t data;
    };
    std::vector<Call> calls;

private:
    std::string file_;
};

// Close runs the close query it was given; when that allows closing, the window
// counts as closed and the application as terminated.
class MemoryMainWindow : public IMainWindow {
public:
    void Close() override;
    std::int16_t Width() const override { return width; }
    std::function<bool()> closeQuery; // returns CanClose; absent: closing is allowed
    bool closed = false;
    std::int16_t width = 0;
};

// A panel's width and pointer shape.
class MemoryPanel : public IPanel {
public:
    std::int16_t Width() const override { return width_; }
    void SetWidth(std::int16_t width) override { width_ = width; }
    TCursor Cursor() const override { return cursor_; }
    void SetCursor(TCursor cursor) override { cursor_ = cursor; }
    void StartEdgeKeys() override { ++edgeKeys; }
    int edgeKeys = 0;

private:
    std::int16_t width_ = 0;
    TCursor cursor_ = crDefault;
};

// A modeless window: whether it shows, and how often Show made it visible or
// brought it to the front.
class MemoryForm : public IForm {
public:
    void Show() override;
    void Close() override { visible_ = false; }
    bool Visible() const override { return visible_; }
    int shows = 0;

private:
    bool visible_ = false;
};

// Keyboard focus among the window's controls, modelled in memory. Moving the
// focus to the outline from another control runs onTreeEnter.
class MemoryFocus {
public:
    enum class Control { None, Note, Path, Tree, Find };
    Control Focused() const { return focused_; }
    // Moving the focus to the outline from elsewhere fires onTreeEnter.
    void SetFocus(Control control);
    // The focus taken by a press on the outline, whose OnEnter the outline fires
    // itself as part of the press (TOutline::UserPress): true when it came from
    // elsewhere, so the press is an enter.
    bool TakeForPress(Control control);
    std::function<void()> onTreeEnter;

private:
    Control focused_ = Control::None;
};

// The find bar: the user's pattern and option are its fields; it records what
// the program showed in it. Its field and list share the focus Control::Find.
class MemoryFindBar : public IFindBar {
public:
    explicit MemoryFindBar(MemoryFocus& focus) : focus_(focus) {}
    void Show(bool focus) override {
        open = true;
        if (focus)
            focus_.SetFocus(MemoryFocus::Control::Find);
    }
    void Close() override {
        open = false;
        resultsVisible = false;
    }
    bool IsOpen() const override { return open; }
    bool HasFocus() const override { return focus_.Focused() == MemoryFocus::Control::Find; }
    void KeepFocus() override { focus_.SetFocus(MemoryFocus::Control::Find); }
    std::string Pattern() const override { return pattern; }
    bool Kana() const override { return kana; }
    void ShowCount(int currentShown, int totalShown) override {
        current = currentShown;
        total = totalShown;
    }
    void SetResultsVisible(bool visible) override { resultsVisible = visible; }
    bool ResultsVisible() const override { return resultsVisible; }
    void ShowResults(int rowsShown, int currentRow) override {
        rows = rowsShown;
        resultsCurrent = currentRow;
    }

    bool open = false;
    std::string pattern;
    bool kana = false;
    int current = 0;
    int total = 0;
    bool resultsVisible = false;
    int rows = 0;
    int resultsCurrent = -1;

private:
    MemoryFocus& focus_;
};

} // namespace moriso
