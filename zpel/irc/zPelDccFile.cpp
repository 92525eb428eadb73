// The DCC file transfer window (see zPelDccFile.h).
#include "zPelDccFile.h"

#include <QApplication>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/socket.h>

#include "xLook.h"
#include "zPelAttributes.h"
#include "zPelDccOffer.h"

namespace {
const QByteArray closing = "You may close this window any time now\n";
const QByteArray closedLine = QByteArray("***\x02 Connection Closed!!!\n");
// The count on screen follows the transfer this often, not at every block.
constexpr int showEveryMs = 50;

QByteArray errorText(int e) {
    return QByteArray(std::strerror(e));
}
} // namespace

zPelDccFile::zPelDccFile(const xWidgetResInfo* path, const char* fileName, QWidget* parent,
                         const char* name)
    : zPelDccWindow(path, parent, name, "dccfile", "DccFile"), fileName_(fileName ? fileName : ""),
      peer_(name ? name : "") {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    setWindowTitle(QString::fromUtf8(name ? name : ""));
    if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());

    outerFrame_ = new xFrame(&path_, 1, 0, 5, this, nullptr);
    outerFrame_->setMargins(2, 2);
    innerFrame_ = new xFrame(&path_, 0, 0, 0, outerFrame_, nullptr);
    innerFrame_->setFrameStyle(xRaisedPanel);
    label_ = new xLabel(&path_, innerFrame_, nullptr);
    label_->setFrameShape(QFrame::Panel);
    label_->setFrameShadow(QFrame::Sunken);
    label_->setAlignment(Qt::AlignCenter);
    label_->setText(QString::fromUtf8(zPelDccOffer::shownName(fileName_)));
    label_->adjustSize();
    textWindow_ = new xMultiLineFrame(&path_, innerFrame_, nullptr, 40, 3, 300);
    rowFrame_ = new xFrame(&path_, 1, 0, 5, innerFrame_, nullptr);
    bytesLine_ = new xLineEdit(&path_, rowFrame_, "Bytes:", 1);
    progressBar_ = new xProgressBar(&path_, rowFrame_, nullptr);
    // Wide enough for its own "100%"; Qt's default child size is narrower.
    progressBar_->resize(progressBar_->sizeHint());
    rowFrame_->addWidget(bytesLine_);
    rowFrame_->addWidget(progressBar_);
    rowFrame_->fitFrame(nullptr, false);
    innerFrame_->addWidget(label_);
    innerFrame_->addWidget(textWindow_);
    innerFrame_->addWidget(rowFrame_);
    innerFrame_->fitFrame(nullptr, false);
    outerFrame_->addWidget(innerFrame_);
    outerFrame_->fitFrame(nullptr, false);

    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    buttons_->setWidgetSpacing(0);
    buttons_->addButton("Stop", 0);
    buttons_->fitFrame(nullptr, false);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelDccFile::buttonPressed);

    addWidget(outerFrame_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
}

zPelDccFile::~zPelDccFile() {
    hangUp();
    removeWidget(outerFrame_);
    removeWidget(buttons_);
}

void zPelDccFile::putLine(const QByteArray& line) {
    textWindow_->multiLineWin()->putString(withoutUndrawn(line).constData());
}

void zPelDccFile::setRange(std::uint64_t size) {
    // The divisor is one more than the whole multiples of INT_MAX in the size, so the quotient
    // fits an int. 5000000000 bytes give 2 + 1 = 3 and a range up to 1666666666; sizes below
    // INT_MAX keep a scale of 1.
    scale_ = size / std::uint64_t(INT_MAX) + 1;
    progressBar_->setRange(0, int(size / scale_));
}

void zPelDccFile::showCount(std::uint64_t count, bool now) {
    // The first call passes because the timer is not valid yet. A skipped count is not shown later
    // by itself, so the last count of a transfer has to come with now set.
    if (!now && shown_.isValid() && shown_.elapsed() < showEveryMs) return;
    shown_.start();
    bytesLine_->setText(QByteArray::number(qulonglong(count)).constData());
    progressBar_->setValue(int(count / scale_));
}

std::uint64_t zPelDccFile::fileSize() const {
    return sender_ ? sender_->size() : receiver_ ? receiver_->size() : 0;
}

int zPelDccFile::connectTo(const char* netAddr, std::unique_ptr<zPelDccReceiver> file) {
    // Direction, file and range are in place before the socket is created, so they are there for
    // whatever status it reports. A failed connect still returns 0, with the reason shown in the
    // window.
    doSend_ = false;
    receiver_ = std::move(file);
    setRange(receiver_ ? receiver_->size() : 0);
    int st = 0;
    errno = 0;
    socket_ = std::make_unique<zPelDccSocket>(&path_, this, netAddr, nullptr, SLOT(sockStatus(int)),
                                              nullptr, &st);
    if (st != 0) {
        const int e = errno ? errno : EINVAL;
        socket_.reset();
        putLine("Error connecting:" + errorText(e) + "\n");
        putLine(closing);
    }
    return 0;
}

int zPelDccFile::accept(std::unique_ptr<zPelDccSender> file, const in_addr& local) {
    doSend_ = true;
    sender_ = std::move(file);
    // The sender is kept even if listening fails; the caller then gets the error code, and
    // initiateDCCFile is not emitted.
    if (const int e = listen(local)) return e;
    emit initiateDCCFile(this);
    return 0;
}

void zPelDccFile::failedConnection(int code) {
    putLine(",onnection Failed: " + errorText(code) + "\x02");
    // Nothing arrived: no empty file is left behind.
    if (receiver_) receiver_->finish();
}

