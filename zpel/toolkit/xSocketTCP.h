// The toolkit's TCP connection: connects to a host and service, or listens
// for exactly one incoming connection, then moves text or binary blocks both
// ways without blocking the event loop.  Socket notifiers drive every step;
// a repeating timer bounds the connect or the accept.  IPv4 only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <netinet/in.h>

#include "xSocketBuffer.h"
#include "xWidgetResInfo.h"

class QSocketNotifier;

class xSocketTCP : public QObject {
    Q_OBJECT
  public:
    // Constructor errors: 0 success, 1 service not recognised, 2 host not
    // resolvable, 3 bind failed, 4 no socket.
    enum { errService = 1, errHost = 2, errBind = 3, errSocket = 4 };

    // Connects to host:service; status(int) goes to statusSlot of
    // statusReceiver, connecting(const char*) to progressSlot of
    // progressReceiver (SLOT() texts; either pair may be null).
    xSocketTCP(const xWidgetResInfo* path, QObject* statusReceiver, const char* host,
               const char* service, QObject* progressReceiver, const char* statusSlot,
               const char* progressSlot, int* error);
    // Listens on service (null: any free port) for one connection, on
    // localAddress when given (network order), else on every address.
    xSocketTCP(const xWidgetResInfo* path, QObject* statusReceiver, const char* service,
               const char* statusSlot, int* error, const in_addr* localAddress = nullptr);
    ~xSocketTCP() override;

    sockaddr_in socketName(sockaddr_in* out);
    void off() { off_ = true; }
    bool binaryMode() const { return binary_; }
    bool accepted() const { return accepted_; }
    bool isDead() const { return dead_; }
    int descriptor() const { return socket_; }
    const sockaddr_in& peerAddress() const { return local_; }
    const xWidgetResInfo* resInfo() const { return &path_; }

    virtual int disconnectTCP();

  public slots:
    void sendToSocket(xSocketBuffer block);
    void sendToSocket(const char* text);
    void stopConnect();
    void readyRead(int fd);
    void readyWrite(int fd);
    void readyAccept(int fd);
    void retryConnect(int fd);
    void timeout();

  signals:
    void socketError(int error);
    void readFromSocket(char* text);
    void readFromSocketBin(xSocketBuffer block);
    void connecting(const char* address);
    void socketClosed();
    void status(int status);
    void binaryWriteReady();

  private:
    void init();
    void startTimer(const char* name, const char* className, int fallback);
    void openStreams();
    void dropStreams();
    void dropNotifier(QSocketNotifier*& n);
    void closeConnection();

    xWidgetResInfo path_;
    int socket_ = -1;
    bool dead_ = false, off_ = false, accepted_ = false, binary_ = false;
    bool connectStarted_ = false;
    // The peer ended its input while output was still pending: the
    // connection closes once that is written.
    bool inputEnded_ = false;
    QByteArray binaryBuffer_;
    int binaryPos_ = 0;
    QByteArray writeBuffer_;
    QTimer timer_;
    QSocketNotifier* connectNotifier_ = nullptr;
    QSocketNotifier* acceptNotifier_ = nullptr;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    sockaddr_in target_{};
    sockaddr_in local_{};
    char readBuffer_[16384];
};
