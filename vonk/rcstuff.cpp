// The .newsrc and its rows: read once at start-up, changed in memory and
// written back whole under a temporary name that is renamed over the file.
#include "rcstuff.h"

#include "autosub.h"
#include "final.h"
#include "hash.h"
#include "intrp.h"
#include "ngdata.h"
#include "ngsrch.h"
#include "only.h"
#include "rcln.h"
#include "ruv.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vonk {

static NewsrcState the_newsrc;
NewsrcState& newsrc_state() {
    return the_newsrc;
}

static char hash_marker; // the datum's pointer: non-null marks a stored row

static int rcline_cmp(const char* key, int keylen, HASHDATUM data) {
    int r = static_cast<int>(data.dat_len);
    if (r >= newsrc_state().nextrcline || newsrc_state().rcnums[r] - 1 != keylen) return 1;
    return memcmp(key, newsrc_state().rcline[r].data(), static_cast<size_t>(keylen));
}

void rc_reset() {
    if (newsrc_state().rc_hash) hashdestroy(newsrc_state().rc_hash);
    newsrc_state() = NewsrcState{};
}

void grow_rc_arrays(int n) {
    if (n <= newsrc_state().maxrcline) return;
    auto sz = static_cast<size_t>(n);
    newsrc_state().rcline.resize(sz);
    newsrc_state().rcchar.resize(sz, ' ');
    newsrc_state().rcnums.resize(sz, 0);
    newsrc_state().toread.resize(sz, 0);
    newsrc_state().softptr.resize(sz, 0);
    newsrc_state().ngmax.resize(sz, 0);
    newsrc_state().abs1st.resize(sz, 0);
    newsrc_state().maxrcline = n;
    newsrc_state().sg_changed_newsrc = true;
}

bool safe_ngname(const char* name) {
    if (!*name) return false;
    const char* comp = name;
    for (const char* p = name;; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '.' || c == '\0') {
            size_t len = static_cast<size_t>(p - comp);
            if (len == 0 || (len == 1 && comp[0] == '.') || (len == 2 && !strncmp(comp, "..", 2)))
                return false;
            if (!c) return true;
            comp = p + 1;
            continue;
        }
        if (c == '/' || c < ' ' || c == 127) return false;
    }
}

void set_rc_list(int r, const std::string& list) {
    std::string s(rc_name(r));
    s += '\0';
    s += list;
    newsrc_state().rcline[r] = std::move(s);
}

void sethash(int r) {
    HASHDATUM d;
    d.dat_ptr = &hash_marker;
    d.dat_len = static_cast<unsigned>(r);
    hashstore(newsrc_state().rc_hash, newsrc_state().rcline[r].data(), newsrc_state().rcnums[r] - 1,
              d);
}

int find_ng(const char* name) {
    if (!newsrc_state().rc_hash) return newsrc_state().nextrcline;
    HASHDATUM d = hashfetch(newsrc_state().rc_hash, name, static_cast<int>(strlen(name)));
    return d.dat_ptr ? static_cast<int>(d.dat_len) : newsrc_state().nextrcline;
}

static int renumber(HASHDATUM* d, int) {
    int v = static_cast<int>(d->dat_len);
    if (v == newsrc_state().move_from)
        v = newsrc_state().move_to;
    else if (newsrc_state().move_from < newsrc_state().move_to && v > newsrc_state().move_from &&
             v <= newsrc_state().move_to)
        v--;
    else if (newsrc_state().move_from > newsrc_state().move_to && v >= newsrc_state().move_to &&
             v < newsrc_state().move_from)
        v++;
    d->dat_len = static_cast<unsigned>(v);
    return 0;
}

void parse_rcline(int r) {
    std::string& s = newsrc_state().rcline[r];
    size_t i = 0;
    while (i < s.size() && s[i] != ':' && s[i] != '!' && s[i] != ' ' && s[i] != '\t')
        i++;
    char c;
    if (i == s.size() || s[i] == ' ' || s[i] == '\t') {
        s = s.substr(0, i) + ": ";
        c = ':';
    } else
        c = s[i];
    size_t j = i + 1;
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t'))
        j++;
    if (c == ':' && j < s.size() && s[j] == '0') {
        newsrc_state().rcchar[r] = '0';
        s[j] = '1';
    } else
        newsrc_state().rcchar[r] = c;
    newsrc_state().rcnums[r] = static_cast<int>(i) + 1;
    s[i] = '\0';
}

