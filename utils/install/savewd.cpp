// Saving and restoring the working directory through an open descriptor.
#include "savewd.h"

#include "report.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace install {

int save_cwd(saved_cwd& cwd) {
    cwd.desc = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (cwd.desc < 0) {
        report(errno, "%s", _("cannot open current directory"));
        return 1;
    }
    return 0;
}

int restore_cwd(const saved_cwd& cwd) {
    if (fchdir(cwd.desc) != 0) {
        report(errno, _("cannot return to %s%s%s"), _("saved working directory"), "", "");
        return 1;
    }
    return 0;
}

void free_cwd(saved_cwd& cwd) {
    if (cwd.desc >= 0) close(cwd.desc);
    cwd.desc = -1;
}

} // namespace install
