#pragma once
// A short message along the top of the note editor's text area: why a command
// was refused, or how the keys work in a mode the user has entered. Like the
// notice of characters stored as "?", it never takes the focus or the mouse; it
// goes away by itself or at the next key typed in the note (one shown until
// Dismiss stays), and a screen reader announces it as a notification.

#include <QLabel>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

namespace moriso {

class StatusNotice : public QLabel {
public:
    static constexpr int DefaultShowMs = 5000;

    // A child of `edit`, owned by it.
    explicit StatusNotice(QPlainTextEdit* edit, int showMs = DefaultShowMs);

    // Shows `message` for its full time, announced anew even when it is the one
    // already showing. `showMs` 0: until Dismiss.
    void Show(const QString& message, int showMs = -1);
    void Dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QWidget& viewport_;
    QTimer timer_;
    int showMs_;
};

} // namespace moriso
