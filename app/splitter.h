#pragma once
// The pane splitter: its entries of the binding table.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 4> SplitterBindings{{
    {OutlinePanel, Event::MouseDown, &TMain::pnOutlineMouseDown},
    {OutlinePanel, Event::MouseMove, &TMain::pnOutlineMouseMove},
    {OutlinePanel, Event::MouseUp, &TMain::pnOutlineMouseUp},
    {"mnPaneEdge", Event::Click, &TMain::mnPaneEdgeClick},
}};

} // namespace moriso::bindings
