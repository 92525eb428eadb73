// New-group offers.  Names are gathered into a private temporary file
// first: offering one may itself ask the server about it.
#include "addng.h"

#include "common.h"
#include "final.h"
#include "intrp.h"
#include "last.h"
#include "ngdata.h"
#include "nntp.h"
#include "only.h"
#include "rcstuff.h"
#include "sw.h"
#include "term.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vonk {

// Gathers group names into an unlinked temporary file, then offers them one by one, so a server
// reply is read to its end before get_ng runs. find_new_groups takes the names from the server's
// new-group reply; scanactive has newlist walk either the local active text or a server listing.
// Both reach offer_names, which closes the stream it is given. Success is judged by whether
// nextrcline changed, not by how many names were gathered.
void addng_init() {}

// The names file: made in the private directory, unlinked at once and used
// only through the open stream.
static FILE* open_names() {
    std::string path = interp_state().spool + "/ruvew." + std::to_string(getpid());
    // Clears a leftover of the same name, because O_EXCL below refuses a path that exists.
    unlink(path.c_str());
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    FILE* fp = fd >= 0 ? fdopen(fd, "w+") : nullptr;
    if (!fp) {
        // fdopen takes over the descriptor only when it succeeds, so after a failure it is still
        // ours to close.
        if (fd >= 0) close(fd);
        printf("Can't create %s\n", path.c_str());
        return nullptr;
    }
    unlink(path.c_str());
    return fp;
}

// The flag of an active line's fields (what follows the name).
static char flag_of(const char* fields) {
    // Fields " 0012 0001 y" give 'y'. Text that ends first gives NUL, which the callers treat like
    // an ordinary flag.
    while (*fields == ' ' || (*fields >= '0' && *fields <= '9'))
        fields++;
    return *fields;
}

static void offer_names(FILE* fp, int flags) {
    // The rewind also writes out what is buffered, and C requires such a positioning call between
    // writing a stream and reading it.
    rewind(fp);
    char name[1024];
    while (fgets(name, sizeof name, fp)) {
        name[strcspn(name, "\n")] = '\0';
        get_ng(command_line(), name, flags); // at start-up, before any command
    }
    fclose(fp);
}

bool find_new_groups() {
    if (reader_state().use_runback || switches().quickstart) return false;
    FILE* fp = open_names();
    if (!fp) return false;
    int oldcount = newsrc_state().nextrcline;
    // Taken before the query, so a group created while the reply comes in is asked for again next
    // time instead of being missed.
    time_t now = nntp_time();
    if (!nntp_newgroups(static_cast<time_t>(last_run_state().lastnewtime))) {
        printf("Can't get new groups from server:\n%s\n", server_state().ser_line);
        fclose(fp);
        return false;
    }
    int written = 0;
    std::string line;
    while (nntp_data_line(line)) {
        // A line without a blank is a bare name: substr then takes all of it, and the flag has to
        // come from findact. If that finds nothing the flag stays 0 and the group is still
        // offered.
        size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        char flag = 0;
        if (blank == std::string::npos) {
            char act[1024];
            if (findact(act, name.c_str(), static_cast<int>(name.size()), 0) >= 0)
                flag = flag_of(act + name.size());
        } else
            flag = flag_of(line.c_str() + blank);
        if (flag == 'x' || flag == '=' || !safe_ngname(name.c_str())) continue;
        fprintf(fp, "%s\n", name.c_str());
        written++;
    }
    if (written) {
        fputs("\nFinding new newsgroups:\n", stdout);
        offer_names(fp, 0);
        last_run_state().lastnewtime = static_cast<long>(now);
    } else
        fclose(fp);
    return newsrc_state().nextrcline != oldcount;
}

// Whether an active line's group is one to offer; the name is returned.
static bool wanted_line(const char* line, std::string& name) {
    const char* blank = strchr(line, ' ');
    if (!blank) return false;
    name.assign(line, blank);
    char flag = flag_of(blank);
    if (!name.compare(0, 3, "to.") || flag == 'x' || flag == '=') return false;
    if (!safe_ngname(name.c_str()) || !inlist(name.c_str())) return false;
    // An index at or past nextrcline means the group has no line yet. That test comes first
    // because it keeps toread from being read beyond the lines in use.
    int r = find_ng(name.c_str());
    return r >= newsrc_state().nextrcline || newsrc_state().toread[r] == TR_UNSUB;
}

bool newlist(bool from_server) {
    FILE* fp = open_names();
    if (!fp) {
        if (from_server) {
            std::string rest;
            // The listing is already on its way, so its lines are read off even though they cannot
            // be stored. Left unread, they would be taken for the answer to the next command.
            while (nntp_data_line(rest)) {
            }
        }
        return false;
    }
    std::string name, line;
    bool more = true;
    size_t pos = 0;
    // The first line of the listing is already in ser_line; a leading dot is NNTP's dot-stuffing
    // and is taken off.
    if (from_server)
        line = server_state().ser_line[0] == '.' ? server_state().ser_line + 1
                                                 : server_state().ser_line;
    while (more) {
        if (!from_server) {
            if (pos >= active_state().actfile.size()) break;
            // For "a 1 1 y\nb 2 1 y" the first pass takes 0 to 7 and sets pos to 8. The second
            // finds no newline, ends at 15 and sets pos to 16, which stops the loop.
            size_t end = active_state().actfile.find('\n', pos);
            if (end == std::string::npos) end = active_state().actfile.size();
            line.assign(active_state().actfile, pos, end - pos);
            pos = end + 1;
        }
        if (int_count) {
            if (from_server)
                while (nntp_data_line(line)) {
                }
            fclose(fp);
            return false;
        }
        if (wanted_line(line.c_str(), name)) fprintf(fp, "%s\n", name.c_str());
        if (from_server) more = nntp_data_line(line);
    }
    offer_names(fp, 1);
    return false;
}

bool scanactive() {
    int oldcount = newsrc_state().nextrcline;
    if (active_state().actfp) {
        newlist(false);
    } else {
        // With one restriction the server narrows the listing, "foo" being sent as "*foo*".
        // Otherwise the whole list comes and inlist in wanted_line does the choosing.
        std::string arg = only_state().maxngtodo == 1 ? "*" + reader_state().ngtodo[0] + "*" : "*";
        if (nntp_list("active", arg.c_str(), static_cast<int>(arg.size())) == 1) newlist(true);
    }
    return newsrc_state().nextrcline != oldcount;
}

} // namespace vonk
