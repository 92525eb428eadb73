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

// Looks up a group's active line, which holds its article number range and a posting flag, and
// turns it into the counts the newsreader works with. ngdata_init picks the mode: if the server
// answers a listing for one group, findact asks it each time; otherwise ngdatahash_init fetches
// the whole list into memory and index_active hashes it. An open actfp marks the second mode.
// getngsize parses what findact returns, access_ng uses it on entering a group, and grow_ng
// extends the open group when articles arrive.
static ActiveState the_active;
ActiveState& active_state() {
    return the_active;
}

// Reads the rest of a listing whose first line was taken.
static void skip_listing() {
    // The remaining lines must be read off the connection, or the next command would take them for
    // its reply.
    std::string line;
    while (nntp_data_line(line)) {
    }
}

// Closes and removes the private file. Pointer and name are reset, so a second call does nothing.
// The list and hash in memory stay, but with actfp null findact no longer uses them.
void ngdata_cleanup() {
    if (active_state().actfp) fclose(active_state().actfp);
    active_state().actfp = nullptr;
    if (!active_state().active_name.empty()) unlink(active_state().active_name.c_str());
    active_state().active_name.clear();
    reader_state().active_file_open = false;
}

void ngdata_init() {
    // A probe with one group name: a result of 0 or more selects single lookups, and 1 means a
    // listing has begun that still has to be drained.
    int r = nntp_list("active", "control", 7);
    if (r >= 0) {
        if (r == 1) skip_listing();
        switches().fuzzyGet = false;
        ngdata_cleanup();
        return;
    }
    ngdatahash_init();
    if (fseek(active_state().actfp, 0, SEEK_SET) != 0) {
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
    active_state().lastactfetch = time(nullptr);
    // An earlier copy is closed and removed before its name is replaced, since cleanup finds the
    // file through active_name.
    ngdata_cleanup();
    active_state().active_name = filexp("%P/nruvact.%$");
    unlink(active_state().active_name.c_str());
    // O_EXCL makes the open fail if the name exists again after the unlink, so the list is written
    // only to a newly created file, readable by its owner alone.
    int fd = open(active_state().active_name.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) active_state().actfp = fdopen(fd, "w+");
    if (!active_state().actfp) {
        // A descriptor that fdopen did not take over still belongs to this function.
        if (fd >= 0) close(fd);
        printf("Can't open %s\n", active_state().active_name.c_str());
        active_state().active_name.clear();
        server_end();
    }
    reader_state().active_file_open = true;
    active_state().actfile.clear();
    std::string line;
    while (nntp_data_line(line)) {
        active_state().actfile += line;
        active_state().actfile += '\n';
    }
    bool ok = fwrite(active_state().actfile.data(), 1, active_state().actfile.size(),
                     active_state().actfp) == active_state().actfile.size();
    // The flush stands first in the condition so that it runs even after a short write.
    ok = fflush(active_state().actfp) == 0 && ok;
    if (!ok) {
        printf("Error writing to active file %s.\n", active_state().active_name.c_str());
        server_end();
    }
    index_active();
}

// Maps each group name to its line. The entries point into actfile's own buffer, so whenever that
// string is changed the index must be rebuilt before the next lookup.
void index_active() {
    if (active_state().acthash) hashdestroy(active_state().acthash);
    active_state().acthash =
        hashcreate(static_cast<unsigned>(active_state().actfile.size() / 40 + 1), nullptr);
    active_state().activeitems = 0;
    char* base = active_state().actfile.data();
    size_t pos = 0, n = active_state().actfile.size();
    while (pos < n) {
        size_t end = active_state().actfile.find('\n', pos);
        end = end == std::string::npos ? n : end + 1;
        size_t blank = pos;
        while (blank < end && base[blank] != ' ' && base[blank] != '\n')
            blank++;
        HASHDATUM d;
        d.dat_ptr = base + pos;
        // The length includes the newline, which findact strips.
        d.dat_len = static_cast<unsigned>(end - pos);
        if (blank > pos) {
            hashstore(active_state().acthash, base + pos, static_cast<int>(blank - pos), d);
            active_state().activeitems++;
        }
        pos = end;
    }
}

// Cuts the line to 1023 bytes and a terminator, so every buffer passed in needs at least 1024
// bytes.
static long copy_line(char* buffer, const char* line, size_t len) {
    if (len > 1023) len = 1023;
    memcpy(buffer, line, len);
    buffer[len] = '\0';
    return 0;
}

// Copies the group's line into buffer and returns its offset in actfile, or -1 with an empty
// buffer if there is none. Single lookups have no offset and return 0.
long findact(char* buffer, const char* name, int len, long hint) {
    *buffer = '\0';
    auto n = static_cast<size_t>(len);
    if (active_state().actfp) {
        // The hint is the offset found last time. It counts only if the same name, followed by a
        // space, still stands there; otherwise the hash decides. Offset 0 is also what "no hint"
        // looks like, so the first line goes through the hash.
        if (hint > 0 && static_cast<size_t>(hint) + n < active_state().actfile.size() &&
            !memcmp(active_state().actfile.data() + hint, name, n) &&
            active_state().actfile[static_cast<size_t>(hint) + n] == ' ') {
            size_t end = active_state().actfile.find('\n', static_cast<size_t>(hint));
            if (end == std::string::npos) end = active_state().actfile.size();
            copy_line(buffer, active_state().actfile.data() + hint,
                      end - static_cast<size_t>(hint));
            return hint;
        }
        HASHDATUM d = hashfetch(active_state().acthash, name, len);
        if (!d.dat_ptr) return -1;
        size_t l = d.dat_len;
        if (l && d.dat_ptr[l - 1] == '\n') l--;
        copy_line(buffer, d.dat_ptr, l);
        return d.dat_ptr - active_state().actfile.data();
    }
    if (nntp_list("active", name, len) != 1) return -1;
    const char* s = server_state().ser_line;
    // NNTP doubles a dot that begins a data line; the extra one is dropped.
    if (*s == '.') s++;
    copy_line(buffer, s, strlen(s));
    skip_listing();
    return 0;
}

// Returns the group's highest article number, or TR_BOGUS if it has no active line. In that case
// the saved offset is dropped and a ':' or '0' mark becomes '!'.
art_num getngsize(int r) {
    newsrc_state().softtries++;
    char line[1024];
    int len = newsrc_state().rcnums[r] - 1;
    long off = findact(line, rc_name(r), len, newsrc_state().softptr[r]);
    if (off < 0) {
        newsrc_state().softptr[r] = 0;
        if (newsrc_state().rcchar[r] == ':' || newsrc_state().rcchar[r] == '0')
            newsrc_state().rcchar[r] = '!';
        return TR_BOGUS;
    }
    // A moved line is a miss of the saved offset, and writesoft records that the offsets have
    // changed.
    if (off != newsrc_state().softptr[r]) {
        newsrc_state().softmisses++;
        newsrc_state().writesoft = true;
    }
    newsrc_state().softptr[r] = off;
    long last = 0, first = 0;
    char flag = ' ';
    // a name longer than the line buffer leaves no fields
    const char* fields = static_cast<size_t>(len) < strlen(line) ? line + len : "";
    // For "misc.test 120 15 y" len is 9, so last becomes 120 and first 15. Fields that are absent
    // keep the defaults set above.
    sscanf(fields, "%ld %ld %c", &last, &first, &flag);
    auto clamp = [](long v) { return v < 0 ? 0L : v > 2147483647L ? 2147483647L : v; };
    last = clamp(last);
    first = clamp(first);
    if (!newsrc_state().abs1st[r]) newsrc_state().abs1st[r] = static_cast<art_num>(first);
    // These fields describe the group being entered, so lookups of other groups made while one is
    // open must leave them alone.
    if (!reader_state().in_ng) {
        active_state().redirected.clear();
        active_state().is_redirected = false;
        switch (flag) {
        case '=': {
            const char* eq = strrchr(line, '=');
            active_state().redirected = eq + 1;
            active_state().is_redirected = true;
            active_state().moderated = " (REDIRECTED)";
            break;
        }
        case 'm':
            active_state().moderated = getval("MODSTRING", " (moderated)");
            break;
        case 'n':
            active_state().moderated = getval("NOPOSTRING", " (no posting)");
            break;
        case 'x':
            active_state().is_redirected = true;
            active_state().moderated = " (DISABLED)";
            break;
        default:
            active_state().moderated.clear();
        }
    }
    // The maximum only rises; a lower number from the server is ignored.
    if (last > newsrc_state().ngmax[r]) newsrc_state().ngmax[r] = static_cast<art_num>(last);
    return newsrc_state().ngmax[r];
}

bool access_ng() {
    int r = top_state().ng;
    // Taken before the calls below, because getngsize fills in abs1st when it is 0.
    art_num old_first = newsrc_state().abs1st[r];
    if (!nntp_group(reader_state().ngname.c_str(), r)) {
        newsrc_state().toread[r] = TR_BOGUS;
        return false;
    }
    if (getngsize(r) < 0) return false;
    active_state().absfirst = newsrc_state().abs1st[r];
    active_state().lastart = newsrc_state().ngmax[r];
    if (old_first < active_state().absfirst) checkexpired(r, active_state().absfirst);
    reader_state().dmcount = 0;
    reader_state().in_ng = true;
    // The optional hook runs last, when the article range and in_ng are already set.
    if (upper.build_cache) upper.build_cache();
    return true;
}

// Extends the open group up to article n; an n not above lastart changes nothing. With lastart 100
// and n 103, toread grows by 3 and articles 101 to 103 are scored and run through the KILL files.
void grow_ng(CommandLine& line, art_num n) {
    if (n <= active_state().lastart) return;
    art_num oldlast = active_state().lastart;
    long more = n - active_state().lastart;
    newsrc_state().toread[top_state().ng] += more;
    grow_cache(n);
    active_state().lastart = n;
    sc_grow(oldlast, n);
    sa_grow(oldlast, n);
    thread_grow();
    if (score_state().sc_initialized)
        for (art_num a = oldlast + 1; a <= n; a++)
            sc_score_art(a);
    if (switches().verbose)
        snprintf(line.text, sizeof line.text,
                 "%ld more article%s arrived -- processing memorized commands...\n\n", more,
                 more == 1 ? " has" : "s have");
    else
        snprintf(line.text, sizeof line.text, "More news -- auto-processing...\n\n");
    if (kill_file_state().localkfp || kill_file_state().globkfp) {
        // the KILL files run over the new articles only; the reader goes on
        // where it was
        art_num keep_art = reader_state().art;
        art_ref keep_artp = thread_state().artp;
        bool keep_forcelast = thread_state().forcelast;
        char message[sizeof line.text];
        // kill_unwanted receives line as well, so the message is passed as a separate copy that
        // does not share its buffer.
        safecpy(message, line.text, sizeof message);
        kill_unwanted(line, oldlast + 1, message, true);
        reader_state().art = keep_art;
        thread_state().artp = keep_artp;
        thread_state().forcelast = keep_forcelast;
    }
}

} // namespace vonk
