#pragma once
// Undo, redo and the editor's safe points: their entries of the binding table.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 3> UndoCommandBindings{{
    {"mnUndo", Event::Click, &TMain::mnUndoClick},
    {"mnRedo", Event::Click, &TMain::mnRedoClick},
    {Note, Event::Idle, &TMain::moNoteIdle},
}};

} // namespace moriso::bindings
