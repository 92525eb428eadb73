// The cases every copy of write_all must meet, compiled once per program
// against that program's copy (WRITE_ALL_HEADER, in namespace WRITE_ALL_NS),
// as the test suite WRITE_ALL_SUITE (the program's name in it).
// The program is linked with write() and send() wrapped, so that a case can
// make the kernel's answer what it needs: a short write, EINTR, a write of
// nothing; the other cases use real pipes and sockets.
#include WRITE_ALL_HEADER

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// What the wrapped calls answer on the descriptor under test: each entry is
// one call's result (a count to take, or -1 with the errno beside it); past
// the end the real call runs.
struct Answer {
    ssize_t result;
    int error;
};
int fakeFd = -1;
std::vector<Answer> answers;
std::size_t answered = 0;
std::string taken;

ssize_t fake(int fd, const void* data, std::size_t length, bool& handled) {
    handled = fd == fakeFd && answered < answers.size();
    if (!handled) return 0;
    Answer a = answers[answered++];
    if (a.result < 0) {
        errno = a.error;
        return -1;
    }
    std::size_t n = std::min(length, static_cast<std::size_t>(a.result));
    taken.append(static_cast<const char*>(data), n);
    return static_cast<ssize_t>(n);
}

} // namespace

// NOLINTBEGIN(bugprone-reserved-identifier): the linker's --wrap names
extern "C" {
ssize_t __real_write(int fd, const void* data, std::size_t length);
ssize_t __real_send(int fd, const void* data, std::size_t length, int flags);
ssize_t __wrap_write(int fd, const void* data, std::size_t length) {
    bool handled = false;
    ssize_t n = fake(fd, data, length, handled);
    return handled ? n : __real_write(fd, data, length);
}
ssize_t __wrap_send(int fd, const void* data, std::size_t length, int flags) {
    bool handled = false;
    ssize_t n = fake(fd, data, length, handled);
    return handled ? n : __real_send(fd, data, length, flags);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fd), 0); }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    std::string drain() const {
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd[0], buf, sizeof buf)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
        return got;
    }
};

TEST(WRITE_ALL_SUITE, KernelAnswers) {
    struct Row {
        const char* name;
        std::vector<Answer> answers;
        bool ok;
        int error;
        const char* taken;
    } rows[] = {
        {"short writes", {{3, 0}, {1, 0}, {2, 0}, {100, 0}}, true, 0, "abcdefghij"},
        {"EINTR then success", {{-1, EINTR}, {4, 0}, {-1, EINTR}, {100, 0}}, true, 0, "abcdefghij"},
        {"a write of nothing", {{4, 0}, {0, 0}}, false, ENOSPC, "abcd"},
        {"an error", {{-1, EIO}}, false, EIO, ""},
    };
    for (const Row& r : rows) {
        Pipe p;
        fakeFd = p.fd[1];
        answers = r.answers;
        answered = 0;
        taken.clear();
        errno = 0;
        bool ok = WRITE_ALL_NS::write_all(p.fd[1], "abcdefghij", 10);
        fakeFd = -1;
        EXPECT_EQ(ok, r.ok) << r.name;
        if (!r.ok) {
            EXPECT_EQ(errno, r.error) << r.name;
        }
        EXPECT_EQ(taken, r.taken) << r.name;
    }
}

TEST(WRITE_ALL_SUITE, ClosedPeerIsAnError) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    close(sv[1]);
    errno = 0;
    EXPECT_FALSE(WRITE_ALL_NS::write_all(sv[0], "x", 1, MSG_NOSIGNAL));
    EXPECT_EQ(errno, EPIPE);
    close(sv[0]);
    // Without send flags the signal is the caller's business.
    Pipe p;
    close(p.fd[0]);
    p.fd[0] = -1;
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    errno = 0;
    EXPECT_FALSE(WRITE_ALL_NS::write_all(p.fd[1], "x", 1));
    EXPECT_EQ(errno, EPIPE);
    sigaction(SIGPIPE, &old, nullptr);
}

TEST(WRITE_ALL_SUITE, NoSocketTakesThePlainWrite) {
    Pipe p;
    EXPECT_TRUE(WRITE_ALL_NS::write_all(p.fd[1], "through", 7, MSG_NOSIGNAL));
    close(p.fd[1]);
    p.fd[1] = -1;
    EXPECT_EQ(p.drain(), "through");
}

TEST(WRITE_ALL_SUITE, EverythingArrives) {
    Pipe p;
    std::string text(3000, 'z');
    text += "end";
    EXPECT_TRUE(WRITE_ALL_NS::write_all(p.fd[1], text.data(), text.size()));
    EXPECT_TRUE(WRITE_ALL_NS::write_all(p.fd[1], "", 0));
    close(p.fd[1]);
    p.fd[1] = -1;
    EXPECT_EQ(p.drain(), text);
}

} // namespace
