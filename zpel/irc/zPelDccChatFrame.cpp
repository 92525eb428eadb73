// The DCC chat window (see zPelDccChatFrame.h).
#include "zPelDccChatFrame.h"
#include "zPelResource.h"

#include <QApplication>
#include <QResizeEvent>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "xDefaults.h"
#include "xLook.h"
#include "xResources.h"
#include "zPelAttributes.h"
#include "zPelDccOffer.h"
#include "zPelSocket.h"

namespace {
constexpr int maxInput = 350;
constexpr int linesKept = 300;

// The first word of a text and the rest behind the white space after it.
void splitWord(const QByteArray& text, QByteArray* word, QByteArray* rest) {
    // Trimming first means the word is empty only for blank text: "me  waves hand" gives "me" and
    // "waves hand".
    const QByteArray t = text.trimmed();
    int i = 0;
    while (i < t.size() && t[i] != ' ' && t[i] != '\t')
        ++i;
    *word = t.left(i);
    *rest = t.mid(i).trimmed();
}

const QByteArray closedLine = QByteArray("***\x02 Connection Closed!!!\n");
} // namespace

zPelDccChatFrame::zPelDccChatFrame(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : zPelDccWindow(path, parent, name, "dccchat", "DccChat"), peer_(name ? name : "") {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());
    setWindowTitle(QString::fromUtf8(peer_));
    const int cols = zPelResourceInt(&path_, "Columns", "Columns", 80, 10);
    const int rows = zPelResourceInt(&path_, "lines", "Lines", 11, 3);

    optionBar_ = new xFrame(&path_, this, nullptr);
    optionBar_->setFrameStyle(xRaisedPanel);
    optionBar_->setWidgetSpacing(1);
    optionBar_->setMargins(2, 2);
    buttons_ = new xPshBtnFrame(&path_, optionBar_, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    buttons_->setFitWidgets(1);
    buttons_->setWidgetSpacing(0);
    buttons_->setMargins(2, 2);
    buttons_->addButton("Close", 0);
    buttons_->addButton("Clear Line", 1);
    buttons_->addButton("Show Colors", 2);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelDccChatFrame::buttonPressed);

    checkRow_ = new xFrame(&path_, 1, 0, 5, optionBar_, nullptr);
    checkRow_->setMargins(2, 4);
    mircColors_ = new xCheckBox(&path_, checkRow_, nullptr, "mIrc Colors", 0);
    ctcp2_ = new xCheckBox(&path_, checkRow_, nullptr, "CTCP2", 1);
    beep_ = new xCheckBox(&path_, checkRow_, nullptr, "Beep on Message", 2);
    for (xCheckBox* b : {mircColors_, ctcp2_, beep_}) {
        b->setFont(buttons_->font());
        b->adjustSize();
        checkRow_->addWidget(b);
    }
    mircColors_->setChecked(zPelResourceTrue(&path_, "mirccolors", "MircColors", "TRUE"));
    ctcp2_->setChecked(zPelResourceTrue(&path_, "ctcp2", "CTCP2", "FALSE"));
    beep_->setChecked(zPelResourceTrue(&path_, "beep", "Beep", "FALSE"));
    // Connected after the boxes got their start values, because changeColors needs text_, which
    // does not exist yet. The constructor calls it once by hand when the text window is there.
    connect(mircColors_, &QCheckBox::toggled, this, &zPelDccChatFrame::changeColors);
    buttons_->fitFrame(nullptr, false);
    checkRow_->fitFrame(nullptr, false);
    optionBar_->addWidget(buttons_);
    optionBar_->addWidget(checkRow_);
    optionBar_->fitFrame(nullptr, false);

    text_ = new xMultiLineFrame(&path_, this, nullptr, cols, rows, linesKept);
    connect(text_, &xMultiLineFrame::textSelected, this, &zPelDccChatFrame::haveTextSelection);
    changeColors(mircColors_->isChecked());

    input_ = new xEdit(&path_, this, nullptr);
    input_->setMaxLength(maxInput);
    addWidget(optionBar_);
    addWidget(text_);
    addWidget(input_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    setFocusPolicy(Qt::StrongFocus);
    input_->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the window lands in the input line.
    setFocusProxy(input_);
    input_->setFocus();
    connect(input_, &QLineEdit::returnPressed, this, &zPelDccChatFrame::gotKeyboardInput);
}

zPelDccChatFrame::~zPelDccChatFrame() {
    // The signals are cut before the connection is closed, so that the close cannot call
    // socketClosed on a window that is being destroyed.
    if (socket_) {
        unhook();
        socket_->disconnectTCP();
    }
    removeWidget(optionBar_);
    removeWidget(text_);
    removeWidget(input_);
}

void zPelDccChatFrame::putLine(const QByteArray& line) {
    text_->multiLineWin()->putString(withoutUndrawn(line).constData());
}

void zPelDccChatFrame::putTranslated(const QByteArray& line) {
    putLine(zPelSocket::translateMessage(line, nullptr, nullptr));
}

// The socket's constructor reports failure through st. errno is cleared beforehand so that an
// older error is not shown, and EINVAL stands in when none was set. The result is 0 even on
// failure: the window stays open and shows the reason itself.
int zPelDccChatFrame::connectTo(const char* netAddr) {
    int st = 0;
    errno = 0;
    socket_ = std::make_unique<zPelDccSocket>(&path_, this, netAddr, nullptr, SLOT(sockStatus(int)),
                                              nullptr, &st);
    if (st != 0) {
        const int e = errno ? errno : EINVAL;
        socket_.reset();
        putLine("Error connecting:" + QByteArray(std::strerror(e)) + "\n");
        putLine("You may close this window any time now\n");
    }
    return 0;
}

int zPelDccChatFrame::accept(const in_addr& local) {
    // The signal goes out only once the window is listening; on an error the caller gets the code
    // and nothing is announced.
    if (const int e = listen(local)) return e;
    emit initiateDCCChat(this);
    return 0;
}

void zPelDccChatFrame::failedConnection(int code) {
    if (socket_) {
        unhook();
        // It may be the sender of the status being handled.
        socket_.release()->deleteLater();
    }
    putLine(",onnection Failed: " + QByteArray(std::strerror(code)) + "\x02");
}

// Data, close and outgoing text are wired up only here, so what send() emits does not reach the
// socket before the connection stands.
void zPelDccChatFrame::goodConnection(int) {
    if (!socket_) return;
    connect(this, SIGNAL(textOut(const char*)), socket_.get(), SLOT(sendToSocket(const char*)));
    connect(socket_.get(), &xSocketTCP::readFromSocketBin, this, &zPelDccChatFrame::socketIn);
    connect(socket_.get(), &xSocketTCP::socketClosed, this, &zPelDccChatFrame::socketClosed);
    putLine("Connected!!");
}

// Cuts both directions: textOut to the socket, and the socket's signals to this window. Callers
// must check socket_ first, since with a null receiver the first call would drop the connections
// of this window's signals to everyone.
void zPelDccChatFrame::unhook() {
    disconnect(this, nullptr, socket_.get(), nullptr);
    disconnect(socket_.get(), nullptr, this, nullptr);
}

void zPelDccChatFrame::send(const QByteArray& line) {
    // The pointer is good only as long as line lives, so a receiver has to use or copy the text
    // during the emit.
    emit textOut(line.constData());
}

void zPelDccChatFrame::gotKeyboardInput() {
    if (isHidden()) xDialog::show();
    const QByteArray typed(input_->text());
    const QByteArray line = encodeAttributes(typed, mircColors_->isChecked(), ctcp2_->isChecked());
    // A leading slash marks a command and is never sent as typed: "/me waves" sends and shows "<==
    // waves", "/alias foo bar baz" stores "bar baz" under FOO without sending anything, and
    // another word is dropped with the input. The command word matches in either case.
    if (line.startsWith('/')) {
        QByteArray word, arg;
        splitWord(line.mid(1), &word, &arg);
        word = word.toUpper();
        if (word == "ME") {
            const QByteArray action = zPelDccChatLines::me(arg);
            send(action);
            putTranslated(action);
        } else if (word == "ALIAS") {
            QByteArray name, value;
            splitWord(arg, &name, &value);
            name = name.toUpper();
            if (xDefaults* d = xDefaults::instance()) d->set(name.constData(), value.constData());
            putTranslated("*** $" + name + " set to:\"" + value + "\"\n");
        }
    } else if (!line.isEmpty()) {
        // The newline added here is what ends the line for a peer that splits its input as lines_
        // does. The local echo gets a "-> " in front instead of a nickname.
        send(zPelDccChatLines::line(line));
        putTranslated("-> " + line + "\n");
    }
    input_->clear();
}

void zPelDccChatFrame::socketIn(xSocketBuffer block) {
    // A block may finish no line, one or several; the unfinished end stays in lines_ until the
    // next block. The beep therefore counts lines, not blocks.
    for (const QByteArray& l : lines_.feed(block.data, block.length)) {
        putPeerLine(l);
        if (beep_->isChecked()) QApplication::beep();
    }
}

// A CTCP ACTION shows as the conversation windows show one.
void zPelDccChatFrame::putPeerLine(const QByteArray& line) {
    // The literal is in two pieces because 'A' and 'C' are hex digits: written together, the \x01
    // escape would swallow them.
    static const QByteArray action = "\x01"
                                     "ACTION ";
    if (line.startsWith(action)) {
        QByteArray text = line.mid(action.size());
        // The closing \x01 is optional, as a line cut for its length has lost it. From bob,
        // "\x01ACTION waves\x01" shows as "* bob waves".
        if (text.endsWith('\x01')) text.chop(1);
        putLine("* " + peer_ + " " + zPelSocket::translateMessage(text, nullptr, nullptr));
    } else {
        putLine("<" + peer_ + "> " + zPelSocket::translateMessage(line, nullptr, nullptr));
    }
}

void zPelDccChatFrame::socketClosed() {
    // Without a socket the close has been dealt with already.
    if (!socket_) return;
    unhook();
    QApplication::beep();
    // Text the peer sent without a final newline is still in lines_; it is shown before the
    // closing line so that the order on screen matches the conversation.
    const QByteArray rest = lines_.rest();
    if (!rest.isEmpty()) putPeerLine(rest);
    putLine(closedLine);
    // The socket is the sender of the signal being handled.
    socket_.release()->deleteLater();
}

void zPelDccChatFrame::buttonPressed(int id) {
    switch (id) {
    case 0:
        // Unhooking first keeps this close from being reported as one by the peer. The socket can
        // be deleted at once, since a button and not the socket sent the signal; the window itself
        // must wait for deleteLater, because the button is its child.
        if (socket_) {
            unhook();
            socket_->disconnectTCP();
            socket_.reset();
        }
        hide();
        deleteLater();
        break;
    case 1:
        input_->clear();
        break;
    default:
        break;
    }
}

void zPelDccChatFrame::changeColors(bool on) {
    setMircColors(text_->multiLineWin(), on);
}

void zPelDccChatFrame::haveTextSelection(xMultiLineTextSelection sel) {
    emit textSelected(sel);
}

void zPelDccChatFrame::resizeEvent(QResizeEvent* event) {
    const QSize s = event->size();
    // The first two resize events only raise resizeCount_ from -2 to 0; the layout is done from
    // the third on. The bar and the input line keep their heights and the text window gets what
    // remains: 400 high with a bar of 60 and an input line of 25 leaves 315.
    if (resizeCount_ >= 0 && !refitting_) {
        const int h = s.height() - optionBar_->height() - input_->height();
        xResize(text_, s.width(), std::max(h, text_->minimumHeight()));
        xResize(optionBar_, s.width(), optionBar_->height());
        xResize(input_, s.width(), input_->height());
        const QSize wanted(s.width(), optionBar_->height() + text_->height() + input_->height());
        // The sizes differ when the text window was held at its minimum height, and the window
        // then grows to fit. The flag keeps the resize event this causes from laying out again.
        if (wanted != s) {
            refitting_ = true;
            xResize(this, wanted.width(), wanted.height());
            refitting_ = false;
        }
    }
    xDialog::resizeEvent(event);
    if (resizeCount_ < 0) ++resizeCount_;
}
