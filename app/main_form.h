#pragma once
// Start-up, shutdown and Exit: their entries of the binding table.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 4> MainFormBindings{{
    {MainForm, Event::Create, &TMain::FormCreate},
    {MainForm, Event::Destroy, &TMain::FormDestroy},
    {"mnExit", Event::Click, &TMain::mnExitClick},
    {"spExit", Event::Click, &TMain::mnExitClick},
}};

} // namespace moriso::bindings
