// ffmpeg as a child process with pipes on its standard input and output.
#include "ffmpeg_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ffmpeg_run::~ffmpeg_run() {
    finish();
}

bool ffmpeg_run::start(const std::vector<std::string>& args, bool feed, bool report) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (feed && pipe2(in, O_CLOEXEC) != 0) return false;
    if (report && pipe2(out, O_CLOEXEC) != 0) {
        if (feed) close(in[0]), close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (feed)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (report) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("ffmpeg"));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (feed) close(in[0]);
    if (report) close(out[1]);
    in_ = feed ? in[1] : -1;
    out_ = report ? out[0] : -1;
    if (rc != 0) {
        std::fprintf(stderr, "cannot run ffmpeg: %s\n", std::strerror(rc));
        pid_ = -1;
        finish();
        return false;
    }
    return true;
}

bool ffmpeg_run::write(const void* bytes, std::size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(in_, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= std::size_t(n);
    }
    return true;
}

bool ffmpeg_run::read_line(std::string& line) {
    for (;;) {
        std::size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        char buf[512];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pending_.append(buf, std::size_t(n));
    }
}

bool ffmpeg_run::finish() {
    if (in_ >= 0) close(in_);
    in_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    if (pid_ < 0) return false;
    int status = 0;
    pid_t got;
    while ((got = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool parse_count(const char* text, long& value) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0';
}
