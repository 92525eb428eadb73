// A fake server on a socket pair and a private home for the news modules:
// replies are queued before the call, what the reader sent is read after.
#pragma once

#include "intrp.h"
#include "ngdata.h"
#include "nntp.h"
#include "only.h"
#include "rcstuff.h"
#include "sw.h"
#include "testenv.h"
#include "utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vonktest {

class NewsTest : public ::testing::Test {
  protected:
    std::string home;
    int peer = -1;

    void SetUp() override {
        home = fresh_home(::testing::UnitTest::GetInstance()->current_test_info()->name());
        vonk::interp_state().homedir = vonk::interp_state().dotdir = vonk::interp_state().spool =
            home;
        // header text as bytes, whatever the locale the tests run in
        vonk::set_utf8_display(false);
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        // no connection yet (the last test's TearDown closed its files)
        vonk::server_state() = vonk::ServerState{};
        // the stream the reader reads the server through
        vonk::server_state().ser_rd_fp = vonk::nntp_reading_stream(sv[0]);
        vonk::server_state().ser_wr_fp = fdopen(dup(sv[0]), "w");
        peer = sv[1];
        fcntl(peer, F_SETFL, O_NONBLOCK);
        vonk::switches() = vonk::Switches{};
        vonk::reader_state() = vonk::ReaderState{};
        vonk::rc_reset();
        vonk::ngdata_cleanup();
        if (vonk::active_state().acthash) vonk::hashdestroy(vonk::active_state().acthash);
        vonk::active_state() = vonk::ActiveState{};
    }
    void TearDown() override {
        vonk::ngdata_cleanup();
        vonk::ServerState& server = vonk::server_state();
        for (FILE* fp : {server.ser_rd_fp, server.ser_wr_fp, server.artfp})
            if (fp) fclose(fp);
        server = vonk::ServerState{};
        close(peer);
    }
    void reply(const std::string& text) {
        ASSERT_EQ(write(peer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    std::string sent() {
        std::string all;
        char b[4096];
        ssize_t n;
        while ((n = read(peer, b, sizeof b)) > 0)
            all.append(b, static_cast<size_t>(n));
        return all;
    }
    // the whole active list fetched into the private copy
    void active(const std::string& lines) {
        std::string crlf;
        for (char c : lines)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        reply("215 list follows\r\n" + crlf + ".\r\n");
        vonk::ngdatahash_init();
        sent();
    }
    void newsrc(const std::string& text) {
        std::ofstream(home + "/.newsrc") << text;
        vonk::rcstuff_init();
    }
    std::string file(const std::string& name) {
        std::ifstream in(home + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

} // namespace vonktest
