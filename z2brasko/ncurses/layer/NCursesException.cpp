// Nothing in the program catches a layer exception; before the run-time
// ends the program, the terminal is given back and the error named.
#include "NCursesException.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "NCursesCurses.h"

namespace z2nc {

namespace {
std::terminate_handler previousHandler = nullptr;

void restoreTerminalAndTerminate() {
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const NCursesException& e) {
            ::endwin();
            std::fprintf(stderr, "%s: %s\n", e.className(), e.message ? e.message : "");
        } catch (...) {
            ::endwin();
        }
    } else {
        ::endwin();
    }
    if (previousHandler) previousHandler();
    std::abort();
}
} // namespace

void installTerminateHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    previousHandler = std::set_terminate(restoreTerminalAndTerminate);
}

} // namespace z2nc
