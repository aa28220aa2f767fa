#pragma once
// The one failure path: every event handler runs through RunGuarded, so a failure
// ends the handler, reaches the failure display and the program goes on.

#include "platform/interfaces.h"

#include <functional>

namespace moriso {

// Runs `handler`. EAbort is dropped silently; any other failure is shown by
// `display` (an out-of-memory failure as "メモリが不足しています"). Nothing is
// rolled back. Never throws.
void RunGuarded(IFailureDisplay& display, const std::function<void()>& handler) noexcept;

} // namespace moriso
