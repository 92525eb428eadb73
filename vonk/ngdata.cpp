// Active lines: looked up one by one on the server, or in a private copy
// of the whole list held in memory behind a hash.
#include "ngdata.h"

#include "bits.h"
#include "final.h"
#include "intrp.h"
#include "kfile.h"
#include "nntp.h"
#include "rcln.h"
#include "rcstuff.h"
#include "rthread.h"
#include "ruv.h"
#include "scanart.h"
#include "score.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vonk {

FILE* actfp = nullptr;
std::string active_name, actfile;
HASHTABLE* acthash = nullptr;
long activeitems = 0;
time_t lastactfetch = 0;
std::string moderated, redirected;
bool is_redirected = false;
art_num absfirst = 0, lastart = 0;

// Reads the rest of a listing whose first line was taken.
static void skip_listing() {
    std::string line;
    while (nntp_data_line(line)) {
    }
}

void ngdata_cleanup() {
    if (actfp) fclose(actfp);
    actfp = nullptr;
    if (!active_name.empty()) unlink(active_name.c_str());
    active_name.clear();
    reader_state().active_file_open = false;
}

void ngdata_init() {
    int r = nntp_list("active", "control", 7);
    if (r >= 0) {
        if (r == 1) skip_listing();
        switches().fuzzyGet = false;
        ngdata_cleanup();
        return;
    }
    ngdatahash_init();
    if (fseek(actfp, 0, SEEK_SET) != 0) {
        fputs("Error seeking in active file.\n", stdout);
        finalize(1);
    }
}

void ngdatahash_init() {
    nntp_command("LIST");
    if (nntp_check(true) != '2') {
        printf("Can't get active file from server: \n%s\n", server_state().ser_line);
        server_end();
    }
    lastactfetch = time(nullptr);
    ngdata_cleanup();
    active_name = filexp("%P/nruvact.%$");
    unlink(active_name.c_str());
    int fd = open(active_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) actfp = fdopen(fd, "w+");
    if (!actfp) {
        if (fd >= 0) close(fd);
        printf("Can't open %s\n", active_name.c_str());
        active_name.clear();
        server_end();
    }
    reader_state().active_file_open = true;
    actfile.clear();
    std::string line;
    while (nntp_data_line(line)) {
        actfile += line;
        actfile += '\n';
    }
    bool ok = fwrite(actfile.data(), 1, actfile.size(), actfp) == actfile.size();
    ok = fflush(actfp) == 0 && ok;
    if (!ok) {
        printf("Error writing to active file %s.\n", active_name.c_str());
        server_end();
    }
    index_active();
}

void index_active() {
    if (acthash) hashdestroy(acthash);
    acthash = hashcreate(static_cast<unsigned>(actfile.size() / 40 + 1), nullptr);
    activeitems = 0;
    char* base = actfile.data();
    size_t pos = 0, n = actfile.size();
    while (pos < n) {
        size_t end = actfile.find('\n', pos);
        end = end == std::string::npos ? n : end + 1;
        size_t blank = pos;
        while (blank < end && base[blank] != ' ' && base[blank] != '\n')
            blank++;
        HASHDATUM d;
        d.dat_ptr = base + pos;
        d.dat_len = static_cast<unsigned>(end - pos);
        if (blank > pos) {
            hashstore(acthash, base + pos, static_cast<int>(blank - pos), d);
            activeitems++;
        }
        pos = end;
    }
}

static long copy_line(char* buffer, const char* line, size_t len) {
    if (len > 1023) len = 1023;
    memcpy(buffer, line, len);
    buffer[len] = '\0';
    return 0;
}

