// ravtel, the TV viewer.
#include "TVApplication.h"
#include "messageHandler.h"
#include "parsecl.h"
#include "ravtelOptions.h"
#include "v4lxif.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Never run with borrowed rights: a set-id start drops to the real ids.
void dropPrivileges() {
    if (getgid() != getegid() && setresgid(getgid(), getgid(), getgid()) != 0) _exit(1);
    if (getuid() != geteuid() && setresuid(getuid(), getuid(), getuid()) != 0) _exit(1);
}

} // namespace

int main(int argc, char** argv) {
    dropPrivileges();
    qInstallMessageHandler(ravtelMessageHandler);
    // -h and -v answer before the toolkit opens the display, so that they
    // work on a terminal without one.
    {
        parsecl early(argc, argv);
        addRavtelOptions(early);
        early.parse();
    }
    // Qt 5 draws on the visual it chose: no colour setting is made.
    TVApplication* app = nullptr;
    try {
        app = new TVApplication(argc, argv);
    } catch (const deviceFailure& e) {
        // The card cannot be used: the viewer ends (warnings already said why).
        if (*e.what() != '\0') std::fprintf(stderr, "Fatal: %s\n", e.what());
        return 1;
    }
    app->exec();
    delete app;
    return 0;
}
