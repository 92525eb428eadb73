// URL parsing and the HTTP fetch behind "URL:" entries of topic and
// virtual-group files.
#include "url.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vonk {

// Splits a URL into type, host, port and path, and copies what an HTTP server answers into a file.
// url_get runs parse_url, which leaves the parts in the shared url_state(), and hands them to
// fetch_http, which takes its timeout from the same state. A later parse overwrites the parts of
// an earlier one. Failures found here are mostly told on standard output, and the result is false.
static UrlState the_url;
UrlState& url_state() {
    return the_url;
}

namespace {

// Copies at most size-1 characters of [from, to) into dest.
void copy_part(char* dest, size_t size, const char* from, const char* to) {
    size_t n = static_cast<size_t>(to - from);
    // A longer part is cut without notice: with size 8, ten characters become seven and the null.
    if (n >= size) n = size - 1;
    memcpy(dest, from, n);
    dest[n] = '\0';
}

// Closes the descriptor on each way out of the scope; a negative one means there is none.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

struct File {
    FILE* f = nullptr;
    ~File() {
        if (f) fclose(f);
    }
};

} // namespace

bool parse_url(const char* url) {
    // Cleared first, so a refused URL leaves nothing of an earlier one, though parts read before
    // the error remain.
    url_state().url_type[0] = url_state().url_host[0] = url_state().url_path[0] = '\0';
    url_state().url_port = 80;
    if (!url || !*url) {
        fputs("Empty URL -- ignoring.\n", stdout);
        return false;
    }
    const char* colon = strchr(url, ':');
    if (!colon) {
        printf("Incomplete URL: %s\n", url);
        return false;
    }
    copy_part(url_state().url_type, sizeof url_state().url_type, url, colon);
    const char* s = colon + 1;
    if (s[0] == '/' && s[1] == '/') {
        s += 2;
        const char* h = s;
        while (*s && *s != ':' && *s != '/')
            s++;
        if (!*s) {
            printf("Incomplete URL: %s\n", url);
            return false;
        }
        copy_part(url_state().url_host, sizeof url_state().url_host, h, s);
        if (*s == ':') {
            s++;
            if (!isdigit(static_cast<unsigned char>(*s))) {
                printf("Bad URL (non-numeric portnum): %s\n", url);
                return false;
            }
            // Long numbers cannot overflow: for "1234567" the value stops at 123456, and the 7 is
            // read but dropped.
            long port = 0;
            while (isdigit(static_cast<unsigned char>(*s))) {
                // a port past the largest one cannot be connected to anyway
                if (port < 100000) port = port * 10 + (*s - '0');
                s++;
            }
            url_state().url_port = static_cast<int>(port);
        }
    } else if (strcasecmp(url_state().url_type, "news") != 0) {
        printf("URL needs a hostname: %s\n", url);
        return false;
    }
    if (*s != '/') {
        printf("Bad URL (path does not start with /): %s\n", url);
        return false;
    }
    copy_part(url_state().url_path, sizeof url_state().url_path, s, s + strlen(s));
    return true;
}

bool url_get(const char* url, const char* outfile) {
    if (!parse_url(url)) return false;
    if (strcasecmp(url_state().url_type, "http") != 0) {
        printf("\nURL type %s not supported (yet?)\n", url_state().url_type);
        return false;
    }
    return fetch_http(url_state().url_host, url_state().url_port, url_state().url_path, outfile);
}

bool fetch_http(const char* host, int port, const char* path, const char* outfile) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host, service.c_str(), &hints, &found) != 0 || !found) {
        printf("\n%s: unknown host\n", host);
        return false;
    }
    Fd sock;
    bool connected = false;
    bool opened = false;
    // Tries the addresses in turn until one connects. `opened` tells a failure to get any socket
    // from a failure to connect.
    for (addrinfo* a = found; a && !connected; a = a->ai_next) {
        if (sock.fd >= 0) close(sock.fd);
        sock.fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (sock.fd < 0) continue;
        opened = true;
        connected = connect(sock.fd, a->ai_addr, a->ai_addrlen) == 0;
    }
    freeaddrinfo(found);
    if (!opened) {
        fputs("\nError opening stream socket.\n", stdout);
        return false;
    }
    if (!connected) {
        fputs("\nError connecting stream socket.\n", stdout);
        return false;
    }
    std::string request = std::string("GET ") + path + "\n";
    // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
    // SIGPIPE. A partial send counts as failure.
    if (send(sock.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        fputs("\nError: writing on stream socket\n", stdout);
        return false;
    }
    File out;
    // Opened after the request has gone out, so a failed connection leaves an existing file
    // untouched.
    out.f = fopen(outfile, "w");
    if (!out.f) {
        fputs("\nURL output file could not be opened.\n", stdout);
        return false;
    }
    char buf[1024];
    for (;;) {
        pollfd p{sock.fd, POLLIN, 0};
        // The timeout covers each wait for data, not the whole transfer. When it runs out, ready
        // is 0, n becomes -1 and the fetch ends as a read error.
        int ready = poll(&p, 1, url_state().url_timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        ssize_t n = ready > 0 ? read(sock.fd, buf, sizeof buf) : -1;
        if (n < 0 && ready > 0 && errno == EINTR) continue;
        if (n < 0) {
            fputs("\nError: reading stream message\n", stdout);
            return false;
        }
        // The server closing the connection marks the end of the answer, whose bytes are stored as
        // they came.
        if (n == 0) break;
        if (fwrite(buf, 1, static_cast<size_t>(n), out.f) != static_cast<size_t>(n)) {
            fputs("\nURL output file could not be opened.\n", stdout);
            return false;
        }
    }
    FILE* f = out.f;
    // Taken from the guard first, or its destructor would close the file a second time. The result
    // of fclose counts because buffered bytes may be written only then.
    out.f = nullptr;
    return fclose(f) == 0;
}

} // namespace vonk
