#include "app/guard.h"

#include "platform/errors.h"

#include <new>

namespace moriso {

void RunGuarded(IFailureDisplay& display, const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            display.ShowFailure(e.Message());
        } catch (const std::bad_alloc&) {
            display.ShowFailure(msg::OutOfMemory);
        } catch (const std::exception& e) {
            display.ShowFailure(e.what());
        }
    } catch (...) {
        // The display itself failed; there is nothing left to show it with.
    }
}

} // namespace moriso
