// Saving and piping articles, answers by mail, followups, cancels and
// supersedes: header files from templates and the outside programs.
#include "respond.h"

#include "artio.h"
#include "charsubst.h"
#include "decode.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "ngdata.h"
#include "nntp.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vonk {

// Hands the current article to outside programs and builds the header files they read. Saving
// works from the directory in switches().cwd, settles a destination and a format there, runs a
// saver command and returns to the spool directory. Replies, forwards, followups and supersedes
// share one path: a HeaderFile is created, filled from an expanded template and perhaps the
// article's text, finished, and only then given to post_with, which runs the program and disposes
// of the file. Cancelling builds the same file but runs its command directly. The header file has
// one name, so each new answer replaces the last one's file.
static bool article_in_range() {
    return reader_state().art >= active_state().absfirst &&
           reader_state().art <= active_state().lastart;
}

// The range test comes first, so artopen is not asked for a number outside the group, such as the
// one past lastart that followup sets for an unrelated topic.
static bool open_article() {
    return article_in_range() && artopen(reader_state().art) != nullptr;
}

// Back to the spool directory, without which the reader cannot go on.
static void back_to_spool() {
    if (chdir(interp_state().spool.c_str()) != 0) {
        printf("Can't chdir to directory %s\n", reader_state().ngdir.c_str());
        sig_catcher(0);
    }
}

// Runs a command with the terminal in the modes it had at start-up.
static int run_outside(const char* shell, const std::string& command) {
    // The steps after the command undo those before it in reverse: the tty modes come back first,
    // then the terminal library.
    termlib_reset();
    resetty();
    int status = doshell(shell, command.c_str());
    noecho_cbreak();
    termlib_init();
    return status;
}

// ------------------------------------------------------------ saving

