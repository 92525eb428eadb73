// Non-blocking TCP connection on socket notifiers (see xSocketTCP.h).
#include "xSocketTCP.h"

#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "xResources.h"

static const char* builtInLines[] = {"*ConnectTime: 60000", "*AcceptTime: 300000", nullptr};

// The port of a service name or number, network order; 0 when it is none.
static uint16_t servicePort(const char* service) {
    if (const servent* s = getservbyname(service, "tcp")) return uint16_t(s->s_port);
    return htons(uint16_t(std::atol(service) & 0xffff));
}

// The first IPv4 address of a host name, a dotted quad or a number.
static bool hostAddress(const char* host, in_addr& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
        return true;
    }
    in_addr_t a = inet_addr(host);
    if (a == INADDR_NONE) a = in_addr_t(std::strtoul(host, nullptr, 10));
    out.s_addr = a;
    return a != 0;
}

static void setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

static bool waitAgain(int e) {
    return e == EAGAIN || e == EWOULDBLOCK || e == EINTR;
}

void xSocketTCP::init() {
    if (xResources* db = xResources::instance()) db->setWdgetInit(builtInLines);
    timer_.setSingleShot(false);
}

void xSocketTCP::startTimer(const char* name, const char* className, int fallback) {
    xResources* db = xResources::instance();
    const char* v = db ? db->get(&path_, name, className) : nullptr;
    int ms = v ? std::atoi(v) : 0;
    connect(&timer_, &QTimer::timeout, this, &xSocketTCP::timeout);
    timer_.start(ms ? ms : fallback);
}

xSocketTCP::xSocketTCP(const xWidgetResInfo* path, QObject* statusReceiver, const char* host,
                       const char* service, QObject* progressReceiver, const char* statusSlot,
                       const char* progressSlot, int* error)
    : path_(path, "tcpsocket", "TCPSocket") {
    init();
    int dummy;
    int& err = error ? *error : dummy;
    err = 0;
    uint16_t port = servicePort(service ? service : "");
    if (!port) {
        err = errService;
        return;
    }
    in_addr addr{};
    if (!host || !hostAddress(host, addr)) {
        err = errHost;
        return;
    }
    target_.sin_family = AF_INET;
    target_.sin_port = port;
    target_.sin_addr = addr;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        err = errSocket;
        return;
    }
    connectNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Write, this);
    connect(connectNotifier_, &QSocketNotifier::activated, this, &xSocketTCP::retryConnect);
    if (statusReceiver && statusSlot)
        connect(this, SIGNAL(status(int)), statusReceiver, statusSlot);
    if (progressReceiver && progressSlot)
        connect(this, SIGNAL(connecting(const char*)), progressReceiver, progressSlot);
    emit connecting(inet_ntoa(target_.sin_addr));
    startTimer("connecttime", "ConnectTime", 60000);
}

xSocketTCP::xSocketTCP(const xWidgetResInfo* path, QObject* statusReceiver, const char* service,
                       const char* statusSlot, int* error, const in_addr* localAddress)
    : path_(path, "tcpsocket", "TCPSocket") {
    init();
    int dummy;
    int& err = error ? *error : dummy;
    err = 0;
    local_.sin_family = AF_INET;
    local_.sin_port = servicePort(service ? service : "0");
    local_.sin_addr.s_addr = localAddress ? localAddress->s_addr : htonl(INADDR_ANY);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = errSocket;
        return;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local_), sizeof local_) < 0 || listen(fd, 5) < 0) {
        // A socket that cannot be bound is of no use to anyone.
        ::close(fd);
        err = errBind;
        return;
    }
    socket_ = fd;
    acceptNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, this, &xSocketTCP::readyAccept);
    if (statusReceiver && statusSlot)
        connect(this, SIGNAL(status(int)), statusReceiver, statusSlot);
    startTimer("accepttime", "AcceptTime", 300000);
}

xSocketTCP::~xSocketTCP() {
    dropStreams();
    dropNotifier(connectNotifier_);
    dropNotifier(acceptNotifier_);
    // A descriptor still open is this object's: it goes with it.
    if (socket_ >= 0) ::close(socket_);
}

void xSocketTCP::dropNotifier(QSocketNotifier*& n) {
    if (!n) return;
    // Off before its descriptor closes, so it never fires on a number that
    // meanwhile belongs to another file.
    n->setEnabled(false);
    n->disconnect();
    delete n;
    n = nullptr;
}

void xSocketTCP::openStreams() {
    readNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &xSocketTCP::readyRead);
    writeNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &xSocketTCP::readyWrite);
}

void xSocketTCP::dropStreams() {
    dropNotifier(writeNotifier_);
    dropNotifier(readNotifier_);
}

sockaddr_in xSocketTCP::socketName(sockaddr_in* out) {
    sockaddr_in name{};
    if (dead_) return name;
    sockaddr_in* into = out ? out : &name;
    std::memset(into, 0, sizeof *into);
    into->sin_family = AF_INET;
    if (socket_ >= 0) {
        socklen_t len = sizeof *into;
        if (getsockname(socket_, reinterpret_cast<sockaddr*>(into), &len) < 0)
            std::perror("Retrieving socket name");
    }
    if (out) return sockaddr_in{};
    return name;
}

void xSocketTCP::retryConnect(int fd) {
    if (dead_) return;
    int e = 0;
    if (!connectStarted_) {
        setNonBlocking(fd);
        connectStarted_ = true;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&target_), sizeof target_) < 0) e = errno;
    } else {
        // The attempt under way has finished: its outcome is the socket's
        // pending error.
        socklen_t len = sizeof e;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) < 0) e = errno;
    }
    if (e == EINPROGRESS || e == EALREADY || waitAgain(e)) return;
    timer_.stop();
    dropNotifier(connectNotifier_);
    if (e == 0 || e == EISCONN) {
        openStreams();
        emit status(0);
        return;
    }
    ::close(fd);
    socket_ = -1;
    errno = e;
    std::perror("xSocketTCP::retryConnect():Connection Failed!!!\n");
    timer_.disconnect();
    emit status(e);
}

