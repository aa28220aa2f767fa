#pragma once
// The binding table: every event of the main window and of the About box, and
// the handler it reaches. Both the Qt window and the in-memory window route their
// events through it (app/window_events.h), so the two cannot bind an event
// differently. Each entry's shape is its handler's own signature.

#include "app/about_box.h"
#include "app/layout.h"
#include "app/main.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

namespace moriso {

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
// A heading dropped on a third of another heading's row.
using HeadingDrop = void (TMain::*)(std::int32_t heading, std::int32_t target, DropZone zone);

using Handler =
    std::variant<Command, CloseQuery, PointerButtonEvent, PointerMove, AboutCommand, HeadingDrop>;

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
    Idle,    // the note editor's safe point (TMemo::OnIdle)
    KeyMove, // the outline's keyboard move of the selection
    Leave,   // the outline hands the keyboard to the note
    Drop     // a heading dropped in the outline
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
inline constexpr const char* Note = "moNote";

inline constexpr std::array<Binding, 47> Table{{
    {MainForm, Event::Create, &TMain::FormCreate},
    {MainForm, Event::Destroy, &TMain::FormDestroy},
    {MainForm, Event::CloseQuery, &TMain::FormCloseQuery},
    {Tree, Event::Enter, &TMain::olTreeEnter},
    // A press or key that selects while the outline has the focus commits the
    // editor as the enter does: menu commands such as Paste change the note without
    // the editor having the focus, and the click that follows loads another note.
    {Tree, Event::Selecting, &TMain::olTreeEnter},
    {Tree, Event::Click, &TMain::olTreeClick},
    {Tree, Event::KeyMove, &TMain::olTreeKeyMove},
    {Tree, Event::Leave, &TMain::FocusNote},
    {Tree, Event::Drop, &TMain::olTreeDrop},
    {Note, Event::Idle, &TMain::moNoteIdle},
    {OutlinePanel, Event::MouseDown, &TMain::pnOutlineMouseDown},
    {OutlinePanel, Event::MouseMove, &TMain::pnOutlineMouseMove},
    {OutlinePanel, Event::MouseUp, &TMain::pnOutlineMouseUp},
    {AboutOk, Event::Click, &TAboutBox::OKButtonClick},
    // The menu bar.
    {"mnNew", Event::Click, &TMain::mnNewClick},
    {"mnOpen", Event::Click, &TMain::mnOpenClick},
    {"mnSave", Event::Click, &TMain::mnSaveClick},
    {"mnSaveAs", Event::Click, &TMain::mnSaveAsClick},
    {"mnAdd", Event::Click, &TMain::mnAddClick},
    {"mnExit", Event::Click, &TMain::mnExitClick},
    {"mnUndo", Event::Click, &TMain::mnUndoClick},
    {"mnRedo", Event::Click, &TMain::mnRedoClick},
    {"mnInsNode", Event::Click, &TMain::mnInsNodeClick},
    {"mnAddNode", Event::Click, &TMain::mnAddNodeClick},
    {"mnDel", Event::Click, &TMain::mnDelClick},
    {"mnCut", Event::Click, &TMain::mnCutClick},
    {"mnCopy", Event::Click, &TMain::mnCopyClick},
    {"mnPaste", Event::Click, &TMain::mnPasteClick},
    {"mnSplit", Event::Click, &TMain::mnSplitClick},
    {"mnLevelDown", Event::Click, &TMain::mnLevelDownClick},
    {"mnLevelUp", Event::Click, &TMain::mnLevelUpClick},
    {"mnMoveUp", Event::Click, &TMain::mnMoveUpClick},
    {"mnMoveDown", Event::Click, &TMain::mnMoveDownClick},
    {"KH1", Event::Click, &TMain::KH1Click},
    {"K1", Event::Click, &TMain::K1Click},
    // The tool bar.
    {"spNew", Event::Click, &TMain::mnNewClick},
    {"spOpen", Event::Click, &TMain::mnOpenClick},
    {"spSave", Event::Click, &TMain::mnSaveClick},
    {"spInsNode", Event::Click, &TMain::mnInsNodeClick},
    {"spAddNode", Event::Click, &TMain::mnAddNodeClick},
    {"spCut", Event::Click, &TMain::mnCutClick},
    {"spCopy", Event::Click, &TMain::mnCopyClick},
    {"spPaste", Event::Click, &TMain::mnPasteClick},
    {"spSplit", Event::Click, &TMain::mnSplitClick},
    {"spLevelDown", Event::Click, &TMain::mnLevelDownClick},
    {"spHelp", Event::Click, &TMain::spHelpClick},
    {"spExit", Event::Click, &TMain::mnExitClick},
}};

// The position in Table of `source`'s `event`, -1 when the table names none.
constexpr int IndexOf(std::string_view source, Event event) {
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (Table[i].event == event && source == Table[i].source)
            return static_cast<int>(i);
    return -1;
}

// The entry for `source`'s `event`, or nullptr when the table names none.
inline const Binding* Find(std::string_view source, Event event) {
    const int i = IndexOf(source, event);
    return i < 0 ? nullptr : &Table[static_cast<std::size_t>(i)];
}

// Whether the entry's handler is set.
constexpr bool IsBound(const Binding& binding) {
    return std::visit([](auto handler) { return handler != nullptr; }, binding.handler);
}

// The checks that keep the table whole: each event has the shape of its handler,
// no event is bound twice, and every menu item and tool-bar button has its entry.
constexpr bool ShapeFits(const Binding& binding) {
    switch (binding.event) {
    case Event::Create:
    case Event::Destroy:
        return std::holds_alternative<Command>(binding.handler);
    case Event::Click:
        return std::holds_alternative<Command>(binding.handler) ||
               (std::holds_alternative<AboutCommand>(binding.handler) &&
                std::string_view(binding.source) == AboutOk);
    case Event::Enter:
    case Event::Selecting:
    case Event::Idle:
    case Event::KeyMove:
    case Event::Leave:
        return std::holds_alternative<Command>(binding.handler);
    case Event::Drop:
        return std::holds_alternative<HeadingDrop>(binding.handler);
    case Event::CloseQuery:
        return std::holds_alternative<CloseQuery>(binding.handler);
    case Event::MouseDown:
    case Event::MouseUp:
        return std::holds_alternative<PointerButtonEvent>(binding.handler);
    case Event::MouseMove:
        return std::holds_alternative<PointerMove>(binding.handler);
    }
    return false;
}

constexpr bool TableIsWhole() {
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (!ShapeFits(Table[i]) || IndexOf(Table[i].source, Table[i].event) != static_cast<int>(i))
            return false;
    for (const layout::MenuItem& item : layout::MenuItems)
        if (std::string_view(item.caption) != "-" && IndexOf(item.name, Event::Click) < 0)
            return false;
    for (const layout::ToolButton& button : layout::ToolBar)
        if (IndexOf(button.name, Event::Click) < 0)
            return false;
    return true;
}
static_assert(TableIsWhole());

} // namespace bindings
} // namespace moriso
