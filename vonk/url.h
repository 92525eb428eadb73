// Fetching the "URL:" sources of scan files: a parsed URL and a plain HTTP
// retrieval with a one-line request.
#pragma once

namespace vonk {

extern char url_type[256];
extern char url_host[256];
extern int url_port;
extern char url_path[1024];
// How long a fetch waits for the next bytes before giving up; a server that
// waits for more request lines would otherwise hang the reader.
extern int url_timeout_ms;

bool parse_url(const char* url);
bool url_get(const char* url, const char* outfile);
bool fetch_http(const char* host, int port, const char* path, const char* outfile);

} // namespace vonk
