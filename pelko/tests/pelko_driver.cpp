// Test-only driver: runs engine commands read from standard input, one a
// line, and prints their results and the transfer children's pipe words.
//
//   connect HOST PORT | login USER [PASS] | cwd D | mkd N | rmd N | dele N
//   rename A B | size N | site TEXT | pwd | syst | list FILE | ls [hide]
//   retr NAME | resume NAME OFFSET | stor NAME | retr-stop NAME BYTES
//   abort | quit
// With -q the words of a transfer are summed instead of printed one by one.
#include "ftp_engine.h"
#include "listing_model.h"
#include "site_manager.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Set once in main before the first command and only read by Watch after that.
bool g_quiet = false;

// Gives the reply without its line end, or an empty string when there is no connection, so Result
// can print a reply line in either case.
std::string Reply() {
    FtpConnection* c = FtpCurrent();
    if (!c) return "";
    std::string r = c->replyLine;
    return r.substr(0, r.find_first_of("\r\n"));
}

// Callers run the command inside the argument list, so it has finished before Reply looks at the
// connection, and the reply shown is the one that command left.
void Result(const std::string& verb, bool ok) {
    std::printf("%s %s\n", verb.c_str(), ok ? "ok" : "fail");
    std::printf("reply %s\n", Reply().c_str());
}

void ShowSink(FILE* sink) {
    // The engine has just written to this stream, so it must be rewound before it can be read.
    // Closing it also removes the temporary file. A line longer than 511 characters comes out as
    // several msg lines.
    std::rewind(sink);
    char line[512];
    while (std::fgets(line, sizeof line, sink))
        std::printf("msg %s", line);
    std::fclose(sink);
}

