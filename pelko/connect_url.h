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

struct MainState;
using Widget = struct _WidgetRec*;

bool ConnectSite(MainState& state, const std::string& host, const std::string& login,
                 const std::string& password, const std::optional<std::string>& directory,
                 int port);
void MarkConnected(MainState& state, const std::string& host, int systemType,
                   const std::string& login, const std::string& password, int port);
bool Reconnect(Widget w, MainState& state, bool withDialogs);
void Disconnect(MainState& state);
void ConnectUrl(MainState& state, const FtpUrl& url, const std::string& user,
                const std::string& password);
// The command-line argument: a refused URL ends the program with status 2.
// The password part of the argument is blanked once it has been read.
void QuickConnect(MainState& state);
void StartUrl(MainState& state, char* argument);