static off_t file_size(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? st.st_size : -1;
}

// The backup is a link to the .newsrc as the program found it.
static void make_backup(FILE* fp) {
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) {
        perror(newsrc_state().rcname.c_str());
        finalize(1);
    }
    off_t old = file_size(newsrc_state().rcbname);
    if (st.st_size > 0 || old <= 0) {
        unlink(newsrc_state().rcbname.c_str());
        safelink(newsrc_state().rcname.c_str(), newsrc_state().rcbname.c_str());
        newsrc_state().sg_changed_newsrc = true;
        return;
    }
    printf("Warning: %s is zero length but %s is not.\n", newsrc_state().rcname.c_str(),
           newsrc_state().rcbname.c_str());
    fputs("Either recover your newsrc or else remove the backup copy.\n", stdout);
    finalize(1);
}

void newsrc_check() {
    newsrc_state().rcfp = fopen(newsrc_state().rcname.c_str(), "r");
    if (!newsrc_state().rcfp) {
        fputs(switches().verbose ? "\nTrying to set up a .newsrc file -- running zetsetup...\n\n"
                                 : "Setting up .newsrc...\n",
              stdout);
        fflush(stdout);
        if (doshell("/bin/sh", filexp("zetsetup")) == 0 &&
            (newsrc_state().rcfp = fopen(newsrc_state().rcname.c_str(), "r"))) {
            get_anything();
            putchar('\n');
        } else {
            fputs(switches().verbose ? "\nCan't create a .newsrc -- you must do it yourself.\n"
                                     : "(Fatal)\n",
                  stdout);
            finalize(1);
        }
    }
    // the backup is made for a set-up file too, so that x can put it back
    make_backup(newsrc_state().rcfp);
}

static bool is_verbatim(const std::string& line) {
    return !line.empty() && (line[0] == ' ' || line[0] == '\t' || !line.compare(0, 7, "options"));
}

int rc_store_line(const char* text, size_t len) {
    if (newsrc_state().nextrcline >= newsrc_state().maxrcline)
        grow_rc_arrays(newsrc_state().maxrcline + 500);
    int r = newsrc_state().nextrcline++;
    newsrc_state().rcline[r].assign(text, len);
    newsrc_state().ngmax[r] = newsrc_state().abs1st[r] = 0;
    if (is_verbatim(newsrc_state().rcline[r])) {
        newsrc_state().toread[r] = TR_JUNK;
        newsrc_state().rcchar[r] = ' ';
        newsrc_state().rcnums[r] = 0;
        return -1;
    }
    parse_rcline(r);
    return r;
}

