// ftp:// URLs from the command line or Quick Connect: an accepted one has a
// port in range or none, and its parts come from the text.
#include "connect_url.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    FtpUrl url;
    int kind = ParseFtpUrl(text, url);
    if (kind < 0 || kind > 2) std::abort();
    if (kind == 0) return 0;
    if (url.port != -1 && (url.port < 1 || url.port > 65535)) std::abort();
    if (url.host.size() > text.size() || (kind == 2) != url.file.has_value()) std::abort();
    if (url.file && url.file->find('/') != std::string::npos) std::abort();
    return 0;
}
