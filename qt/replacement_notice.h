#pragma once
// The note editor's notice: it tells the user what happened to text that entered
// the note: which characters the document cannot hold (stored as "?"), a long
// line split, the encoding a file was read in. It shows along the top of the
// text area, where a maximized window cannot push it off the screen, never takes
// the focus, and stays until the user clicks it or types on; a message said to
// last until clicked (a failure that goes on) stays while the user types.

#include <QLabel>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace moriso {

class ReplacementNotice : public QLabel {
public:
    // A child of `edit`, owned by it.
    explicit ReplacementNotice(QPlainTextEdit* edit);

    // Shows the notice for `characters` (as CharactersReplaced gives them), or adds
    // them to the notice already showing.
    void Report(const QString& characters);
    // Adds the line `message` to the notice and shows it: the program's other
    // notices about the document (it is open in another window too). With
    // `untilClicked`, typing on leaves it in place.
    void Say(const QString& message, bool untilClicked = false);
    // The user typed on: what was said has been read, except what lasts until
    // clicked.
    void TypedOn();
    // Hides the notice and forgets what it said.
    void Dismiss();
    // The characters the notice names, in the order they were reported.
    const QString& Characters() const { return characters_; }
    const QStringList& Messages() const { return messages_; }
    // "次の文字は文書に保存できないため「?」になります: " and the characters, each
    // with its code beside it ("é (U+00E9)"), since the editor's font draws many
    // of them as empty boxes; a control character is named by its code alone.
    static QString Message(const QString& characters);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Refresh();
    void Place();

    // The editor's text area, the notice's parent's child: the editor itself is
    // not called from the filter, which also sees the editor being destroyed.
    QWidget& viewport_;
    QString characters_;
    QStringList messages_;
    // Of messages_, those that last until the notice is clicked.
    QStringList lasting_;
};

} // namespace moriso