bool rcstuff_init() {
    if (getenv("NEWSRC"))
        fputs("NEWSRC environment variable ignored -- use DOTDIR to set the directory.\n", stdout);
    newsrc_state().rcname = filexp("%./.newsrc");
    newsrc_state().rctname = filexp("%./.newnewsrc");
    newsrc_state().rcbname = filexp("%./.oldnewsrc");
    newsrc_state().softname = filexp("%./.ruvsoft");
    newsrc_check();
    FILE* softfp = fopen(newsrc_state().softname.c_str(), "r");
    if (!softfp) newsrc_state().writesoft = true;
    grow_rc_arrays(1500);
    bool foundany = false, told_soft = false;
    char* lineptr = nullptr;
    size_t cap = 0;
    ssize_t len;
    while ((len = getline(&lineptr, &cap, newsrc_state().rcfp)) > 0) {
        if (len == 1 && lineptr[0] == '\n') continue;
        int r = newsrc_state().nextrcline;
        if (r >= newsrc_state().maxrcline) grow_rc_arrays(newsrc_state().maxrcline + 500);
        char soft[1024];
        newsrc_state().softptr[r] = softfp && fgets(soft, sizeof soft, softfp)
                                        ? atol(std::string(soft, strnlen(soft, 9)).c_str())
                                        : 0;
        if (lineptr[len - 1] == '\n') lineptr[--len] = '\0';
        if (rc_store_line(lineptr, static_cast<size_t>(len)) < 0) continue;
        if (newsrc_state().rcchar[r] == '!')
            newsrc_state().toread[r] = TR_UNSUB;
        else if (!inlist(rc_name(r)) ||
                 (switches().suppress_cn && foundany && !newsrc_state().paranoid))
            newsrc_state().toread[r] = 0;
        else {
            set_toread(r);
            if (newsrc_state().softmisses && !told_soft) {
                fputs("(Revising soft pointers -- be patient.)\n", stdout);
                told_soft = true;
            }
        }
        if (newsrc_state().toread[r] <= 0) continue;
        if (!foundany) {
            newsrc_state().starthere = r;
            foundany = true;
        }
        if (!switches().suppress_cn) {
            if (switches().verbose)
                printf("Unread news in %-40s %5ld article%s\n", rc_name(r),
                       newsrc_state().toread[r], newsrc_state().toread[r] == 1 ? "" : "s");
            else
                printf("%s: %ld article%s\n", rc_name(r), newsrc_state().toread[r],
                       newsrc_state().toread[r] == 1 ? "" : "s");
            if (int_count) {
                switches().countdown = 1;
                int_count = 0;
            }
            if (switches().countdown && !--switches().countdown) {
                fputs("etc.\n", stdout);
                switches().suppress_cn = true;
                if (switches().checkflag) finalize(1);
            }
        } else if (switches().checkflag)
            finalize(1);
    }
    free(lineptr);
    fclose(newsrc_state().rcfp);
    newsrc_state().rcfp = nullptr;
    if (softfp) fclose(softfp);
    if (switches().checkflag) finalize(foundany ? 1 : 0);
    if (newsrc_state().paranoid) cleanup_rc(command_line()); // at start-up, before any command
    if (newsrc_state().rc_hash) hashdestroy(newsrc_state().rc_hash);
    newsrc_state().rc_hash =
        hashcreate(static_cast<unsigned>(newsrc_state().nextrcline + 50), rcline_cmp);
    for (int r = 0; r < newsrc_state().nextrcline; r++)
        if (newsrc_state().toread[r] >= TR_UNSUB) sethash(r);
    return foundany;
}

// --------------------------------------------------------------- writing

// A group row as it goes into the file: the separator back in place, and
// for a row that came with a leading 0 the 0 written again.
static std::string row_text(int r) {
    if (newsrc_state().rcnums[r] <= 0) return newsrc_state().rcline[r];
    std::string s(rc_name(r));
    s += newsrc_state().rcchar[r] == '0' ? ':' : newsrc_state().rcchar[r];
    std::string list = rc_list(r);
    if (newsrc_state().rcchar[r] == '0') {
        size_t j = list.find_first_not_of(" \t");
        if (j != std::string::npos && list[j] == '1' &&
            (j + 1 == list.size() || list[j + 1] == '-' || list[j + 1] == ','))
            list[j] = '0';
    }
    return s + list;
}

static void write_soft() {
    std::string tmp = newsrc_state().softname + ".new";
    unlink(tmp.c_str());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        printf("Can't create %s\n", newsrc_state().softname.c_str());
        return;
    }
    std::string text;
    char num[32];
    for (int r = 0; r < newsrc_state().nextrcline; r++) {
        snprintf(num, sizeof num, "%ld\n", newsrc_state().softptr[r]);
        text += num;
    }
    bool ok = write_all(fd, text.data(), text.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), newsrc_state().softname.c_str()) != 0) {
        unlink(tmp.c_str());
        printf("Can't create %s\n", newsrc_state().softname.c_str());
        return;
    }
    newsrc_state().writesoft = false;
}

void write_rc() {
    unlink(newsrc_state().rctname.c_str());
    int fd = open(newsrc_state().rctname.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        struct stat st;
        if (stat(newsrc_state().rcname.c_str(), &st) == 0) {
            fchmod(fd, st.st_mode & 0666);
            if (fchown(fd, st.st_uid, st.st_gid) != 0) {
                // a file of another owner keeps ours; the mode still follows
            }
        }
        std::string text;
        for (int r = 0; r < newsrc_state().nextrcline; r++) {
            text += row_text(r);
            text += '\n';
        }
        ok = write_all(fd, text.data(), text.size()) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
    }
    if (!ok || rename(newsrc_state().rctname.c_str(), newsrc_state().rcname.c_str()) != 0) {
        printf("Can't recreate %s -- restoring older version.\n", ".newsrc");
        unlink(newsrc_state().rctname.c_str());
        finalize(1);
    }
    reader_state().rc_changed = false;
    if (newsrc_state().writesoft) write_soft();
}

