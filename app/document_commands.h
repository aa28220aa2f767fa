#pragma once
// New, Open, Save, Save As and the close query: their entries of the binding
// table.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 8> DocumentCommandBindings{{
    {MainForm, Event::CloseQuery, &TMain::FormCloseQuery},
    {"mnNew", Event::Click, &TMain::mnNewClick},
    {"mnOpen", Event::Click, &TMain::mnOpenClick},
    {"mnSave", Event::Click, &TMain::mnSaveClick},
    {"mnSaveAs", Event::Click, &TMain::mnSaveAsClick},
    {"spNew", Event::Click, &TMain::mnNewClick},
    {"spOpen", Event::Click, &TMain::mnOpenClick},
    {"spSave", Event::Click, &TMain::mnSaveClick},
}};

} // namespace moriso::bindings