long findact(char* buffer, const char* name, int len, long hint) {
    *buffer = '\0';
    auto n = static_cast<size_t>(len);
    if (actfp) {
        if (hint > 0 && static_cast<size_t>(hint) + n < actfile.size() &&
            !memcmp(actfile.data() + hint, name, n) &&
            actfile[static_cast<size_t>(hint) + n] == ' ') {
            size_t end = actfile.find('\n', static_cast<size_t>(hint));
            if (end == std::string::npos) end = actfile.size();
            copy_line(buffer, actfile.data() + hint, end - static_cast<size_t>(hint));
            return hint;
        }
        HASHDATUM d = hashfetch(acthash, name, len);
        if (!d.dat_ptr) return -1;
        size_t l = d.dat_len;
        if (l && d.dat_ptr[l - 1] == '\n') l--;
        copy_line(buffer, d.dat_ptr, l);
        return d.dat_ptr - actfile.data();
    }
    if (nntp_list("active", name, len) != 1) return -1;
    const char* s = server_state().ser_line;
    if (*s == '.') s++;
    copy_line(buffer, s, strlen(s));
    skip_listing();
    return 0;
}

art_num getngsize(int r) {
    softtries++;
    char line[1024];
    int len = rcnums[r] - 1;
    long off = findact(line, rc_name(r), len, softptr[r]);
    if (off < 0) {
        softptr[r] = 0;
        if (rcchar[r] == ':' || rcchar[r] == '0') rcchar[r] = '!';
        return TR_BOGUS;
    }
    if (off != softptr[r]) {
        softmisses++;
        writesoft = true;
    }
    softptr[r] = off;
    long last = 0, first = 0;
    char flag = ' ';
    // a name longer than the line buffer leaves no fields
    const char* fields = static_cast<size_t>(len) < strlen(line) ? line + len : "";
    sscanf(fields, "%ld %ld %c", &last, &first, &flag);
    auto clamp = [](long v) { return v < 0 ? 0L : v > 2147483647L ? 2147483647L : v; };
    last = clamp(last);
    first = clamp(first);
    if (!abs1st[r]) abs1st[r] = static_cast<art_num>(first);
    if (!reader_state().in_ng) {
        redirected.clear();
        is_redirected = false;
        switch (flag) {
        case '=': {
            const char* eq = strrchr(line, '=');
            redirected = eq + 1;
            is_redirected = true;
            moderated = " (REDIRECTED)";
            break;
        }
        case 'm':
            moderated = getval("MODSTRING", " (moderated)");
            break;
        case 'n':
            moderated = getval("NOPOSTRING", " (no posting)");
            break;
        case 'x':
            is_redirected = true;
            moderated = " (DISABLED)";
            break;
        default:
            moderated.clear();
        }
    }
    if (last > ngmax[r]) ngmax[r] = static_cast<art_num>(last);
    return ngmax[r];
}

bool access_ng() {
    int r = ng;
    art_num old_first = abs1st[r];
    if (!nntp_group(reader_state().ngname.c_str(), r)) {
        toread[r] = TR_BOGUS;
        return false;
    }
    if (getngsize(r) < 0) return false;
    absfirst = abs1st[r];
    lastart = ngmax[r];
    if (old_first < absfirst) checkexpired(r, absfirst);
    reader_state().dmcount = 0;
    reader_state().in_ng = true;
    if (upper.build_cache) upper.build_cache();
    return true;
}

void grow_ng(art_num n) {
    if (n <= lastart) return;
    art_num oldlast = lastart;
    long more = n - lastart;
    toread[ng] += more;
    grow_cache(n);
    lastart = n;
    sc_grow(oldlast, n);
    sa_grow(oldlast, n);
    thread_grow();
    if (sc_initialized)
        for (art_num a = oldlast + 1; a <= n; a++)
            sc_score_art(a);
    if (switches().verbose)
        snprintf(buf, sizeof buf,
                 "%ld more article%s arrived -- processing memorized commands...\n\n", more,
                 more == 1 ? " has" : "s have");
    else
        snprintf(buf, sizeof buf, "More news -- auto-processing...\n\n");
    if (localkfp || globkfp) {
        // the KILL files run over the new articles only; the reader goes on
        // where it was
        art_num keep_art = reader_state().art;
        art_ref keep_artp = thread_state().artp;
        bool keep_forcelast = thread_state().forcelast;
        char message[sizeof buf];
        safecpy(message, buf, sizeof message);
        kill_unwanted(oldlast + 1, message, true);
        reader_state().art = keep_art;
        thread_state().artp = keep_artp;
        thread_state().forcelast = keep_forcelast;
    }
}

} // namespace vonk
