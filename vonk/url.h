// Fetching the "URL:" sources of scan files: a parsed URL and a plain HTTP
// retrieval with a one-line request.
#pragma once

namespace vonk {

// The last URL taken apart, and how long a fetch waits.  A fresh one is
// no URL, a 30-second wait.
struct UrlState {
    char url_type[256] = {};  // its scheme ("http", "ftp" ...)
    char url_host[256] = {};  // its host
    int url_port = 0;         // its port (80 when it names none)
    char url_path[1024] = {}; // its path
    // How long a fetch waits for the next bytes before giving up; a server
    // that waits for more request lines would otherwise hang the reader.
    int url_timeout_ms = 30000;
};
UrlState& url_state();

bool parse_url(const char* url);
bool url_get(const char* url, const char* outfile);
bool fetch_http(const char* host, int port, const char* path, const char* outfile);

} // namespace vonk
