// Reading and writing the last-run file.
#include "last.h"

#include "common.h"
#include "intrp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace vonk {

std::string lastname, lastngname;
long lasttime = 0, lastactsiz = 0, lastnewtime = 0, lastnewsize = 0;

void last_init(char* scratch) {
    (void)scratch;
    lastname = filexp("%./.ruvlast");
    long now = static_cast<long>(time(nullptr));
    lastngname.clear();
    lasttime = lastactsiz = lastnewsize = 0;
    lastnewtime = now - 172800;
    FILE* fp = fopen(lastname.c_str(), "r");
    if (!fp) return;
    char line[1024];
    auto next = [&](bool& got) {
        got = fgets(line, sizeof line, fp) != nullptr;
        return got;
    };
    bool got;
    if (next(got)) {
        size_t n = strlen(line);
        if (n) line[n - 1] = '\0';
        lastngname = line;
    }
    if (next(got)) lasttime = atol(line);
    if (next(got)) lastactsiz = atol(line);
    if (next(got)) {
        lastnewtime = atol(line);
        if (lastnewtime > now)
            lastnewtime = now - 2592000;
        else if (lastnewtime == 0)
            lastnewtime = now - 172800;
    } else
        lastnewtime = lasttime;
    if (next(got))
        lastnewsize = atol(line);
    else
        lastnewsize = 0;
    fclose(fp);
}

void writelast() {
    if (reader_state().use_runback) return;
    if (lastname.empty()) lastname = filexp("%./.ruvlast");
    // replaced as a whole, so that a failed write keeps the previous file
    std::string tmp = lastname + ".tmp";
    FILE* fp = fopen(tmp.c_str(), "w");
    if (!fp) {
        printf("Can't create %s\n", lastname.c_str());
        return;
    }
    fprintf(fp, "%s\n%ld\n%ld\n%ld\n%ld\n", reader_state().ngname.c_str(), lasttime, lastactsiz,
            lastnewtime, lastnewsize);
    bool ok = fflush(fp) == 0 && fsync(fileno(fp)) == 0;
    ok = fclose(fp) == 0 && ok;
    if (!ok || rename(tmp.c_str(), lastname.c_str()) != 0) {
        unlink(tmp.c_str());
        printf("Can't create %s\n", lastname.c_str());
    }
}

} // namespace vonk
