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

// Keeps a few values between runs in a text file with one value per line, read and written in the
// same fixed order. last_init fills the shared record, with fallbacks for lines that are absent,
// and writelast puts the record back. The group name it writes comes from reader_state().ngname,
// not from lastngname.
static LastRunState the_last_run;
LastRunState& last_run_state() {
    return the_last_run;
}

void last_init(char* scratch) {
    (void)scratch;
    last_run_state().lastname = filexp("%./.ruvlast");
    long now = static_cast<long>(time(nullptr));
    last_run_state().lastngname.clear();
    last_run_state().lasttime = last_run_state().lastactsiz = last_run_state().lastnewsize = 0;
    // 172800 seconds are two days; this value stands when the file cannot be opened.
    last_run_state().lastnewtime = now - 172800;
    FILE* fp = fopen(last_run_state().lastname.c_str(), "r");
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
        last_run_state().lastngname = line;
    }
    if (next(got)) last_run_state().lasttime = atol(line);
    if (next(got)) last_run_state().lastactsiz = atol(line);
    if (next(got)) {
        last_run_state().lastnewtime = atol(line);
        // A check time ahead of the clock becomes 30 days ago (2592000 seconds), and 0 becomes two
        // days ago. A file that ends before this line uses lasttime instead.
        if (last_run_state().lastnewtime > now)
            last_run_state().lastnewtime = now - 2592000;
        else if (last_run_state().lastnewtime == 0)
            last_run_state().lastnewtime = now - 172800;
    } else
        last_run_state().lastnewtime = last_run_state().lasttime;
    if (next(got))
        last_run_state().lastnewsize = atol(line);
    else
        last_run_state().lastnewsize = 0;
    fclose(fp);
}

void writelast() {
    if (reader_state().use_runback) return;
    if (last_run_state().lastname.empty()) last_run_state().lastname = filexp("%./.ruvlast");
    // replaced as a whole, so that a failed write keeps the previous file
    std::string tmp = last_run_state().lastname + ".tmp";
    FILE* fp = fopen(tmp.c_str(), "w");
    if (!fp) {
        printf("Can't create %s\n", last_run_state().lastname.c_str());
        return;
    }
    fprintf(fp, "%s\n%ld\n%ld\n%ld\n%ld\n", reader_state().ngname.c_str(),
            last_run_state().lasttime, last_run_state().lastactsiz, last_run_state().lastnewtime,
            last_run_state().lastnewsize);
    // The data must reach the disk before the rename, or a crash could leave an empty file under
    // the real name. fclose stands first in its test so that it runs even after a failed flush.
    bool ok = fflush(fp) == 0 && fsync(fileno(fp)) == 0;
    ok = fclose(fp) == 0 && ok;
    if (!ok || rename(tmp.c_str(), last_run_state().lastname.c_str()) != 0) {
        unlink(tmp.c_str());
        printf("Can't create %s\n", last_run_state().lastname.c_str());
    }
}

} // namespace vonk
