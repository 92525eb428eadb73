// The shared set-up of kavrelgrab's tests: the program runs once more with
// the simulator preloaded; that run makes the application and the engine.
#include "grabEnv.h"

#include "devsim_preload.h"
#include "exec_self.h"
#include "libgrab.h"
#include "scratch_dir.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

void runAgainWithSimulator() {
    if (std::getenv("KAVRELGRAB_TEST_SIM")) return;
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(),
           1);
    zarntest::devsimPreload(DEVSIM_LIB);
    std::string cards = std::string("/dev/bttv,/dev/kg-flags=") + TEST_SOURCE_DIR + "/flags.card";
    setenv("DEVSIM_MAP", cards.c_str(), 1);
    setenv("KAVRELGRAB_TEST_SIM", "1", 1);
    zarntest::execSelf();
}

struct Env {
    zarntest::ScratchDir dir{"kavrelgrab-test"};
    std::unique_ptr<QApplication> app;
    int argc = 1;
    char arg0[32] = "kavrelgrab_tests";
    char* argv[2] = {arg0, nullptr};

    Env() {
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (chdir(dir.path().c_str()) != 0) std::perror("chdir");
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationName("kavrelgrab");
        std::snprintf(engine_prefix, LIBGRAB_TEXT, "%s", "kavrelgrab_tests");
        libgrab_init();
        libgrab_configure("always_abort", "0");
    }
};

// Before main: the run without the simulator only starts the next one.
[[maybe_unused]] const bool restarted = (runAgainWithSimulator(), true);

std::unique_ptr<Env> made;

Env& env() {
    if (!made) made = std::make_unique<Env>();
    return *made;
}

// The application ends before the toolkit's own statics do, which it would
// otherwise leave holding its font caches.
struct EndApplication : ::testing::Environment {
    void TearDown() override {
        if (made) made->app.reset();
    }
};
[[maybe_unused]] ::testing::Environment* const ending =
    ::testing::AddGlobalTestEnvironment(new EndApplication);

} // namespace

QApplication& grabApp() {
    return *env().app;
}

const std::string& grabDir() {
    return env().dir.path();
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    grabApp();
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

std::string takeErrorText() {
    char text[LIBGRAB_TEXT];
    libgrab_get_error_text(text);
    libgrab_set_error_text("");
    return text;
}
