// The scripted server of the pelko tests: one run of
// tests/scripted-server.py per test, in the test's own directory.
#pragma once
#include "ftp_engine.h"
#include "scratch_dir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pelko_test {

namespace fs = std::filesystem;

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Scripted : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tmp = getenv("TMPDIR")) oldTmp_ = tmp;
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
        }
        // The next test's directory goes where this one's did.
        if (oldTmp_)
            setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Starts the server on a script that ends with QUIT answered; returns
    // its port.
    int Start(const std::string& script, double timeout = 15) {
        std::string file = dir_ + "/script";
        std::ofstream(file) << script << "\n< quit\n> 221 bye\n";
        std::string portFile = dir_ + "/port";
        fs::remove(portFile); // a server started before in the same test wrote it
        std::string tool = std::string(ZARN_TESTS_DIR) + "/scripted-server.py";
        std::string log = dir_ + "/log";
        std::string to = std::to_string(timeout);
        server_ = fork();
        if (server_ == 0) {
            execlp("python3", "python3", tool.c_str(), "--port-file", portFile.c_str(), "--log",
                   log.c_str(), "--timeout", to.c_str(), file.c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 200 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return std::stoi(Slurp(portFile));
    }

    // Closes the connection and expects the server to have met every step.
    void Finish() {
        FtpClose();
        int status = -1;
        for (int i = 0; i < 400; ++i) {
            if (waitpid(server_, &status, WNOHANG) == server_) {
                server_ = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_EQ(server_, 0) << "server still running";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir_ + "/log");
    }

    void Connect(const std::string& script) {
        int port = Start("> 220 ready\n" + script);
        ASSERT_TRUE(FtpConnect("127.0.0.1", port, nullptr));
    }

    struct Words {
        std::vector<std::int32_t> words;
        std::string raw; // the bytes of the pipe as they came
        int status = -1;
        // The server's reply that came with a refusal word, or "-" for none.
        std::string Refusal() const {
            if (words.size() < 2 || words[0] != kWordRefused) return "-";
            return raw.substr(2 * sizeof(std::int32_t), std::size_t(words[1]));
        }
    };
    static Words Collect(int fd) {
        Words w;
        EXPECT_GE(fd, 0);
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            w.raw.append(buffer, std::size_t(n));
        for (std::size_t at = 0; at + sizeof(std::int32_t) <= w.raw.size();
             at += sizeof(std::int32_t)) {
            std::int32_t v;
            std::memcpy(&v, w.raw.data() + at, sizeof v);
            w.words.push_back(v);
        }
        close(fd);
        int st = 0;
        if (waitpid(FtpLastChild(), &st, 0) > 0 && WIFEXITED(st)) w.status = WEXITSTATUS(st);
        return w;
    }

    static std::string Reply() { return FtpCurrent()->replyLine; }

    zarntest::ScratchDir scratch_{"pelko-scripted"};
    std::string dir_ = scratch_.path();
    std::optional<std::string> oldTmp_;
    pid_t server_ = 0;
};

} // namespace pelko_test
