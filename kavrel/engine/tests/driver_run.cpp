// Running the engine driver for the tests.
#include "driver_run.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs the test driver as a child process inside a scratch directory and makes the picture data
// that tests feed it. The child sends its two output streams to .out and .err there; the parent
// polls until the child ends, then reads both files into a DriverResult and deletes them. Input
// files have to be in place through write before run, and what the driver leaves is looked at
// afterwards with exists and read.
int DriverResult::count(const std::string& text) const {
    int n = 0;
    for (const std::string* s : {&out, &err})
        for (std::size_t p = s->find(text); p != std::string::npos; p = s->find(text, p + 1))
            ++n;
    return n;
}

void Scratch::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream f(path(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Scratch::read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

bool Scratch::exists(const std::string& name) const {
    return std::filesystem::exists(path(name));
}

static std::string slurp(const std::string& file) {
    std::ifstream f(file);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

DriverResult Scratch::run(const std::vector<std::string>& args, int signal, int signal_after_ms,
                          long file_size_limit) const {
    std::string out = path(".out"), err = path(".err");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir_.path().c_str()) != 0) _exit(127);
        for (const auto& e : env) {
            std::size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        if (file_size_limit > 0) {
            // An ignored signal stays ignored across execv, so a write past the limit fails inside
            // the driver instead of killing it. The limit holds for .out and .err as well.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KAVREL_DRIVER));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KAVREL_DRIVER, argv.data());
        // Reached only when execv fails; _exit keeps the child from running the test program's own
        // exit handlers.
        _exit(127);
    }
    DriverResult r;
    int status = 0;
    auto start = std::chrono::steady_clock::now();
    bool signalled = false;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        if (signal && !signalled && ms >= signal_after_ms) {
            kill(pid, signal);
            signalled = true;
        }
        // A driver that hangs is killed after a minute and shows up as status 137, that is 128 +
        // 9.
        if (ms > 60000) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

std::vector<uint8_t> pattern_bytes(std::size_t count, int seed) {
    std::vector<uint8_t> v(count);
    // The shifts below need a nonzero state, since zero would stay zero; seed 0 starts from the
    // constant itself.
    uint32_t x = 2463534242u ^ static_cast<uint32_t>(seed * 7919);
    for (auto& b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 7);
    }
    return v;
}

// The caller supplies w * h * 3 sample bytes: a 2 by 1 picture gets an 11-byte header followed by
// 6 bytes.
std::vector<uint8_t> ppm_file(int w, int h, const std::vector<uint8_t>& rgb) {
    std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<uint8_t> f(header.begin(), header.end());
    f.insert(f.end(), rgb.begin(), rgb.end());
    return f;
}
