// Test-only driver of the engine: sets options, posts control codes and
// reports the events of the two pipes, so the engine can be checked before
// either front end exists. Not installed.
//
// usage: kavrel_engine_driver COMMAND...
//   prefix TEXT      message prefix (before the first engine command)
//   init             call libgrab_init (again)
//   set NAME VALUE   configure          get NAME   inquire, prints NAME=answer
//   ctl CODE         post a control code
//   wait [MS]        report events until the run's final one (or MS quiet)
//   events N         report exactly N events
//   raise TEXT       write the error text and raise it
//   sleep MS
//   elapsed          prints the milliseconds since the last ctl command
//   term-in-lock     sends itself SIGTERM while it holds the engine's channel lock
#include "../engine_internal.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

bool started = false;
std::chrono::steady_clock::time_point last_control = std::chrono::steady_clock::now();

void start() {
    if (started) return;
    started = true;
    libgrab_init();
}

void report_exit() {
    std::printf("exit-error: %s\n", engine_error_text);
    std::fflush(stdout);
}

// Closed pipes mean the engine is ending the process from its worker; the
// front thread must not race it to exit with a status of its own.
void await_engine_exit() {
    for (int i = 0; i < 1000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// One event from either pipe; answers false after quiet_ms without one.
bool one_event(int quiet_ms, int& frame, bool& is_progress) {
    if (libgrab_progress_fd() < 0 || libgrab_error_fd() < 0) {
        await_engine_exit();
        return false;
    }
    pollfd fds[2] = {{libgrab_progress_fd(), POLLIN, 0}, {libgrab_error_fd(), POLLIN, 0}};
    if (poll(fds, 2, quiet_ms) <= 0) return false;
    if (fds[1].revents & POLLIN) {
        char byte;
        if (read(libgrab_error_fd(), &byte, 1) == 1) {
            std::printf("error %s\n", engine_error_text);
            std::fflush(stdout);
            is_progress = false;
            return true;
        }
    }
    if (fds[0].revents & POLLIN) {
        static char src[LIBGRAB_TEXT], dest[LIBGRAB_TEXT], conv[LIBGRAB_TEXT];
        frame = libgrab_read_progress(src, dest, conv);
        std::printf("progress %d |%s|%s|%s|\n%s", frame, src, dest, conv,
                    libgrab_run_ended() ? "ended\n" : "");
        std::fflush(stdout);
        is_progress = true;
        return true;
    }
    if ((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR | POLLNVAL)) {
        await_engine_exit();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::snprintf(engine_prefix, sizeof engine_prefix, "%s", "drv");
    std::atexit(report_exit);
    for (int i = 1; i < argc; ++i) {
        std::string cmd = argv[i];
        auto arg = [&](int k) -> const char* {
            if (i + k >= argc) {
                std::fprintf(stderr, "driver: %s needs %d arguments\n", cmd.c_str(), k);
                std::exit(64);
            }
            return argv[i + k];
        };
        if (cmd == "prefix") {
            std::snprintf(engine_prefix, sizeof engine_prefix, "%s", arg(1));
            i += 1;
        } else if (cmd == "init") {
            start();
            libgrab_init();
        } else if (cmd == "set") {
            start();
            libgrab_configure(arg(1), arg(2));
            i += 2;
        } else if (cmd == "get") {
            start();
            static char answer[LIBGRAB_TEXT];
            libgrab_inquire(arg(1), answer);
            std::printf("%s=%s\n", arg(1), answer);
            std::fflush(stdout);
            i += 1;
        } else if (cmd == "ctl") {
            start();
            libgrab_control(arg(1)[0]);
            last_control = std::chrono::steady_clock::now();
            i += 1;
        } else if (cmd == "wait") {
            start();
            int quiet = 5000;
            if (i + 1 < argc && std::atoi(argv[i + 1]) > 0) quiet = std::atoi(argv[++i]);
            int frame = 0;
            bool progress = false;
            while (one_event(quiet, frame, progress))
                if (progress && (frame < 0 || libgrab_run_ended())) break;
        } else if (cmd == "events") {
            start();
            int n = std::atoi(arg(1));
            i += 1;
            int frame = 0;
            bool progress = false;
            for (int k = 0; k < n && one_event(5000, frame, progress); ++k) {
            }
        } else if (cmd == "term-in-lock") {
            start();
            libgrab_inside_channel_lock([] { raise(SIGTERM); });
            std::printf("signal ignored\n");
        } else if (cmd == "raise") {
            start();
            libgrab_set_error_text(arg(1));
            libgrab_raise_error();
            i += 1;
        } else if (cmd == "elapsed") {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - last_control);
            std::printf("elapsed %lld\n", static_cast<long long>(ms.count()));
            std::fflush(stdout);
        } else if (cmd == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg(1))));
            i += 1;
        } else {
            std::fprintf(stderr, "driver: unknown command '%s'\n", cmd.c_str());
            return 64;
        }
    }
    return 0;
}
