// ftp:// URLs as the command line and Quick Connect take them.
#pragma once

#include <optional>
#include <string>

struct FtpUrl {
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::string host;
    int port = -1; // the standard port
    std::optional<std::string> directory;
    std::optional<std::string> file;
};

bool IsFtpUrl(const std::string& text);
// 0 not accepted, 1 without a file part, 2 with one.
int ParseFtpUrl(const std::string& text, FtpUrl& url);
extern const char kUrlFormatMessage[];