void zPelDccFile::goodConnection(int) {
    if (!socket_) return;
    connect(socket_.get(), &xSocketTCP::readFromSocketBin, this, &zPelDccFile::socketIn);
    connect(socket_.get(), &xSocketTCP::socketClosed, this, &zPelDccFile::socketClosed);
    connect(socket_.get(), &xSocketTCP::binaryWriteReady, this, &zPelDccFile::readyWrite);
    putLine("Connected!!");
    // The receiving side just waits for data. The sending side starts with one block here, and
    // each binaryWriteReady then fetches the next through readyWrite.
    if (!doSend_) return;
    setRange(sender_ ? sender_->size() : 0);
    sendBlock();
}

void zPelDccFile::unhook() {
    // One direction is enough: this window calls the socket directly and connects no signal of its
    // own to it.
    if (socket_) disconnect(socket_.get(), nullptr, this, nullptr);
}

// The transfer is over on this side: the reason, then the closing line.
void zPelDccFile::ended(const QByteArray& why) {
    putLine(why);
    putLine(closing);
    // socket_ is null from here on, so callers return right after this call.
    hangUp();
}

void zPelDccFile::hangUp() {
    // May be called again after the socket is gone. Unhooking comes before the disconnect so that
    // socketClosed does not run and report a short transfer after one that was completed or
    // stopped.
    if (!socket_) return;
    unhook();
    socket_->disconnectTCP();
    // It may be the sender of the signal being handled.
    socket_.release()->deleteLater();
}

void zPelDccFile::sendBlock() {
    // finalSent_ stops a write-ready signal that arrives after the end of the file from reading
    // and shutting down again.
    if (!sender_ || !socket_ || finalSent_) return;
    QByteArray block;
    if (!sender_->nextBlock(&block)) {
        ended("Error reading file:" + errorText(errno) + "\n");
        return;
    }
    // An empty block without an error is the end of the file. Only the writing half of the
    // connection is shut down then, so the peer sees the end while its remaining acknowledgements
    // still arrive in socketIn, which finishes the transfer. If nothing was sent at all, there is
    // nothing to wait for and the transfer ends here.
    if (block.isEmpty()) {
        if (sender_->sent() == 0) {
            ended("Empty File!");
            return;
        }
        // The end of the file: the peer still has acknowledgements to send.
        finalSent_ = true;
        ::shutdown(socket_->descriptor(), SHUT_WR);
        return;
    }
    socket_->sendToSocket(xSocketBuffer{block.data(), int(block.size())});
}

void zPelDccFile::readyWrite() {
    if (!socket_) return;
    // For the sender, the socket has room again: the count is brought up to date and the next
    // block follows, so the file is read no faster than the connection takes it. For the receiver,
    // an acknowledgement is sent if drained() supplies one.
    if (doSend_) {
        showCount(sender_ ? sender_->sent() : 0, false);
        sendBlock();
        return;
    }
    QByteArray ack;
    if (receiver_) receiver_->drained(&ack);
    if (!ack.isEmpty()) socket_->sendToSocket(xSocketBuffer{ack.data(), int(ack.size())});
}

void zPelDccFile::socketIn(xSocketBuffer block) {
    // What arrives on the sending side is acknowledgements, not data. Once acks() reports the
    // transfer complete, the count is shown regardless of the 50 ms limit and the connection is
    // closed from this side.
    if (doSend_) {
        if (sender_ && sender_->acks(block.data, block.length)) {
            showCount(sender_->sent(), true);
            ended("Transfer Complete");
        }
        return;
    }
    if (!receiver_) return;
    QByteArray ack;
    // The return is needed after a failed write: ended() has given up the socket, which the
    // acknowledgement below would use.
    if (!receiver_->chunk(block.data, block.length, &ack)) {
        const int e = errno ? errno : EIO;
        ended("Error Writing file:" + errorText(e) + "\n");
        return;
    }
    if (!ack.isEmpty()) socket_->sendToSocket(xSocketBuffer{ack.data(), int(ack.size())});
    showCount(receiver_->total(), false);
}

void zPelDccFile::socketClosed() {
    QApplication::beep();
    unhook();
    putLine(closedLine);
    // For a receiver the close is the normal end, and the sign of rc gives the verdict: negative
    // is short, positive long, zero complete. With a size of 0 there is nothing to compare with,
    // and no verdict is shown. A rename error is reported separately, whatever the count.
    if (receiver_) {
        const std::uint64_t got = receiver_->total(), size = receiver_->size();
        showCount(got, true);
        int e = 0;
        const int rc = receiver_->finish(&e);
        const QByteArray counts =
            QByteArray::number(qulonglong(got)) + " of " + QByteArray::number(qulonglong(size));
        if (e) putLine("Error renaming " + receiver_->partPath() + ":" + errorText(e) + "\n");
        if (size && rc < 0) putLine("Transfer short: " + counts + " bytes\n");
        if (size && rc > 0) putLine("Transfer long: " + counts + " bytes\n");
        if (size && rc == 0) putLine("Transfer Complete");
    } else if (sender_) {
        showCount(sender_->sent(), true);
        // A completed send hangs up in socketIn and cuts the signals, so a close that gets here
        // came before the last acknowledgement. The line therefore names the bytes acknowledged
        // rather than those sent.
        putLine("Transfer short: " + QByteArray::number(sender_->lastAck()) + " of " +
                QByteArray::number(qulonglong(sender_->size())) + " bytes acknowledged\n");
    }
    if (socket_) socket_.release()->deleteLater();
}

void zPelDccFile::buttonPressed(int id) {
    if (id != 0) return;
    // hangUp cuts the signals first, so stopping adds no closing lines. The window is deleted
    // later because its own button is still sending the click.
    hangUp();
    hide();
    deleteLater();
}