static bool is_directory(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one; a path that can't be
    // examined does not.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What the existing file holds decides its format; -1 when it does not exist.
static int existing_format(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    // A character device such as /dev/null is plain by definition and is never read, since a read
    // from a terminal could wait or swallow input.
    if (S_ISCHR(st.st_mode)) return 0;
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    char head[1024];
    ssize_t n = read(fd, head, sizeof head);
    close(fd);
    // An empty or unreadable file gives nothing to judge by, so the switch decides.
    if (n <= 0) return switches().mbox_always ? 1 : 0;
    // The first character that isn't white space decides: a head of "\n\nFrom joe" gives 1,
    // "Subject: x" gives 0, and 1024 blanks fall through to 0.
    for (ssize_t i = 0; i < n; i++)
        if (!isspace(static_cast<unsigned char>(head[i]))) return head[i] == 'F' ? 1 : 0;
    return 0;
}

// Asks for the format of a new file: 1 mailbox, 0 plain, -1 abandon.
static int ask_format(CommandLine& line, const std::string& path, const char* savename) {
    // Only the order of the letters differs, so the switch below serves both sets.
    const char* answers = instr(savename, "%a", true) ? "nyq" : "ynq";
    std::string q = "\nFile " + path + " doesn't exist--\n\tuse mailbox format?";
    for (;;) {
        char c = in_char(line, q.c_str(), 'M', answers);
        printcmd(line);
        putchar('\n');
        switch (c) {
        case 'y':
            return 1;
        case 'n':
            return 0;
        case 'q':
            return -1;
        case 'h':
            if (switches().verbose)
                printf("\nType y to create %s as a mailbox.\nType n to create it as a normal "
                       "file.\nType q to abort the save.\n",
                       path.c_str());
            else
                fputs("\ny to create mailbox.\nn to create normal file.\nq to abort.\n", stdout);
            continue;
        default:
            fputs("Type h for help.\n", stdout);
            settle_down();
        }
    }
}

// Finds the destination in stages: the typed name, the save directory in front of it unless it is
// absolute, then a name inside for as long as the path is a directory. The format has to be known
// before the command is built, because it picks between MBOXSAVER and NORMSAVER.
static void save_to_file(CommandLine& line, const char* shell, bool typed_here) {
    const char* savename = getval("SAVENAME", dflt::SAVENAME);
    const char* s = line.text + 1;
    while (*s == ' ')
        s++;
    if (*s == '-') {
        fputs(switches().verbose ? "Warning: '-' ignored.  This isn't readnews.\n"
                                 : "'-' ignored.\n",
              stdout);
        s++;
        while (*s == ' ')
            s++;
    }
    std::string name = filexp(s);
    std::string path = name;
    // With a save directory of /home/joe/News, typing foo gives /home/joe/News/foo. With nothing
    // typed the path stays the directory itself, and the loop below supplies the file name.
    if (name.empty() || name[0] != '/') {
        char dir[1025];
        interp(dir, sizeof dir, getval("SAVEDIR", dflt::SAVEDIR));
        // A nonzero result from makedir sends the save to the working directory instead.
        path = makedir(dir, 0) != 0 ? switches().cwd : std::string(dir);
        if (!name.empty()) path += "/" + name;
    }
    // The first directory met gets the expanded SAVENAME, later ones get "News". If that name
    // expands to foo, the path /n becomes /n/foo, and should that be a directory too, /n/foo/News.
    for (bool first = true; is_directory(path); first = false)
        path += "/" + std::string(first ? filexp(savename) : "News");
    makedir(path.c_str(), 1);
    if (path[0] != '/') path = switches().cwd + "/" + path;
    // Set before the saver command is expanded, so an expansion that refers to savedest sees this
    // save's path and not the previous one's.
    reader_state().savedest = path;

    int format = existing_format(path);
    // Noted before the saver runs, since the saver may create the file and the message must still
    // tell "Saved" from "Appended".
    bool existed = format >= 0;
    // mbox_always wins over norm_always, and the user is asked only when both are off.
    if (!existed)
        format = switches().mbox_always   ? 1
                 : switches().norm_always ? 0
                                          : ask_format(line, path, savename);
    // Only the q answer gets here with a negative value, as the -1 for a new file was replaced
    // above. No command is run, but directories already made stay.
    if (format < 0) return;
    bool mailbox = format == 1;
    std::string cmd = mailbox ? shell_interp(getval("MBOXSAVER", dflt::MBOXSAVER), "e")
                              : shell_interp(getval("NORMSAVER", dflt::NORMSAVER), "e");
    nntp_finishbody(2);
    if (run_outside(shell, cmd) != 0)
        fputs("Not saved", stdout);
    else
        printf("%s to %s %s", existed ? "Appended" : "Saved", mailbox ? "mailbox" : "file",
               path.c_str());
    if (typed_here) putchar('\n');
    fflush(stdout);
}

static void pipe_article(const CommandLine& line, const char* shell) {
    // save_article comes here only when the line holds a '|', so strchr finds one. Text between
    // the key and the first bar is dropped.
    const char* s = strchr(line.text, '|') + 1;
    while (*s == ' ')
        s++;
    // the user's shell text; the values its escapes put in stay text
    reader_state().savedest = shell_filexp(s, "");
    nntp_finishbody(2);
    // the pipe command is the user's own shell text
    std::string cmd = shell_interp(getval("PIPESAVER", dflt::PIPESAVER), "be");
    // The status is ignored, so a failing pipe command reports only what it prints itself.
    run_outside(shell, cmd);
}

// The case of the key picks the shell and is then folded away, so S saves like s apart from the
// shell. A null article still returns 1, because the argument line was completed.
int save_article(CommandLine& line) {
    // The DEL mark after the key must be read before finish_command works on the same line; when
    // it was there, save_to_file ends its message with a newline.
    bool typed_here = line.text[1] == '\177';
    if (!finish_command(line, true)) return 0;
    char key = *line.text;
    const char* shell = isupper(static_cast<unsigned char>(key)) ? nullptr : "/bin/sh";
    key = static_cast<char>(tolower(static_cast<unsigned char>(key)));
    // htype_body_start is used below for w and e, so the header parsed last has to be this
    // article's.
    if (article_in_range()) parseheader(reader_state().art);
    if (!open_article()) {
        fputs(switches().verbose ? "\nSaving null articles is not very productive!  :-)\n"
                                 : "\nNull article\n",
              stdout);
        return 1;
    }
    // w and e start at the body and leave the header out; other keys start at offset 0.
    reader_state().savefrom = key == 'w' || key == 'e' ? server_state().htype_body_start : 0;
    if (chdir(switches().cwd.c_str()) != 0) {
        printf("Can't chdir to directory %s\n", switches().cwd.c_str());
        sig_catcher(0);
    }
    // Tested before the bar, so a '|' in the argument of e does not turn it into a pipe.
    if (key == 'e')
        extract_article(line, line.text + 1);
    else if (strchr(line.text, '|'))
        pipe_article(line, shell);
    else
        save_to_file(line, shell, typed_here);
    back_to_spool();
    nntp_finishbody(2);
    return 1;
}

// ------------------------------------------------------------ posting

int invoke(const char* command, const char* dir) {
    // Done before the terminal is touched, so a bad directory returns -1 with modes and screen as
    // they were. post_with treats that as a failure and keeps the user's text.
    if (chdir(dir) != 0) {
        printf("Can't chdir to directory %s\n", dir);
        return -1;
    }
    termlib_reset();
    char oldmode = reader_state().mode;
    reader_state().mode = 'x';
    printf(switches().verbose ? "\n(leaving cbreak mode; cwd=%s)" : "\n(-cbreak; cwd=%s)", dir);
    fputs("\n\n", stdout);
    // The notice must leave the buffer before the program writes to the same terminal, or it could
    // appear after the program's output.
    fflush(stdout);
    resetty();
    int status = doshell("/bin/sh", command);
    noecho_cbreak();
    fputs(switches().verbose ? "\n(re-entering cbreak mode)\n" : "\n(+cbreak)\n", stdout);
    fflush(stdout);
    termlib_init();
    reader_state().mode = oldmode;
    back_to_spool();
    return status;
}

namespace {

// The header file of an answer: made fresh for the user alone, never
// through a link someone left at its name.
class HeaderFile {
  public:
    bool create() {
        // The mode 0600 applies only to a file that open creates, so a leftover with wider
        // permissions is removed and not reused. O_NOFOLLOW makes the open fail if a link stands
        // at the name again.
        unlink(interp_state().headname.c_str());
        int fd = open(interp_state().headname.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) fp_ = fdopen(fd, "w");
        // fdopen takes over the descriptor only when it succeeds; after a failure it is still ours
        // to close.
        if (!fp_ && fd >= 0) ::close(fd);
        if (!fp_) printf("Can't create %s\n", interp_state().headname.c_str());
        return fp_ != nullptr;
    }
    // Needs a successful create. Write errors are not reported here; they stay on the stream until
    // finish asks ferror.
    void put(const std::string& text) { fwrite(text.data(), 1, text.size(), fp_); }
    FILE* fp() { return fp_; }
    // a failed write leaves no half file for the program to send
    bool finish() {
        bool ok = fflush(fp_) == 0 && !ferror(fp_);
        // fclose stands before ok in the test, so the stream is closed even after a failed flush.
        // Clearing fp_ then keeps the destructor from closing it again.
        ok = fclose(fp_) == 0 && ok;
        fp_ = nullptr;
        if (!ok) {
            printf("Can't create %s\n", interp_state().headname.c_str());
            unlink(interp_state().headname.c_str());
        }
        return ok;
    }
    ~HeaderFile() {
        // Closes a stream that finish never reached; the file stays on disk.
        if (fp_) fclose(fp_);
    }
    HeaderFile() = default;
    // A copy would own the same FILE, and it would be closed twice.
    HeaderFile(const HeaderFile&) = delete;
    HeaderFile& operator=(const HeaderFile&) = delete;

  private:
    FILE* fp_ = nullptr;
};

// Copies the article's lines from `from`: with a prefix and character
// substitution for quoting, or as they are.
void copy_article(HeaderFile& hf, long from, const char* prefix, bool substitute) {
    if (from) parseheader(reader_state().art);
    nntp_seekart(from);
    std::vector<char> line(8192);
    std::string shown;
    // A line longer than the buffer comes in pieces, and the prefix belongs before the first only.
    // A line of 20000 characters takes at least three reads; the later ones find at_start false
    // because no newline came before them.
    bool at_start = true;
    while (prefix ? readart(line.data(), static_cast<int>(line.size()))
                  : nntp_readart(line.data(), static_cast<int>(line.size()))) {
        if (at_start && prefix) hf.put(prefix);
        const char* text = line.data();
        if (substitute) {
            shown = strcharsubst(line.data());
            text = shown.c_str();
        }
        hf.put(text);
        // Measured on the line as read, so the substitution can't disturb the newline test.
        size_t n = strlen(line.data());
        at_start = n && line[n - 1] == '\n';
    }
    // Ends an unfinished last line, so that what the caller adds next starts on its own line. An
    // empty article adds nothing.
    if (!at_start) hf.put("\n");
}

// Expands the setting at the moment of the call, so a caller that changes the current article must
// do so first, as followup does.
std::string setting_text(const char* name, const char* dflt) {
    return interp_grow(getval(name, dflt));
}

} // namespace

// Appends the file at `from` to `to`, made for the user alone; false when
// any byte of it did not arrive.
static bool append_file(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char block[8192];
    // Starts as a newline so that an empty source counts as ending cleanly.
    char last = '\n';
    for (ssize_t n; ok && (n = read(in, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        // A read error has n below 0 and ends the loop with ok false; a result of 0 is the normal
        // end.
        ok = n > 0 && write_all(out, block, static_cast<size_t>(n));
        if (ok) last = block[n - 1];
    }
    // the next one starts on a line of its own, after an empty line
    if (ok) ok = last == '\n' ? write_all(out, "\n", 1) : write_all(out, "\n\n", 2);
    // close can report a write that failed late, so it counts as a failure too and keep_dead then
    // leaves the header file in place.
    if (out >= 0 && close(out) != 0) ok = false;
    close(in);
    return ok;
}

// A post or mail that failed (the editor, the posting program or the mailer
// said so) keeps the user's text: appended to the dead file in the home
// directory, or, when even that fails, left where it is.  False when the
// header file is to stay.
static bool keep_dead(bool mail) {
    struct stat st {};
    // With no header file or an empty one there is no text to keep, and true lets the caller go on
    // to the unlink.
    if (stat(interp_state().headname.c_str(), &st) != 0 || st.st_size == 0) return true;
    std::string dead = interp_state().homedir + (mail ? "/dead.letter" : "/dead.article");
    if (!append_file(interp_state().headname, dead)) {
        printf("\nCan't write %s: %s kept in %s\n", dead.c_str(), mail ? "message" : "article",
               interp_state().headname.c_str());
        return false;
    }
    printf("\n%s saved in %s\n", mail ? "Message" : "Article", dead.c_str());
    return true;
}

// The header file is ready: the program gets it, and it goes afterwards
// (into the dead file first when the program failed).
static void post_with(const std::string& command, bool mail) {
    std::string cmd = shell_filexp(command.c_str(), "e");
    int status = invoke(cmd.c_str(), interp_state().origdir.c_str());
    // The file goes after a success or once its text is in the dead file. If the append failed
    // too, it stays as the user's copy.
    if (status != 0 && !keep_dead(mail)) return;
    unlink(interp_state().headname.c_str());
}

static void mail_answer(bool forwarding, bool quote) {
    std::string cmd = getval(forwarding ? "FORWARDPOSTER" : "MAILPOSTER",
                             forwarding ? dflt::FORWARDPOSTER : dflt::MAILPOSTER);
    // An article that can't be opened does not stop the answer; the header then goes out without
    // quoted or forwarded text.
    bool opened = open_article();
    HeaderFile hf;
    if (!hf.create()) return;
    std::string header = forwarding ? setting_text("FORWARDHEADER", dflt::FORWARDHEADER)
                                    : setting_text("MAILHEADER", dflt::MAILHEADER);
    hf.put(header);
    // A command that doesn't mention %h leads to the header being shown with its file's name, for
    // the user to bring in by hand.
    if (!instr(cmd.c_str(), "%h", true))
        printf(switches().verbose ? "\n%s\n(Above lines saved in file %s)\n"
                                  : "\n%s\n(Header in %s)\n",
               header.c_str(), interp_state().headname.c_str());
    if (opened && forwarding) {
        std::string start = setting_text("FORWARDMSG", dflt::FORWARDMSG);
        if (!start.empty()) hf.put(start + "\n");
        // Offset 0 takes the article's own header along, where a quoted reply starts at the body.
        copy_article(hf, 0, nullptr, true);
        std::string end = setting_text("FORWARDMSGEND", dflt::FORWARDMSGEND);
        if (!end.empty()) hf.put(end + "\n");
    } else if (opened && quote) {
        hf.put(setting_text("YOUSAID", dflt::YOUSAID) + "\n");
        copy_article(hf, server_state().htype_body_start, switches().indstr.c_str(), true);
        hf.put("\n");
    }
    // The program reads the file by name, so the buffered text has to be on disk first; after a
    // failed write nothing is sent.
    if (!hf.finish()) return;
    post_with(cmd, true);
}

void reply(bool quote) {
    mail_answer(false, quote);
}

void forward() {
    mail_answer(true, false);
}

void followup(CommandLine& line, bool quote) {
    art_num saved = reader_state().art;
    if (!quote && reader_state().art <= active_state().lastart) {
        char* a = in_answer(line, "\n\nAre you starting an unrelated topic? [ynq] ", 'F');
        if (*a == 'q') return;
        // Moves past the last article, so with lastart 500 art becomes 501 and open_article
        // refuses it: the followup is built with no article behind it. Each return after this
        // point puts the saved number back.
        if (*a != 'n') reader_state().art = active_state().lastart + 1;
    }
    bool opened = open_article();
    HeaderFile hf;
    if (!hf.create()) {
        reader_state().art = saved;
        return;
    }
    hf.put(setting_text("NEWSHEADER", dflt::NEWSHEADER));
    if (quote && opened) {
        if (switches().verbose)
            fputs("\n(Be sure to double-check the attribution against the signature, and\ntrim "
                  "the quoted article down as much as possible.)\n",
                  stdout);
        hf.put(setting_text("ATTRIBUTION", dflt::ATTRIBUTION) + "\n");
        copy_article(hf, server_state().htype_body_start, switches().indstr.c_str(), true);
        hf.put("\n");
    }
    // A failed write skips the posting, but the article number below is restored all the same.
    if (hf.finish()) post_with(getval("NEWSPOSTER", dflt::NEWSPOSTER), false);
    reader_state().art = saved;
}

// ------------------------------------------------------- cancel, supersede

bool may_cancel(const std::string& from, const std::string& reply_to) {
    uid_t uid = getuid();
    if (uid == 0 || uid == interp_state().newsuid) return true;
    // Other users need the posting host in From, in either case, and their login name in From or
    // Reply-To, spelled exactly. Empty settings are refused first, because an empty string is
    // found in every text.
    if (interp_state().phostname.empty() ||
        !strcasestr(from.c_str(), interp_state().phostname.c_str()))
        return false;
    if (interp_state().loginName.empty()) return false;
    return from.find(interp_state().loginName) != std::string::npos ||
           reply_to.find(interp_state().loginName) != std::string::npos;
}

// Both fields are read from the current article, so callers check open_article first.
static bool owner_of_article() {
    std::string from, reply_to;
    current_header("From", from);
    current_header("Reply-To", reply_to);
    return may_cancel(from, reply_to);
}

int cancel_article() {
    if (!open_article()) {
        fputs(switches().verbose ? "\nCanceling null articles is your idea of fun?  :-)\n"
                                 : "\nNull article\n",
              stdout);
        return -1;
    }
    if (!owner_of_article()) {
        fputs(switches().verbose ? "\nYou can't cancel someone else's article\n"
                                 : "\nNot your article\n",
              stdout);
        return -1;
    }
    HeaderFile hf;
    if (!hf.create()) return -1;
    hf.put(setting_text("CANCELHEADER", dflt::CANCELHEADER));
    if (!hf.finish()) return -1;
    fputs("\nCanceling...\n", stdout);
    fflush(stdout);
    // Runs without post_with, so a failing command saves nothing to the dead file and the header
    // file is left behind for the next create to replace.
    std::string cmd = shell_filexp(getval("CANCEL", dflt::CANCEL), "e");
    return doshell("/bin/sh", cmd.c_str());
}

int supersede_article(bool with_body) {
    if (!open_article()) {
        fputs(switches().verbose ? "\nSuperceding null articles is your idea of fun?  :-)\n"
                                 : "\nNull article\n",
              stdout);
        return -1;
    }
    if (!owner_of_article()) {
        fputs(switches().verbose ? "\nYou can't supersede someone else's article\n"
                                 : "\nNot your article\n",
              stdout);
        return -1;
    }
    HeaderFile hf;
    if (!hf.create()) return -1;
    hf.put(setting_text("SUPERSEDEHEADER", dflt::SUPERSEDEHEADER));
    // No prefix and no substitution: the new article carries the old body as it stands.
    if (with_body) copy_article(hf, server_state().htype_body_start, nullptr, false);
    if (!hf.finish()) return -1;
    // A failure of the program is dealt with inside post_with and still gives 0 here.
    post_with(getval("NEWSPOSTER", dflt::NEWSPOSTER), false);
    return 0;
}

// %A: the whole article in its temporary file
static std::string whole_article_file() {
    if (!open_article()) return "";
    // Comes before the name is handed out, since whoever gets the name reads the file on its own.
    nntp_finishbody(2);
    return nntp_artname();
}

// Hooks that are already set are left alone, so this may run after another part has installed its
// own.
void respond_init() {
    if (active_state().actfp) export_env("NEWSACTIVE", filexp("%P/nruvact.%$"));
    // until the article level installs its own
    if (!upper.article_file) upper.article_file = whole_article_file;
    if (!upper.fetch_header) upper.fetch_header = current_header;
    decode_init();
}

} // namespace vonk
