#pragma once
// What a toolkit must provide to the program, as small interfaces. The front end
// implements them over real widgets; platform/memory_env.h implements them in
// memory for tests and tools. Texts named "sjis" are code page 932 bytes; other
// texts (filters, file names, messages) are UTF-8.

#include <cstdint>
#include <string>

namespace moriso {

// The system clipboard's plain text. Line breaks are CR LF in the bytes exchanged here.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual bool HasText() const = 0;
    virtual std::string Text() const = 0; // sjis; empty when there is no text
    virtual void SetText(const std::string& sjis) = 0;
};

// An open-file or save-file dialog. It keeps the file name chosen last and offers
// it the next time it runs (empty the first time).
class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // "description|pattern" pairs joined by "|", e.g. "ファイル(*.Trr)|*.Trr".
    virtual void SetFilter(const std::string& filter) = 0;
    virtual std::string Filter() const = 0;
    // Shows the dialog; true when the user confirmed a file, false when cancelled.
    virtual bool Execute() = 0;
    // The full path of the file chosen last (native path).
    virtual std::string FileName() const = 0;
};

enum class SaveAnswer { Yes, No, Cancel };

// The modal question boxes of the document commands.
class IMessageDialog {
public:
    virtual ~IMessageDialog() = default;
    // "セーブしますか?" under the caption "警告", buttons Yes, No, Cancel; Escape or
    // the close box answer Cancel.
    virtual SaveAnswer AskSave() = 0;
    // "他のプログラムが文書を変更しました。上書きしますか?", buttons はい and いいえ;
    // Escape and the close box answer いいえ. True for はい.
    virtual bool AskOverwrite() = 0;
};

// The system's simple beep: the signal of a refused command.
class IBeep {
public:
    virtual ~IBeep() = default;
    virtual void Beep() = 0;
    // A refused command: the beep, and `why` (UTF-8) shown and told to assistive
    // technology, for a user who cannot tell one beep from another.
    virtual void Refuse(const std::string& why) = 0;
};

// The screen cursor over the whole application.
class IScreenCursor {
public:
    virtual ~IScreenCursor() = default;
    virtual void SetWait() = 0;    // crHourGlass
    virtual void SetDefault() = 0; // crDefault
};

// The failure display: a message box with the message followed by "。", the
// application title as caption, the stop icon and one OK button. `message` is the
// failure's own text without the full stop. Returns when the user has answered.
class IFailureDisplay {
public:
    virtual ~IFailureDisplay() = default;
    virtual void ShowFailure(const std::string& message) = 0;
};

// The read-only field that shows the document name: a native path, or "NewFile".
class IPathField {
public:
    virtual ~IPathField() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// The application object's help commands.
class IHelp {
public:
    virtual ~IHelp() = default;
    static constexpr std::uint16_t HELP_QUIT = 2;
    static constexpr std::uint16_t HELP_CONTENTS = 3;
    virtual void SetHelpFile(const std::string& fileName) = 0;
    virtual std::string HelpFile() const = 0;
    // Does nothing while the help file name is empty; otherwise hands the command
    // to the help viewer and returns whether the viewer took it.
    virtual bool HelpCommand(std::uint16_t command, std::uint32_t data) = 0;
};

// The main window as a whole.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // Runs the close query; when it allows closing, the application terminates.
    virtual void Close() = 0;
    // The outer width in pixels, the window manager's frame included.
    virtual std::int16_t Width() const = 0;
};

// Pointer shapes, by the old platform's numbers.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0; // the normal arrow
inline constexpr TCursor crHSplit = -14; // two vertical bars with arrows left and right

// A panel of the main window whose width the user can change.
class IPanel {
public:
    virtual ~IPanel() = default;
    virtual std::int16_t Width() const = 0;
    // Keeps the panel's left, top and height; the window lays its panes out again
    // before this returns.
    virtual void SetWidth(std::int16_t width) = 0;
    // The shape the pointer takes over the panel's own area (not over its children).
    virtual TCursor Cursor() const = 0;
    virtual void SetCursor(TCursor cursor) = 0;
    // Until Enter or Escape, the arrow keys drag the panel's right edge: a press
    // on the handle, a move for each key, and at the end a release (after a move
    // back to where the edge was, on Escape), all to the panel's pointer handlers.
    virtual void StartEdgeKeys() = 0;
};

// A window of the program other than the main window, never shown modally.
class IForm {
public:
    virtual ~IForm() = default;
    // Makes the window visible and brings it to the front, then returns at once.
    // The first showing centres it on the screen (no coordinate below 0); later
    // showings keep the place where the user left it.
    virtual void Show() = 0;
    // Hides the window; it keeps its place and contents for the next Show.
    virtual void Close() = 0;
    virtual bool Visible() const = 0;
};

} // namespace moriso
