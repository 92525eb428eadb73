// The dialogs the client keeps from start to exit that the conversation
// windows reach for: the nickname dialog (the nick in use), the kick and
// quit messages, and the channel dialog's entry line.  Whoever builds them
// (the program, or a test) registers them here; each may be missing.
#pragma once

#include <QByteArray>
#include <functional>

class zPelNickQuery;
class zPelLineEditQuery;

struct zPelDialogs {
    zPelNickQuery* nickQuery = nullptr;
    zPelLineEditQuery* kickQuery = nullptr;
    zPelLineEditQuery* quitQuery = nullptr;
    // Puts a text into the channel dialog's entry line.
    std::function<void(const char*)> setChannelText;

    static zPelDialogs& instance();

    // The nick in use, "" when there is no nickname dialog.
    static QByteArray currentNick();
    static void setCurrentNick(const char* nick);
};
