// What the DCC chat and file windows share: the data connection, the
// offering side's listening for the peer, and the connection's outcome
// handed to the window.
#pragma once

#include <QByteArray>

#include <memory>
#include <netinet/in.h>

#include "xDialog.h"
#include "zPelDccSocket.h"

class zPelDccWindow : public xDialog {
    Q_OBJECT
  public:
    sockaddr_in socketName();
    zPelDccSocket* socket() const { return socket_.get(); }

  public slots:
    void sockStatus(int code);
    virtual void failedConnection(int code) = 0;
    virtual void goodConnection(int unused) = 0;

  protected:
    zPelDccWindow(const xWidgetResInfo* path, QWidget* parent, const char* name,
                  const char* instance, const char* className);

    // Offering side: listens on the local address of the server connection
    // and says where.  0, else the error (and no socket).
    int listen(const in_addr& local);
    virtual void putLine(const QByteArray& line) = 0;

    std::unique_ptr<zPelDccSocket> socket_;
    xWidgetResInfo path_;
};
