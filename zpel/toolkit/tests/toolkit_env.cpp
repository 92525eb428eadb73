// Shared test set-up of the toolkit's tests (see toolkit_env.h).
#include "toolkit_env.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "scratch_dir.h"
#include "wait_scale.h"
#include "xApplication.h"
#include "xResources.h"

namespace {

struct Env {
    zarntest::ScratchDir scratch{"zpel-toolkit"};
    std::string dir = scratch.path();
    std::unique_ptr<xResources> resources;
    std::unique_ptr<xApplication> app;
    int argc = 1;
    char arg0[32] = "zpel_toolkit_tests";
    char* argv[2] = {arg0, nullptr};

    Env() {
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const char* none[] = {nullptr};
        resources = std::make_unique<xResources>(none, nullptr, 0, &argc, argv, nullptr);
        app = std::make_unique<xApplication>(argc, argv);
    }
    ~Env() {
        app.reset();
        resources.reset();
    }
};

Env& env();

// Qt's own static data is gone by the time static destructors run, so a
// window still pending deletion would crash ~QApplication there; the
// application ends with the test run instead.
class AppTearDown : public ::testing::Environment {
  public:
    void TearDown() override { env().app.reset(); }
};

Env& env() {
    static Env e;
    static bool registered = (::testing::AddGlobalTestEnvironment(new AppTearDown), true);
    (void)registered;
    return e;
}

} // namespace

xApplication& testApp() {
    return *env().app;
}
xResources& testResources() {
    return *env().resources;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    const int limit = zarn_scaled(milliseconds);
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
