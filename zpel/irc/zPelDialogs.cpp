// The client's lasting dialogs (see zPelDialogs.h).
#include "zPelDialogs.h"

#include "zPelNickQuery.h"

// Gives access to one shared set of dialogs, created on first use; the nick helpers go through it
// and tolerate a missing nickname dialog.
zPelDialogs& zPelDialogs::instance() {
    static zPelDialogs dialogs;
    return dialogs;
}

QByteArray zPelDialogs::currentNick() {
    zPelNickQuery* q = instance().nickQuery;
    const char* nick = q ? q->nick() : nullptr;
    return QByteArray(nick ? nick : "");
}

void zPelDialogs::setCurrentNick(const char* nick) {
    if (zPelNickQuery* q = instance().nickQuery) q->setNick(nick);
}
