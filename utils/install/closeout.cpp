// Close of standard output with a check.
#include "closeout.h"

#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace install {

void close_stdout() {
    if (std::ferror(stdout)) fatal(1, 0, "%s", _("write error"));
    if (std::fclose(stdout) != 0) {
        // stdout is gone now, so report without the usual flush of it.
        int saved = errno;
        std::fprintf(stderr, "%s: %s: %s\n", program_name, _("write error"), std::strerror(saved));
        std::exit(1);
    }
}

} // namespace install
