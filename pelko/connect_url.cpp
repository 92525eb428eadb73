// Reading ftp://[user:password@]host[:port][/path] into its parts.
#include "connect_url.h"

#include <cstdio>

const char kUrlFormatMessage[] =
    "\nWrong format for URL. URL format is:\n\n"
    "ftp://[<user>:<password>@]<host>:<port>/<cwd1>/<cwd2>/.../<cwdN>/<name>\n\n";

bool IsFtpUrl(const std::string& text) {
    return text.size() > 6 && text.compare(0, 6, "ftp://") == 0;
}

namespace {

// A port is all digits and 1 to 65535; anything else refuses the URL.
bool ReadPort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

} // namespace

int ParseFtpUrl(const std::string& text, FtpUrl& url) {
    url = FtpUrl{};
    if (!IsFtpUrl(text)) return 0;
    std::string rest = text.substr(6);
    std::size_t slash = rest.find('/');
    std::string hostPart = rest.substr(0, slash);
    std::size_t at = hostPart.find('@');
    if (at != std::string::npos) {
        std::string login = hostPart.substr(0, at);
        std::size_t colon = login.find(':');
        if (colon == std::string::npos) {
            std::printf("wrong format\n");
            return 0;
        }
        url.user = login.substr(0, colon);
        url.password = login.substr(colon + 1);
        hostPart = hostPart.substr(at + 1);
    }
    std::size_t colon = hostPart.find(':');
    if (colon != std::string::npos) {
        if (!ReadPort(hostPart.substr(colon + 1), url.port)) return 0;
        url.host = hostPart.substr(0, colon);
    } else {
        url.host = hostPart;
    }
    if (slash == std::string::npos) return 1;
    std::string path = rest.substr(slash);
    if (path.back() == '/') {
        url.directory = path;
        return 1;
    }
    std::size_t last = path.rfind('/');
    url.file = path.substr(last + 1);
    url.directory = path.substr(0, last);
    return 2;
}