void checkpoint_rc() {
    if (reader_state().doing_ng && upper.fold_marks) upper.fold_marks();
    if (reader_state().rc_changed) write_rc();
}

void get_old_rc() {
    unlink(newsrc_state().rctname.c_str());
    if (rename(newsrc_state().rcname.c_str(), newsrc_state().rctname.c_str()) != 0) return;
    rename(newsrc_state().rcbname.c_str(), newsrc_state().rcname.c_str());
}

void abandon_ng(int r) {
    FILE* fp = fopen(newsrc_state().rcbname.c_str(), "r");
    if (!fp && errno != ENOENT) {
        printf("Unable to open %s.\n", newsrc_state().rcbname.c_str());
        return;
    }
    std::string name = rc_name(r);
    std::string found;
    if (fp) {
        char* line = nullptr;
        size_t cap = 0;
        ssize_t len;
        while ((len = getline(&line, &cap, fp)) > 0) {
            if (static_cast<size_t>(len) > name.size() &&
                !strncmp(line, name.c_str(), name.size()) &&
                (line[name.size()] == ':' || line[name.size()] == '!')) {
                if (line[len - 1] == '\n') line[--len] = '\0';
                found.assign(line, static_cast<size_t>(len));
                break;
            }
        }
        free(line);
        fclose(fp);
    }
    if (found.empty()) {
        found = name + ": ";
        newsrc_state().abs1st[r] = 0;
    }
    newsrc_state().rcline[r] = found;
    parse_rcline(r);
    if (newsrc_state().rcchar[r] == '!') newsrc_state().rcchar[r] = ':';
    newsrc_state().toread[r] = 0;
    set_toread(r);
    reader_state().rc_changed = true;
}

// ----------------------------------------------------- finding and adding

int add_newsgroup(const char* name, char c) {
    if (newsrc_state().nextrcline >= newsrc_state().maxrcline)
        grow_rc_arrays(newsrc_state().maxrcline + 25);
    int r = newsrc_state().nextrcline++;
    std::string s = name;
    s += '\0';
    s += ' ';
    newsrc_state().rcline[r] = std::move(s);
    newsrc_state().rcnums[r] = static_cast<int>(strlen(name)) + 1;
    newsrc_state().rcchar[r] = c;
    newsrc_state().toread[r] = 0;
    newsrc_state().ngmax[r] = newsrc_state().abs1st[r] = 0;
    if (!newsrc_state().rc_hash) newsrc_state().rc_hash = hashcreate(50, rcline_cmp);
    sethash(r);
    newsrc_state().sg_changed_newsrc = true;
    newsrc_state().writesoft = true;
    reader_state().rc_changed = true;
    return r;
}

static void bell() {
    tputs_str(term_state().VB);
    fflush(stdout);
}

// The answer to a one-key question; background mode answers for the user.
static char ask(CommandLine& line, const std::string& prompt, const char* keys, char background) {
    if (reader_state().use_runback) return background;
    return in_char(line, prompt.c_str(), 'A', keys);
}

static std::string fmt(const char* f, const char* a) {
    char b[2048];
    snprintf(b, sizeof b, f, a);
    return b;
}

static void forget_help() {
    fputs(switches().verbose ? "Type n to forget about this newsgroup.\n" : "n to forget it.\n",
          stdout);
}

static void unknown_key() {
    fputs("Type h for help.\n", stdout);
    settle_down();
}

