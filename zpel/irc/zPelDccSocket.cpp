// The DCC data connection.
#include "zPelDccSocket.h"

#include "zPelDccOffer.h"

namespace {
// The words are split before the base is built, which needs them.
QByteArray word(const char* text, bool second) {
    // A null text is treated as empty and gives empty words.
    const QByteArray t(text ? text : "");
    return second ? zPelDccOffer::na2Service(t) : zPelDccOffer::na2Host(t);
}
} // namespace

// The base takes its words from temporaries, because host_ and service_ do not exist until it has
// been built. Those temporaries live only until the base constructor returns.
zPelDccSocket::zPelDccSocket(const xWidgetResInfo* path, QObject* statusReceiver,
                             const char* netAddress, QObject* progressReceiver,
                             const char* statusSlot, const char* progressSlot, int* status)
    : xSocketTCP(path, statusReceiver, word(netAddress, false).constData(),
                 word(netAddress, true).constData(), progressReceiver, statusSlot, progressSlot,
                 status) {
    // Now that the members exist, the same words are kept in them.
    na2Host(netAddress);
    na2Service(netAddress);
}

zPelDccSocket::zPelDccSocket(const xWidgetResInfo* path, QObject* statusReceiver,
                             const char* service, const char* statusSlot, int* status,
                             const in_addr& localAddress)
    : xSocketTCP(path, statusReceiver, service ? service : "0", statusSlot, status, &localAddress) {
}

const char* zPelDccSocket::na2Host(const char* text) {
    host_ = word(text, false);
    // The pointer belongs to host_: it is valid until the next call of this method or the end of
    // the socket.
    return host_.constData();
}

const char* zPelDccSocket::na2Service(const char* text) {
    service_ = word(text, true);
    return service_.constData();
}
