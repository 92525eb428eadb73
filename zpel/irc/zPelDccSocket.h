// The data connection of a DCC chat or file transfer: a toolkit TCP socket
// that connects to the address and port words of an offer, or listens for
// the peer on the local address the offer advertises.
#pragma once

#include <netinet/in.h>

#include "xSocketTCP.h"

class zPelDccSocket : public xSocketTCP {
    Q_OBJECT
  public:
    // Connects to the first two words of netAddress (address, port).
    zPelDccSocket(const xWidgetResInfo* path, QObject* statusReceiver, const char* netAddress,
                  QObject* progressReceiver, const char* statusSlot, const char* progressSlot,
                  int* status);
    // Listens on service (null: a port the system picks) at localAddress,
    // the local end of the server connection, never on every interface.
    zPelDccSocket(const xWidgetResInfo* path, QObject* statusReceiver, const char* service,
                  const char* statusSlot, int* status, const in_addr& localAddress);

    const char* na2Host(const char* text);
    const char* na2Service(const char* text);

  private:
    QByteArray host_, service_;
};
