// Test driver: an application whose run fails inside the curses layer, so
// that the test sees what an uncaught layer exception leaves behind.
#include "NCursesApplication.h"

namespace {
class FailingApplication : public NCursesApplication {
  public:
    int run() override {
        // A subwindow far outside its parent: curses refuses it.
        z2nc::NCursesWindow outside(*rootWin, 5, 5, 1000, 1000, 'r');
        return 0;
    }
};
} // namespace

int main(int argc, char** argv) {
    FailingApplication application;
    return startApplication(argc, argv);
}
