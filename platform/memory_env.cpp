/*
 * Scripted dialogs count each call before looking at their queue, so an unanswered call still
 * shows in the counters and is declined. Answers are used up front first, one per call. Help
 * commands are recorded only once a help file is set.
 */
#include "platform/memory_env.h"

namespace moriso {

bool MemoryFileDialog::Execute() {
    ++executions_;
    // With "a" then "b" queued, two runs offer "" and "a".
    offered_.push_back(fileName_);
    if (answers_.empty())
        return false;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer)
        return false;
    fileName_ = std::move(*answer);
    return true;
}

SaveAnswer MemoryMessageDialog::AskSave() {
    ++questions_;
    // Runs before the queue is read, so an answer it adds can serve this question.
    if (whileAsking)
        whileAsking();
    if (answers_.empty())
        return SaveAnswer::Cancel;
    const SaveAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool MemoryMessageDialog::AskOverwrite() {
    ++overwriteQuestions_;
    if (overwriteAnswers_.empty())
        return false;
    const bool answer = overwriteAnswers_.front();
    overwriteAnswers_.pop_front();
    return answer;
}

bool MemoryHelp::HelpCommand(std::uint16_t command, std::uint32_t data) {
    if (file_.empty())
        return false;
    calls.push_back({file_, command, data});
    return true;
}

void MemoryMainWindow::Close() {
    if (!closeQuery || closeQuery())
        closed = true;
}

bool MemoryFocus::TakeForPress(Control control) {
    const bool entering = focused_ != control;
    focused_ = control;
    return entering;
}

void MemoryForm::Show() {
    visible_ = true;
    ++shows;
}

void MemoryFocus::SetFocus(Control control) {
    const Control before = focused_;
    // Set before onTreeEnter runs, so the handler already sees the new focus.
    focused_ = control;
    if (control == Control::Tree && before != Control::Tree && onTreeEnter)
        onTreeEnter();
}

} // namespace moriso
