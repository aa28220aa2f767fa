#pragma once
// The notice that tells the user which characters of text that entered a note
// the document cannot hold: they are stored as "?". It shows along the bottom of
// the note editor, never takes the focus or the mouse, and goes away by itself.

#include <QLabel>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

namespace moriso {

class ReplacementNotice : public QLabel {
public:
    static constexpr int DefaultShowMs = 6000;

    // A child of `edit`, owned by it.
    explicit ReplacementNotice(QPlainTextEdit* edit, int showMs = DefaultShowMs);

    // Shows the notice for `characters` (as CharactersReplaced gives them), or adds
    // them to the notice already showing; either way it stays its full time.
    void Report(const QString& characters);
    // Shows `text` in the same place for the notice's full time: the program's
    // other notices about the document (it is open in another window too).
    void ShowMessage(const QString& text);
    // The characters the notice names, in the order they were reported.
    const QString& Characters() const { return characters_; }
    // "次の文字は文書に保存できないため「?」になります: " and the characters,
    // separated by spaces; a control character is named by its code.
    static QString Message(const QString& characters);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    // The editor's text area, the notice's parent's child: the editor itself is
    // not called from the filter, which also sees the editor being destroyed.
    QWidget& viewport_;
    QTimer timer_;
    QString characters_;
};

} // namespace moriso
