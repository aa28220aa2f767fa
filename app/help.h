#pragma once
// Help: its entries of the binding table.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 2> HelpBindings{{
    {"KH1", Event::Click, &TMain::KH1Click},
    {"spHelp", Event::Click, &TMain::spHelpClick},
}};

} // namespace moriso::bindings
