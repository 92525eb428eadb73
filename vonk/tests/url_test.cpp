// URL parsing and the one-line HTTP fetch against a python3 responder on
// loopback that answers one request.
#include "scratch_dir.h"
#include "url.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace vonk;

namespace {

// Checks how a URL is split into type, host, port and path, and what a fetch sends, saves and
// prints when it works or fails. parse_url leaves the parts in the shared url_state, where the
// table test reads them. The fetch tests talk to a python3 child or to a closed port on loopback
// and compare the files in a scratch directory, read back in binary so that NUL and CR bytes count
// too.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A port ends at its first non-digit: "h:80x" yields port 80 and then fails because x cannot start
// a path, while "h:x8" has no digits at all and gets the portnum message.
TEST(VonkUrl, ParseTable) {
    struct Case {
        const char* url;
        bool ok;
        const char* type;
        const char* host;
        int port;
        const char* path;
        const char* out;
    } cases[] = {
        {"http://news.example:8080/a/b", true, "http", "news.example", 8080, "/a/b", ""},
        {"http://news.example/top", true, "http", "news.example", 80, "/top", ""},
        {"news:/alt.test", true, "news", "", 80, "/alt.test", ""},
        {"", false, "", "", 80, "", "Empty URL -- ignoring.\n"},
        {"nocolon", false, "", "", 80, "", "Incomplete URL: nocolon\n"},
        {"http://hostonly", false, "http", "", 80, "", "Incomplete URL: http://hostonly\n"},
        {"http://h:x8/p", false, "http", "h", 80, "",
         "Bad URL (non-numeric portnum): http://h:x8/p\n"},
        {"ftp:/p", false, "ftp", "", 80, "", "URL needs a hostname: ftp:/p\n"},
        {"http://h:80x", false, "http", "h", 80, "",
         "Bad URL (path does not start with /): http://h:80x\n"},
    };
    // The output is compared for failing and good rows alike, so a good URL must print nothing.
    // The parts are compared after a success only; in failing rows those columns are not looked
    // at.
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse_url(c.url), c.ok) << c.url;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.url;
        if (!c.ok) continue;
        EXPECT_STREQ(url_state().url_type, c.type);
        EXPECT_STREQ(url_state().url_host, c.host);
        EXPECT_EQ(url_state().url_port, c.port);
        EXPECT_STREQ(url_state().url_path, c.path);
    }
}

// This URL parses, as the table shows, so the refusal comes from its type.
TEST(VonkUrl, OnlyHttpIsFetched) {
    zarntest::ScratchDir dir("vonk-url");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(url_get("news:/alt.test", (dir / "out").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nURL type news not supported (yet?)\n");
}

// A responder that accepts one connection, writes the request line it got
// to a file and answers with `reply` (or, with `hang`, never answers).
class Responder {
  public:
    // Binding to port 0 lets the system pick a free port. The script prints it after listen, so a
    // client that knows the port cannot come too early. The request is read byte by byte up to its
    // newline and saved before the reply goes out, so the file is there once the answer has
    // arrived.
    Responder(const std::string& dir, const std::string& reply, bool hang) {
        std::string script = "import socket,sys\n"
                             "s=socket.socket()\n"
                             "s.bind(('127.0.0.1',0))\n"
                             "s.listen(1)\n"
                             "print(s.getsockname()[1],flush=True)\n"
                             "c,_=s.accept()\n"
                             "req=b''\n"
                             "while not req.endswith(b'\\n'):\n"
                             "  b=c.recv(1)\n"
                             "  if not b: break\n"
                             "  req+=b\n"
                             "open(sys.argv[1],'wb').write(req)\n"
                             "if sys.argv[3]=='hang':\n"
                             "  c.recv(1)\n"
                             "else:\n"
                             "  c.sendall(open(sys.argv[2],'rb').read())\n"
                             "c.close()\n";
        // Each temporary stream is closed at the end of its statement, so both files are complete
        // before popen starts the script.
        std::ofstream(dir + "/resp.py") << script;
        std::ofstream(dir + "/reply", std::ios::binary) << reply;
        std::string cmd = "python3 " + dir + "/resp.py " + dir + "/request " + dir + "/reply " +
                          (hang ? "hang" : "answer");
        pipe_ = popen(cmd.c_str(), "r");
        // Waits until the script prints its port; if it ends without one, the port stays 0 and the
        // tests' ASSERT_GT stops them.
        if (pipe_ && fscanf(pipe_, "%d", &port_) != 1) port_ = 0;
    }
    // pclose waits for the script to end, so each Responder needs one client. A hanging script
    // ends when that client closes its side.
    ~Responder() {
        if (pipe_) pclose(pipe_);
    }
    int port() const { return port_; }

  private:
    FILE* pipe_ = nullptr;
    int port_ = 0;
};

TEST(VonkUrl, FetchKeepsTheBytesAsSentAndSendsOneLine) {
    zarntest::ScratchDir dir("vonk-url");
    std::string reply("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbegin group\n");
    // The length 3 keeps the NUL and the two bytes after it; without it the string would end at
    // the NUL.
    reply += std::string(3000, 'x') + std::string("\0\r\n", 3);
    Responder r(dir.path(), reply, false);
    ASSERT_GT(r.port(), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(r.port()) + "/topics/top";
    ASSERT_TRUE(url_get(url.c_str(), (dir / "copy").c_str()));
    EXPECT_EQ(slurp(dir / "copy"), reply);
    EXPECT_EQ(slurp(dir / "request"), "GET /topics/top\n");
}

TEST(VonkUrl, SilentServerEndsTheFetch) {
    zarntest::ScratchDir dir("vonk-url");
    Responder r(dir.path(), "", true);
    ASSERT_GT(r.port(), 0);
    int saved = url_state().url_timeout_ms;
    // 200 ms keeps the test short. The old value is put back because the state is shared with the
    // other tests.
    url_state().url_timeout_ms = 200;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(fetch_http("127.0.0.1", r.port(), "/x", (dir / "copy").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nError: reading stream message\n");
    url_state().url_timeout_ms = saved;
}

TEST(VonkUrl, RefusedConnection) {
    zarntest::ScratchDir dir("vonk-url");
    // a port nobody listens on: bound, then closed again
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    // The bind asked for port 0, so the chosen number is read back here, in network order.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(fetch_http("127.0.0.1", ntohs(a.sin_port), "/", (dir / "c").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nError connecting stream socket.\n");
}

} // namespace