void xSocketTCP::readyAccept(int fd) {
    socklen_t len = sizeof local_;
    int s = ::accept4(fd, reinterpret_cast<sockaddr*>(&local_), &len, SOCK_CLOEXEC);
    if (s < 0) {
        int e = errno;
        if (e == EINPROGRESS || e == EALREADY || waitAgain(e)) return;
        dropNotifier(acceptNotifier_);
        ::close(fd);
        socket_ = -1;
        errno = e;
        std::perror("xSocketTCP::readyAccept():Connection Failed!!!\n");
        emit status(e);
        return;
    }
    timer_.stop();
    dropNotifier(acceptNotifier_);
    // Exactly one connection: the listening socket closes now.
    ::close(fd);
    socket_ = s;
    setNonBlocking(s);
    openStreams();
    off_ = false;
    accepted_ = true;
    emit status(0);
}

void xSocketTCP::timeout() {
    // Once: the attempt ends here, and no later tick closes a descriptor
    // number that meanwhile belongs to another connection or file.
    timer_.stop();
    timer_.disconnect();
    dropNotifier(connectNotifier_);
    dropNotifier(acceptNotifier_);
    dropStreams();
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    accepted_ = false;
    dead_ = true;
    emit status(ETIMEDOUT);
}

void xSocketTCP::closeConnection() {
    dropStreams();
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    writeBuffer_.clear();
    binaryBuffer_.clear();
    binaryPos_ = 0;
    binary_ = false;
    inputEnded_ = false;
    accepted_ = false;
    dead_ = true;
    emit socketClosed();
}

void xSocketTCP::readyRead(int fd) {
    if (dead_ || fd != socket_) return;
    ssize_t n = ::read(fd, readBuffer_, sizeof readBuffer_ - 1);
    if (n > 0) {
        readBuffer_[n] = '\0';
        // A receiver may delete the socket inside the first signal.
        QPointer<xSocketTCP> alive(this);
        emit readFromSocket(readBuffer_);
        if (alive) emit readFromSocketBin(xSocketBuffer{readBuffer_, int(n)});
        return;
    }
    // A read that would block waits for the next readiness; only the peer's
    // close or an error ends the connection.
    if (n < 0 && waitAgain(errno)) return;
    // A peer that only shut down its sending side still reads: what is
    // queued for it (a last acknowledgement) goes out before the close.
    if (n == 0 && writeNotifier_ && (binary_ || !writeBuffer_.isEmpty())) {
        inputEnded_ = true;
        dropNotifier(readNotifier_);
        return;
    }
    closeConnection();
}

void xSocketTCP::sendToSocket(const char* text) {
    if (binary_ || dead_ || !text) return;
    if (off_ || !readNotifier_ || !writeNotifier_ || socket_ < 0) return;
    writeBuffer_ += text;
    writeNotifier_->setEnabled(!writeBuffer_.isEmpty());
}

void xSocketTCP::sendToSocket(xSocketBuffer block) {
    if (dead_) return;
    if (!writeBuffer_.isEmpty() || !writeNotifier_ || block.length < 0) return;
    // A block given while an earlier one is still being written follows it.
    if (!binary_) {
        binaryBuffer_.clear();
        binaryPos_ = 0;
    }
    binary_ = true;
    binaryBuffer_.append(block.data, block.length);
    writeNotifier_->setEnabled(true);
}

// Writes never raise SIGPIPE: a peer that went away is a failed write,
// whether or not the program ignores the signal.
void xSocketTCP::readyWrite(int fd) {
    if (dead_ || fd != socket_) return;
    ssize_t n = 1;
    if (!binary_) {
        if (!writeBuffer_.isEmpty()) {
            n = ::send(fd, writeBuffer_.constData(), size_t(writeBuffer_.size()), MSG_NOSIGNAL);
            if (n > 0) writeBuffer_.remove(0, int(n));
        }
    } else if (binaryPos_ < binaryBuffer_.size()) {
        n = ::send(fd, binaryBuffer_.constData() + binaryPos_,
                   size_t(binaryBuffer_.size() - binaryPos_), MSG_NOSIGNAL);
        if (n > 0)
            binaryPos_ += int(n);
        else if (n < 0 && !waitAgain(errno))
            std::perror("Error writing to socket");
    }
    if (n < 0 && waitAgain(errno)) return;
    if (n <= 0) {
        closeConnection();
        return;
    }
    if (!binary_) {
        writeNotifier_->setEnabled(!writeBuffer_.isEmpty());
    } else if (binaryPos_ >= binaryBuffer_.size()) {
        binaryBuffer_.clear();
        binaryPos_ = 0;
        binary_ = false;
        writeNotifier_->setEnabled(false);
        // A receiver may delete the socket inside the signal.
        QPointer<xSocketTCP> alive(this);
        emit binaryWriteReady();
        if (!alive || dead_) return;
    }
    if (inputEnded_ && !binary_ && writeBuffer_.isEmpty()) closeConnection();
}

void xSocketTCP::stopConnect() {
    if (dead_) return;
    timer_.stop();
    timer_.disconnect();
    disconnectTCP();
    dead_ = true;
}

int xSocketTCP::disconnectTCP() {
    dropStreams();
    dropNotifier(acceptNotifier_);
    dropNotifier(connectNotifier_);
    int rc = 0;
    if (socket_ >= 0) {
        rc = ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
    }
    accepted_ = false;
    socket_ = -1;
    dead_ = true;
    return rc;
}
