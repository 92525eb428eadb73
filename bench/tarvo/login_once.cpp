// Logs in COUNT times (connect, USER, PASS, SYST, PWD) with tarvo's own
// control-connection code and prints the mean round trip in milliseconds.
// usage: tarvo_login_once HOST PORT USER PASSWORD [COUNT]
#include "control_conn.h"
#include "login.h"
#include "pane.h"
#include "password_mask.h"
#include "prefs.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD [COUNT]\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (!std::getenv("HOME")) return 2;
    tarvo::initialize_prefs();
    tarvo::read_prefs_from_file();
    int count = argc > 5 ? std::atoi(argv[5]) : 1;
    std::string host = std::string(argv[1]) + " " + argv[2];
    auto masked = tarvo::mask_password(argv[4]);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (tarvo::do_connect(0, host, argv[3], masked, std::nullopt, nullptr) != 0) {
            std::fprintf(stderr, "login %d failed\n", i);
            return 1;
        }
        tarvo::close_control(0);
    }
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (count > 1) std::printf("%d logins, mean %.3f ms\n", count, ms / count);
    return 0;
}
