/*
 * Turns events of the window, the outline and the about box into calls of the methods that the
 * binding table names for them. Window events run under RunGuarded with the failure display; the
 * outline's callbacks go straight to Call, so what their handlers throw travels on to the code
 * that raised the event. The callbacks stay on the outline for as long as this object lives, so
 * the main object must outlive it.
 */
#include "app/window_events.h"

#include "app/guard.h"

namespace moriso {

using bindings::Event;

WindowEvents::WindowEvents(TMain& main, IFailureDisplay& failures)
    : main_(main), failures_(failures) {
    TOutline& tree = main_.Doc().olTree;
    tree.OnEnter = [this] {
        // The focus leaves the editor: what an input method composes goes into the
        // note it was typed in, as the window's own focus change does.
        main_.CommitComposition();
        Call<bindings::Command>(bindings::Find(bindings::Tree, Event::Enter));
    };
    tree.OnSelecting = [this] {
        Call<bindings::Command>(bindings::Find(bindings::Tree, Event::Selecting));
    };
    tree.OnClick = [this] {
        Call<bindings::Command>(bindings::Find(bindings::Tree, Event::Click));
    };
}

WindowEvents::~WindowEvents() {
    TOutline& tree = main_.Doc().olTree;
    // The callbacks hold this object's address and must not stay behind on the outline.
    tree.OnEnter = nullptr;
    tree.OnSelecting = nullptr;
    tree.OnClick = nullptr;
}

template <class Shape, class... Args>
void WindowEvents::Call(const bindings::Binding* binding, Args&&... args) {
    if (!binding)
        return;
    // A binding whose handler has another shape than the event passes is skipped without a word,
    // like a missing one. onReach therefore hears just of handlers about to run.
    const Shape* handler = std::get_if<Shape>(&binding->handler);
    if (!handler || !*handler)
        return;
    if (onReach)
        onReach(*binding);
    // Counts nested handlers: an outline event raised inside a running handler makes it 2. The
    // destructor lowers the count when a handler throws, too.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth(running_);
    (main_.*(*handler))(std::forward<Args>(args)...);
}

template <class Shape, class... Args>
void WindowEvents::Guarded(const bindings::Binding* binding, Args&&... args) {
    RunGuarded(failures_, [&] { Call<Shape>(binding, std::forward<Args>(args)...); });
}

void WindowEvents::Create() {
    Guarded<bindings::Command>(bindings::Find(bindings::MainForm, Event::Create));
}

void WindowEvents::Destroy() {
    Guarded<bindings::Command>(bindings::Find(bindings::MainForm, Event::Destroy));
}

void WindowEvents::Click(std::string_view source) {
    RunGuarded(failures_, [&] {
        // Comes before the lookup, so composed text is committed even when the source has no click
        // handler, and a failure here keeps the command from running.
        main_.CommitComposition();
        Call<bindings::Command>(bindings::Find(source, Event::Click));
    });
}

bool WindowEvents::CloseQuery() {
    bool canClose = true;
    bool answered = false;
    RunGuarded(failures_, [&] {
        main_.CommitComposition();
        Call<bindings::CloseQuery>(bindings::Find(bindings::MainForm, Event::CloseQuery), canClose);
        // Not reached when the commit or the handler throws, so a failed query answers no,
        // whatever canClose holds by then. Without a bound handler the answer is yes.
        answered = true;
    });
    return answered && canClose;
}

void WindowEvents::PanelMouseDown(bindings::PointerButton button, int x) {
    Guarded<bindings::PointerButtonEvent>(bindings::Find(bindings::OutlinePanel, Event::MouseDown),
                                          button, x);
}

void WindowEvents::PanelMouseMove(int x) {
    Guarded<bindings::PointerMove>(bindings::Find(bindings::OutlinePanel, Event::MouseMove), x);
}

void WindowEvents::PanelMouseUp(bindings::PointerButton button, int x) {
    Guarded<bindings::PointerButtonEvent>(bindings::Find(bindings::OutlinePanel, Event::MouseUp),
                                          button, x);
}

void WindowEvents::Change(std::string_view source) {
    // Unlike Click, this leaves text being composed alone.
    Guarded<bindings::Command>(bindings::Find(source, Event::Change));
}

void WindowEvents::Select(std::string_view source, int row) {
    Guarded<bindings::RowEvent>(bindings::Find(source, Event::Select), row);
}

void WindowEvents::AboutOkClick(TAboutBox& box) {
    const bindings::Binding* binding = bindings::Find(bindings::AboutOk, Event::Click);
    RunGuarded(failures_, [&] {
        // This handler belongs to the box and not to the main object, so Call can't run it; the
        // same checks are made here.
        const auto* handler =
            binding ? std::get_if<bindings::AboutCommand>(&binding->handler) : nullptr;
        if (!handler || !*handler)
            return;
        if (onReach)
            onReach(*binding);
        (box.*(*handler))();
    });
}

} // namespace moriso