// The user's decision on a group that is not in the .newsrc: true with the
// separator to add it with (and whether to ask for its place), false to skip.
static bool decide_new(CommandLine& line, const char* name, int& flags, char& sep) {
    char c = 0;
    if (reader_state().mode == 'i') c = auto_subscribe(name);
    if (!c) c = newsrc_state().addnewbydefault;
    if (reader_state().use_runback) c = ':';
    if (c) {
        flags &= ~1;
        if (switches().append_unsub) {
            printf("(Adding %s to end of your .newsrc %ssubscribed)\n", name, c == '!' ? "un" : "");
        } else if (c == '!') {
            printf("(Ignoring %s)\n", name);
            return false;
        } else
            printf("(Subscribing to %s)\n", name);
        sep = c;
        return true;
    }
    for (;;) {
        char a = ask(line,
                     fmt(switches().verbose ? "\nNewsgroup %s not in .newsrc -- subscribe?"
                                            : "\nSubscribe %s?",
                         name),
                     "ynYN", 'Y');
        printcmd(line);
        switch (a) {
        case 'y':
            sep = ':';
            return true;
        case 'Y':
            newsrc_state().addnewbydefault = ':';
            flags &= ~1;
            if (switches().append_unsub)
                printf("(Adding %s to end of your .newsrc subscribed)\n", name);
            else
                printf("(Subscribing to %s)\n", name);
            sep = ':';
            return true;
        case 'N':
            newsrc_state().addnewbydefault = '!';
            flags &= ~1;
            if (switches().append_unsub) {
                printf("(Adding %s to end of your .newsrc unsubscribed)\n", name);
                sep = '!';
                return true;
            }
            printf("(Ignoring %s)\n", name);
            return false;
        case 'n':
        case 'q':
            if (switches().append_unsub) add_newsgroup(name, '!');
            return false;
        case 'h':
            if (switches().verbose)
                printf("Type y or SP to subscribe to %s.\nType Y to subscribe to this and all "
                       "remaining new groups.\nType N to leave all remaining new groups "
                       "unsubscribed.\n",
                       name);
            else
                fputs("y or SP to subscribe, Y to subscribe all new groups, N to unsubscribe all\n",
                      stdout);
            forget_help();
            break;
        default:
            unknown_key();
            break;
        }
    }
}

// The user's answer to resubscribing an unsubscribed row.
static bool ask_resubscribe(CommandLine& line, const char* name) {
    for (;;) {
        char a = ask(line,
                     fmt(switches().verbose ? "\nNewsgroup %s is unsubscribed -- resubscribe?"
                                            : "\nResubscribe %s?",
                         name),
                     "yn", 'y');
        printcmd(line);
        switch (a) {
        case 'y':
            return true;
        case 'n':
        case 'q':
            return false;
        case 'h':
            if (switches().verbose)
                printf("Type y or SP to resubscribe to %s.\n", name);
            else
                fputs("y or SP to resubscribe.\n", stdout);
            forget_help();
            break;
        default:
            unknown_key();
            break;
        }
    }
}

bool get_ng(CommandLine& line, const char* what, int flags) {
    std::string name = what;
    for (;;) {
        bool offer_close = false;
        if (!safe_ngname(name.c_str())) {
            bell();
            fputs("\nBad newsgroup name.\n", stdout);
            offer_close = true;
        } else {
            set_ngname(name.c_str());
            top_state().ng = find_ng(name.c_str());
            if (top_state().ng < newsrc_state().nextrcline) {
                if (reader_state().mode == 'i') return false;
                if (newsrc_state().rcchar[top_state().ng] == '!') {
                    if (!ask_resubscribe(line, name.c_str())) return false;
                    std::string& s = newsrc_state().rcline[top_state().ng];
                    size_t j = static_cast<size_t>(newsrc_state().rcnums[top_state().ng]);
                    while (j < s.size() && s[j] == ' ')
                        j++;
                    if (j < s.size() && s[j] == '0') {
                        newsrc_state().rcchar[top_state().ng] = '0';
                        s[j] = '1';
                    } else
                        newsrc_state().rcchar[top_state().ng] = ':';
                    newsrc_state().toread[top_state().ng] = 0;
                    flags &= ~1;
                    reader_state().rc_changed = true;
                    newsrc_state().sg_changed_newsrc = true;
                }
            } else {
                if (newsrc_state().nextrcline >= newsrc_state().maxrcline)
                    grow_rc_arrays(newsrc_state().maxrcline + 25);
                char actline[1024];
                long off = findact(actline, name.c_str(), static_cast<int>(name.size()), 0);
                newsrc_state().softptr[top_state().ng] = off > 0 ? off : 0;
                if (off < 0) {
                    bell();
                    printf(switches().verbose ? "\nNewsgroup %s does not exist!\n" : "\nNo %s!\n",
                           name.c_str());
                    fflush(stdout);
                    if (switches().novice_delays) sleep(2);
                    offer_close = true;
                } else {
                    char sep = 0;
                    if (!decide_new(line, name.c_str(), flags, sep)) return false;
                    top_state().ng = add_newsgroup(name.c_str(), sep);
                    newsrc_state().softptr[top_state().ng] = off > 0 ? off : 0;
                }
            }
        }
        if (offer_close) {
            if ((flags & 2) && switches().fuzzyGet && find_close_match(line)) {
                name = reader_state().ngname;
                continue;
            }
            return false;
        }
        break;
    }
    set_toread(top_state().ng);
    if (flags & 1) {
        int to = relocate_newsgroup(line, top_state().ng, -1);
        if (to < 0) return false;
        top_state().ng = to;
    }
    return newsrc_state().toread[top_state().ng] >= 0;
}

