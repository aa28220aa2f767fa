#pragma once
// WindowEvents: how a window's events reach TMain. Each event goes through its
// entry of the binding table (app/bindings.h); an event the user causes runs
// under the one failure guard (app/guard.h). The outline's OnEnter, OnSelecting
// and OnClick fire from inside such an event (a click, a command that selects a
// heading), so they run unguarded and a failure ends the event they came from.

#include "app/bindings.h"
#include "app/main.h"

#include <functional>
#include <string_view>

namespace moriso {

class WindowEvents {
public:
    // Binds the outline's OnEnter, OnSelecting and OnClick; the destructor unbinds them.
    WindowEvents(TMain& main, IFailureDisplay& failures);
    ~WindowEvents();
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

    // The window has been built and is ready for events; it is going.
    void Create();
    void Destroy();
    // A menu item or tool-bar button of that name was chosen. Every command, and
    // the close query, first commits what an input method is composing in the
    // note editor (TMemo::CommitComposition): a tool-bar button takes no focus,
    // so nothing else would.
    void Click(std::string_view source);
    // The window is about to close: runs the close query with CanClose true.
    // Closing is allowed when the query leaves CanClose true; a query that fails
    // (its failure shown) refuses it.
    bool CloseQuery();
    // The pointer over pnOutline, X relative to its left edge.
    void PanelMouseDown(bindings::PointerButton button, int x);
    void PanelMouseMove(int x);
    void PanelMouseUp(bindings::PointerButton button, int x);
    // The About box's OK button (or Enter in the box), for the box `box`.
    void AboutOkClick(TAboutBox& box);
    // A field's text or option changed (for the find panel: the document it searches).
    void Change(std::string_view source);
    // Row `row` of the list `source` was clicked or stepped to.
    void Select(std::string_view source, int row);

    // Whether a handler is running: work that reads the document waits until
    // none is, since a handler may be inside a dialog halfway through a command.
    bool Running() const { return running_ > 0; }

    // Called with each entry whose handler is about to run.
    std::function<void(const bindings::Binding&)> onReach;

private:
    template <class Shape, class... Args>
    void Call(const bindings::Binding* binding, Args&&... args);
    template <class Shape, class... Args>
    void Guarded(const bindings::Binding* binding, Args&&... args);

    TMain& main_;
    IFailureDisplay& failures_;
    int running_ = 0;
};

} // namespace moriso