// Reads the words of one child until the pipe ends; stopAfter > 0 stops
// the transfer once that many bytes were reported.
void Watch(int fd, long long stopAfter) {
    // A negative descriptor means no transfer began, so there is no child to wait for.
    if (fd < 0) {
        std::printf("start fail\n");
        return;
    }
    pid_t pid = FtpLastChild();
    long long sum = 0;
    long words = 0;
    std::int32_t last = 0;
    std::int32_t w;
    for (;;) {
        ssize_t n = read(fd, &w, sizeof w);
        // The pipe carries 4-byte words. End of file, an error or a partial word all end the loop.
        if (n != sizeof w) break;
        ++words;
        last = w;
        // Only words above zero count as bytes; the others are signals and must not change the
        // sum.
        if (w > 0) sum += w;
        if (!g_quiet) std::printf("word %d\n", w);
        if (w == kWordRefused) {
            // A refusal is followed by a length and then that many bytes of the server's reply.
            // The length is checked against the buffer's size before it is used for the second
            // read.
            std::int32_t length = 0;
            std::string reply(kFtpReplyLineSize, '\0');
            if (read(fd, &length, sizeof length) != sizeof length || length < 0 ||
                length > kFtpReplyLineSize)
                break;
            ssize_t got = read(fd, reply.data(), std::size_t(length));
            reply.resize(got > 0 ? std::size_t(got) : 0);
            std::printf("refused %s\n", reply.c_str());
        }
        // Checked after a whole word, so the sum printed can be larger than the limit. The
        // descriptor goes to FtpStopTransfer, and this path returns before the close and waitpid
        // below.
        if (stopAfter > 0 && sum >= stopAfter) {
            bool ok = FtpStopTransfer(fd);
            std::printf("stopped after %lld\n", sum);
            Result("abort", ok);
            return;
        }
    }
    // Closed before waiting: if the loop ended early, a child still writing gets an error instead
    // of blocking on a full pipe while the driver waits for it.
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (g_quiet) std::printf("words %ld sum %lld last %d\n", words, sum, last);
    // A child ended by a signal has no exit code and is shown as -1.
    std::printf("end sum %lld status %d\n", sum, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

void Run(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::vector<std::string> a;
    for (std::string w; in >> w;)
        a.push_back(w);
    // A missing argument reads as an empty string. std::stoi and std::stoll throw on that, so
    // connect, resume and retr-stop must be given their numbers.
    auto arg = [&](std::size_t i) { return i < a.size() ? a[i] : std::string(); };
    if (verb.empty() || verb[0] == '#') {
        return;
    } else if (verb == "connect") {
        FILE* sink = std::tmpfile();
        Result(verb, FtpConnect(arg(0), std::stoi(arg(1)), sink));
        ShowSink(sink);
    } else if (verb == "login") {
        FILE* sink = std::tmpfile();
        Result(verb, FtpLogin(arg(0), arg(1), sink));
        ShowSink(sink);
    } else if (verb == "cwd") {
        Result(verb, FtpCwd(arg(0)));
    } else if (verb == "mkd") {
        Result(verb, FtpMkdir(arg(0)));
    } else if (verb == "rmd") {
        Result(verb, FtpRmdir(arg(0)));
    } else if (verb == "dele") {
        Result(verb, FtpDelete(arg(0)));
    } else if (verb == "rename") {
        Result(verb, FtpRename(arg(0), arg(1)));
    } else if (verb == "size") {
        std::int64_t size = -1;
        bool ok = FtpSize(arg(0), size);
        Result(verb, ok);
        if (ok) std::printf("size %lld\n", static_cast<long long>(size));
    } else if (verb == "site") {
        FILE* sink = std::tmpfile();
        // Taken from the raw line and not from the split words, so blanks inside the text survive:
        // "site chmod  644 f" sends "chmod  644 f". Some text must follow the verb.
        std::string rest = line.substr(line.find("site") + 4);
        Result(verb, FtpSite(rest.substr(rest.find_first_not_of(' ')), sink));
        ShowSink(sink);
    } else if (verb == "pwd") {
        SiteRecord site;
        bool ok = FtpPwd(site);
        Result(verb, ok);
        if (ok) std::printf("dir %s\n", site.directory);
    } else if (verb == "syst") {
        int type = -1;
        std::optional<std::string> text;
        bool ok = GetSystemType(type, text);
        std::printf("syst %s type %d\n", ok ? "ok" : "fail", type);
    } else if (verb == "list") {
        Result(verb, FtpList(arg(0), "."));
    } else if (verb == "ls") {
        // Parsed as a Unix listing whatever syst reported.
        auto entries = ReadRemoteListing(kSysUnix, arg(0) == "hide");
        std::printf("ls %s\n", entries ? "ok" : "fail");
        if (entries)
            for (const auto& e : *entries)
                std::printf("entry %s %lld%s%s\n", e.name.c_str(), static_cast<long long>(e.size),
                            e.isDir ? " dir" : "", e.isLink ? " link" : "");
    } else if (verb == "retr") {
        // The one name serves as both the first and second argument, and 0 lets the transfer run
        // to its end.
        Watch(FtpRetrieve(arg(0), arg(0), 'I'), 0);
    } else if (verb == "resume") {
        Watch(FtpResume(arg(0), arg(0), std::stoll(arg(1)), 'I'), 0);
    } else if (verb == "stor") {
        Watch(FtpStore(arg(0), arg(0), 'I'), 0);
    } else if (verb == "retr-stop") {
        Watch(FtpRetrieve(arg(0), arg(0), 'I'), std::stoll(arg(1)));
    } else if (verb == "abort") {
        Result(verb, FtpAbort());
    } else if (verb == "quit") {
        FtpClose();
        std::printf("quit ok\n");
    } else {
        std::printf("unknown %s\n", verb.c_str());
    }
    // Output to a pipe is held back in a buffer, so without this a script that waits for one
    // result before sending its next command would hang.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "-q") == 0) g_quiet = true;
    std::string line;
    while (std::getline(std::cin, line))
        Run(line);
    // Also reached after a quit line, so FtpClose may run here a second time.
    FtpClose();
    return 0;
}