// ----------------------------------------------------------------- moving

static void move_row(int from, int to) {
    auto mv = [&](auto& v) {
        auto val = std::move(v[static_cast<size_t>(from)]);
        if (from < to)
            for (int i = from; i < to; i++)
                v[static_cast<size_t>(i)] = std::move(v[static_cast<size_t>(i + 1)]);
        else
            for (int i = from; i > to; i--)
                v[static_cast<size_t>(i)] = std::move(v[static_cast<size_t>(i - 1)]);
        v[static_cast<size_t>(to)] = std::move(val);
    };
    mv(newsrc_state().rcline);
    mv(newsrc_state().rcchar);
    mv(newsrc_state().rcnums);
    mv(newsrc_state().toread);
    mv(newsrc_state().softptr);
    mv(newsrc_state().ngmax);
    mv(newsrc_state().abs1st);
    if (newsrc_state().rc_hash) {
        newsrc_state().move_from = from;
        newsrc_state().move_to = to;
        hashwalk(newsrc_state().rc_hash, renumber, 0);
    }
}

static void put_where_help(int last) {
    if (switches().verbose) {
        printf("\n\nType ^ to put the newsgroup first (position 0).\nType $ to put the newsgroup "
               "last (position %d).\n",
               last);
        printf("Type . to put it before the current newsgroup (position %d).\n",
               newsrc_state().current_ng);
        printf("Type -newsgroup name to put it before that newsgroup.\nType +newsgroup name to put "
               "it after that newsgroup.\nType a number between 0 and %d to put it at that "
               "position.\n",
               last);
        fputs("Type L for a listing of newsgroups and their positions.\nType q to abort the "
              "current action.\n",
              stdout);
    } else {
        printf("\n\n^ to put newsgroup first (pos 0).\n$ to put last (pos %d).\n", last);
        printf(". to put before current newsgroup (pos %d).\n", newsrc_state().current_ng);
        printf("-newsgroup to put before newsgroup.\n+newsgroup to put after.\nnumber in 0-%d to "
               "put at that pos.\n",
               last);
        fputs("L for list of .newsrc.\nq to abort\n", stdout);
    }
}

// Asks where the last row goes; the target row, or -1 for q.
static int ask_position(CommandLine& line, bool was_current) {
    const char* dflt = was_current ? "$^.Lq" : "$^Lq";
    for (;;) {
        printf(switches().verbose ? "\nPut newsgroup where? [%s] " : "\nPut where? [%s] ", dflt);
        fflush(stdout);
        eat_typeahead();
        getcmd(line);
        if (errno == EINTR || *line.text == '\f') continue;
        setdef(line, dflt);
        int last = newsrc_state().nextrcline - 1;
        switch (*line.text) {
        case '^':
            printcmd(line);
            return 0;
        case '$':
            printcmd(line);
            return last;
        case '.':
            printcmd(line);
            return newsrc_state().current_ng;
        case 'L':
            printcmd(line);
            list_newsgroups();
            continue;
        case 'q':
            printcmd(line);
            return -1;
        case 'h':
            printcmd(line);
            put_where_help(last);
            continue;
        case '-':
        case '+': {
            if (!finish_command(line, true)) continue;
            const char* p = line.text + 1;
            while (*p == ' ')
                p++;
            int r = find_ng(p);
            if (r >= newsrc_state().nextrcline) {
                fputs("Not found.", stdout);
                continue;
            }
            return *line.text == '-' ? r : r + 1;
        }
        default:
            if (isdigit(static_cast<unsigned char>(*line.text))) {
                if (!finish_command(line, true)) continue;
                int t = atoi(line.text);
                return t < 0 ? 0 : t;
            }
            printf("\n%s", "Type h for help.\n");
            settle_down();
            continue;
        }
    }
}

