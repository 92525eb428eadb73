// The DCC windows' shared part (see zPelDccWindow.h).
#include "zPelDccWindow.h"

#include <arpa/inet.h>
#include <cerrno>

#include "zPelDccOffer.h"

// Holds the data connection for the chat and file windows and passes its outcome to them. listen
// creates the socket with sockStatus as its status slot and announces the address through putLine;
// sockStatus later calls goodConnection or failedConnection, which the derived window supplies.
zPelDccWindow::zPelDccWindow(const xWidgetResInfo* path, QWidget* parent, const char* name,
                             const char* instance, const char* className)
    : xDialog(path, parent, name), path_(path, instance, className) {}

int zPelDccWindow::listen(const in_addr& local) {
    int st = 0;
    // Cleared so that an error left by an earlier call is not reported as this one's.
    errno = 0;
    socket_ =
        std::make_unique<zPelDccSocket>(&path_, this, nullptr, SLOT(sockStatus(int)), &st, local);
    if (st != 0) {
        // Read before the socket is destroyed, which may change errno.
        const int e = errno ? errno : EINVAL;
        socket_.reset();
        return e;
    }
    // The system picks the port, so it is known only by asking the socket.
    const sockaddr_in name = socketName();
    putLine("Waiting connection on socket: " + zPelDccOffer::dotted(ntohl(name.sin_addr.s_addr)) +
            ":" + QByteArray::number(ntohs(name.sin_port)) + "\n");
    return 0;
}

sockaddr_in zPelDccWindow::socketName() {
    sockaddr_in name{};
    if (socket_) socket_->socketName(&name);
    // All zero when there is no socket.
    return name;
}

void zPelDccWindow::sockStatus(int code) {
    if (code == 0)
        goodConnection(0);
    else
        failedConnection(code);
}
