#pragma once
// What an entry of the binding table is: an event of a component of the main
// window or of the About box, and the handler it reaches. Each entry's shape is
// its handler's own signature.

#include <variant>

namespace moriso {

class TMain;
class TAboutBox;

namespace bindings {

// A press or release over pnOutline reports which button it was.
enum class PointerButton { Left, Right, Middle };

// The entry shapes, one per handler signature.
using Command = void (TMain::*)();                  // clicks, the outline's enter and click
using CloseQuery = void (TMain::*)(bool& CanClose); // the main window's close query
// A press or release over pnOutline: the button and X, relative to the panel's
// left edge (negative or beyond its width while the panel holds the capture).
using PointerButtonEvent = void (TMain::*)(PointerButton button, int x);
using PointerMove = void (TMain::*)(int x); // a move over pnOutline, X as above
using AboutCommand = void (TAboutBox::*)(); // the About box's button
// A row of a list chosen, 0 for the first: the shape of a move, one int.
using RowEvent = PointerMove;

using Handler = std::variant<Command, CloseQuery, PointerButtonEvent, PointerMove, AboutCommand>;

enum class Event {
    Create,
    Destroy,
    Click,
    Enter,
    Selecting,
    CloseQuery,
    MouseDown,
    MouseMove,
    MouseUp,
    Change, // a field's text or option changed; for pnFind, the document it searches
    Select  // a row of a list clicked or stepped to
};

struct Binding {
    const char* source; // the component: a layout name, "olTree", "Main" or "OKButton"
    Event event;
    Handler handler; // a null handler: the event reaches nothing yet
};

inline constexpr const char* MainForm = "Main";
inline constexpr const char* Tree = "olTree";
inline constexpr const char* OutlinePanel = "pnOutline";
inline constexpr const char* AboutOk = "OKButton";
// The find bar: the panel, its field and option, its buttons and its results list.
inline constexpr const char* FindPanel = "pnFind";
inline constexpr const char* FindField = "edFind";
inline constexpr const char* FindKana = "cbFindKana";
inline constexpr const char* FindNext = "spFindNext";
inline constexpr const char* FindPrev = "spFindPrev";
inline constexpr const char* FindList = "spFindList";
inline constexpr const char* FindClose = "spFindClose";
inline constexpr const char* FindResults = "lvFindResults";

} // namespace bindings
} // namespace moriso