int relocate_newsgroup(CommandLine& line, int r, int t) {
    newsrc_state().sg_changed_newsrc = true;
    newsrc_state().starthere = 0;
    newsrc_state().writesoft = true;
    reader_state().rc_changed = true;
    bool was_current = r == newsrc_state().current_ng;
    int last = newsrc_state().nextrcline - 1;
    if (r < last) {
        move_row(r, last);
        if (newsrc_state().current_ng > r) newsrc_state().current_ng--;
    }
    if (t < 0) {
        t = ask_position(line, was_current);
        if (t < 0) return -1;
    }
    if (t >= last) return last;
    move_row(last, t);
    if (newsrc_state().current_ng >= t) newsrc_state().current_ng++;
    return t;
}

// ---------------------------------------------------------------- listing

static const char* status_word(long n) {
    switch (n) {
    case TR_UNSUB:
        return "(UNSUB)";
    case TR_BOGUS:
        return "(BOGUS)";
    case TR_JUNK:
        return "(JUNK)";
    default:
        return "(READ)";
    }
}

void list_newsgroups() {
    page_init();
    print_lines("  #  Status  Newsgroup\n", 0);
    for (int r = 0; r < newsrc_state().nextrcline && !int_count; r++) {
        if (newsrc_state().toread[r] >= 0) set_toread(r);
        char head[64];
        if (newsrc_state().toread[r] < 1)
            snprintf(head, sizeof head, "%3d %7s  ", r, status_word(newsrc_state().toread[r]));
        else
            snprintf(head, sizeof head, "%3d %6ld   ", r, newsrc_state().toread[r]);
        std::string line = head + row_text(r).substr(0, 2034) + "\n";
        int i = print_lines(line.c_str(), 0);
        if (i) {
            if (i > 0) pushchar(static_cast<char>(i));
            break;
        }
    }
    int_count = 0;
}

void cleanup_rc(CommandLine& line) {
    fputs(switches().verbose ? "Checking out your .newsrc -- hang on a second...\n"
                             : "Checking .newsrc -- hang on...\n",
          stdout);
    int end_block = newsrc_state().nextrcline;
    while (end_block > 0 && newsrc_state().toread[end_block - 1] == TR_BOGUS)
        end_block--;
    int bogosity = 0;
    for (int r = 0; r < end_block; r++)
        if (newsrc_state().toread[r] == TR_BOGUS) bogosity++;
    if (newsrc_state().nextrcline > 5 && bogosity > newsrc_state().nextrcline / 2) {
        fputs("It looks like the active file is messed up.  Contact your news administrator,\n",
              stdout);
        fputs("leave the \"bogus\" groups alone, and they may come back to normal.  Maybe.\n",
              stdout);
    } else if (bogosity) {
        fputs(switches().verbose ? "Moving bogus newsgroups to the end of your .newsrc.\n"
                                 : "Moving boguses to the end.\n",
              stdout);
        for (int r = end_block - 1; r >= 0; r--)
            if (newsrc_state().toread[r] == TR_BOGUS)
                relocate_newsgroup(line, r, newsrc_state().nextrcline - 1);
        for (;;) {
            char a = ask(line, "Delete bogus newsgroups?", "ny", 'n');
            printcmd(line);
            if (a == 'y') {
                while (newsrc_state().nextrcline > 0 &&
                       newsrc_state().toread[newsrc_state().nextrcline - 1] == TR_BOGUS) {
                    int r = newsrc_state().nextrcline - 1;
                    if (newsrc_state().rc_hash && newsrc_state().rcnums[r] > 0 &&
                        hashfetch(newsrc_state().rc_hash, newsrc_state().rcline[r].data(),
                                  newsrc_state().rcnums[r] - 1)
                            .dat_ptr)
                        hashdelete(newsrc_state().rc_hash, newsrc_state().rcline[r].data(),
                                   newsrc_state().rcnums[r] - 1);
                    newsrc_state().nextrcline--;
                }
                reader_state().rc_changed = true;
                newsrc_state().writesoft = true;
                break;
            }
            if (a == 'n' || a == 'q') break;
            if (a == 'h')
                fputs(switches().verbose
                          ? "Type y to delete bogus newsgroups.\nType n or SP to leave them at "
                            "the end in case they return.\n"
                          : "y to delete, n to keep\n",
                      stdout);
            else
                unknown_key();
        }
    }
    newsrc_state().paranoid = false;
}

} // namespace vonk
