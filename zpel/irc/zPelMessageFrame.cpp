// The conversation window itself: construction, identity, the chain, the
// buttons, the member box and its timers, the input line and the layout.
// Its commands and its receiving side live in files of their own.
#include "zPelMessageFrame.h"
#include "zPelResource.h"

#include <QApplication>
#include <QDateTime>
#include <QResizeEvent>

#include <cstdlib>

#include "xLook.h"
#include "xResources.h"
#include "zPelAttributes.h"
#include "zPelDialogs.h"
#include "zPelLineEditQuery.h"
#include "zPelMsgDispatch.h"
#include "zPelSocket.h"

namespace {
// The member box follows JOIN, PART, KICK, NICK and QUIT itself: a NAMES
// now and then only mends what it may have missed.
constexpr int refreshMs = 300000;
// 30 minutes, so six refreshes of 5 minutes fit between two purges.
constexpr int purgeMs = 1800000;
constexpr int maxInput = 350;
constexpr int linesKept = 300;

QByteArray upper(const QByteArray& s) {
    return s.toUpper();
}
} // namespace

zPelMessageFrame::zPelMessageFrame(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xDialog(path, parent, name), path_(path, "msgchat", "MsgChat"), name_(name ? name : ""),
      commands_(zPelCommandTab) {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    if (!QApplication::windowIcon().isNull()) setWindowIcon(QApplication::windowIcon());
    const int cols = zPelResourceInt(&path_, "Columns", "Columns", 80, 10);
    const int rows = isChannel() ? zPelResourceInt(&path_, "lines.channel", "Lines.Channel", 22, 3)
                                 : zPelResourceInt(&path_, "lines.nick", "Lines.Nick", 11, 3);
    setWindowTitle(QString::fromUtf8(name_));

    text_ = new xMultiLineFrame(&path_, this, nullptr, cols, rows, linesKept);
    connect(text_, &xMultiLineFrame::textSelected, this, &zPelMessageFrame::haveTextSelection);

    bar_ = new xFrame(&path_, this, nullptr);
    bar_->setFrameStyle(xRaisedPanel);
    bar_->setWidgetSpacing(1);
    bar_->setMargins(2, 2);
    buttons_ = new xPshBtnFrame(&path_, bar_, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    buttons_->setFitWidgets(1);
    buttons_->setWidgetSpacing(0);
    buttons_->setMargins(2, 2);
    // The second argument is the id buttonPressed switches on, not the position: "Clear Line"
    // keeps id 2 although it is added after 3 and 4.
    buttons_->addButton("Close", 0);
    buttons_->addButton("Ping", 1);
    buttons_->addButton("Nick Actions", 3);
    if (isChannel()) buttons_->addButton("Nick List", 4);
    buttons_->addButton("Clear Line", 2);
    buttons_->addButton("Show Colors", 5);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelMessageFrame::buttonPressed);

    checks_ = new xFrame(&path_, 1, 0, 5, bar_, nullptr);
    checks_->setFrameStyle(xRaisedPanel);
    checks_->setMargins(2, 4);
    mircBox_ = new xCheckBox(&path_, checks_, nullptr, "mIrc Colors", 0);
    ctcp2Box_ = new xCheckBox(&path_, checks_, nullptr, "CTCP2", 1);
    beepBox_ = new xCheckBox(&path_, checks_, nullptr, "Beep Message", 2);
    for (xCheckBox* b : {mircBox_, ctcp2Box_, beepBox_}) {
        b->setFont(buttons_->font());
        b->adjustSize();
        checks_->addWidget(b);
    }
    connect(mircBox_, &QCheckBox::toggled, this, &zPelMessageFrame::changeColors);
    mircBox_->setChecked(zPelResourceTrue(&path_, "mirccolors", "MircColors", "TRUE"));
    ctcp2Box_->setChecked(zPelResourceTrue(&path_, "ctcp2", "CTCP2", "FALSE"));
    beepBox_->setChecked(zPelResourceTrue(&path_, "beep", "Beep", "FALSE"));
    // toggled fires on a change of state, so a box that starts and stays unchecked does not reach
    // changeColors; the color table is therefore chosen here as well.
    selectColorTable(text_->multiLineWin(), mircBox_->isChecked());

    // From the inside out: the two inner frames get their sizes before the bar that holds them is
    // fitted.
    buttons_->fitFrame(nullptr, false);
    checks_->fitFrame(nullptr, false);
    bar_->addWidget(buttons_);
    bar_->addWidget(checks_);
    bar_->fitFrame(nullptr, false);

    connect(&refreshTimer_, &QTimer::timeout, this, &zPelMessageFrame::nickTime);
    connect(&purgeTimer_, &QTimer::timeout, this, &zPelMessageFrame::nickPurgeTime);
    // After the timer connections, because makeNickBox starts both timers.
    if (isChannel()) makeNickBox();

    input_ = new xEdit(&path_, this, nullptr);
    input_->setMaxLength(maxInput);
    addWidget(bar_);
    addWidget(text_);
    addWidget(input_);
    setWidgetSpacing(0);
    setMargins(0, 0);
    initFrame(nullptr);
    input_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(input_);
    // The line is the window's focus widget from the start, so activating
    // the window puts typing there and not on the first button.
    input_->setFocus();
    connect(input_, &QLineEdit::returnPressed, this, &zPelMessageFrame::gotKeyboardInput);
}

zPelMessageFrame::~zPelMessageFrame() {
    refreshTimer_.stop();
    purgeTimer_.stop();
    // Gone with the window, not later: no event loop may follow.
    delete nickBox_;
    nickBox_ = nullptr;
    // Joins the two neighbours, so a chain A-B-C becomes A-C when B goes. A head pointer kept
    // elsewhere is not touched here and is its owner's to move on.
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    prev_ = next_ = nullptr;
    removeWidget(bar_);
    removeWidget(text_);
    removeWidget(input_);
}

bool zPelMessageFrame::is(const char* name) const {
    return name && upper(QByteArray(name)) == upper(name_);
}

// The frame must not be in a chain yet, since its old links are overwritten without telling its
// neighbours. In A-C, A.insertAfter(B) gives A-B-C; null or the window itself changes nothing.
void zPelMessageFrame::insertAfter(zPelMessageFrame* frame) {
    if (!frame || frame == this) return;
    frame->next_ = next_;
    frame->prev_ = this;
    if (next_) next_->prev_ = frame;
    next_ = frame;
}

// The head is taken by reference because the first frame of an empty chain becomes the head
// itself; later ones go behind the last.
void zPelMessageFrame::appendToChain(zPelMessageFrame*& head, zPelMessageFrame* frame) {
    if (!head) {
        head = frame;
        return;
    }
    zPelMessageFrame* last = head;
    while (last->next())
        last = last->next();
    last->insertAfter(frame);
}

// Drops an old box first, so the window holds one at a time. The box has no parent to delete it:
// that is left to dropNickBox and the destructor. Starting a timer that already runs begins its
// interval anew.
void zPelMessageFrame::makeNickBox() {
    dropNickBox();
    nickBox_ = new zPelChanNickBox(&path_, nullptr, name_.constData());
    nickBox_->show();
    connect(nickBox_, &zPelChanNickBox::buttonPressed, this, &zPelMessageFrame::nickButtonPressed);
    connect(nickBox_, &zPelChanNickBox::nickSelected, this, &zPelMessageFrame::haveNickSelected);
    refreshTimer_.start(refreshMs);
    purgeTimer_.start(purgeMs);
}

void zPelMessageFrame::dropNickBox() {
    if (!nickBox_) return;
    nickBox_->hide();
    disconnect(nickBox_, nullptr, this, nullptr);
    // The box may be the sender of the signal that brought us here.
    nickBox_->deleteLater();
    // Null at once, though the box lives on until the event loop deletes it: the other methods
    // test this pointer before they use the box.
    nickBox_ = nullptr;
}

// The command code travels in rspCode, the field that holds the reply number in a received record.
// ircRespMessageIn is named as the slot for the reply.
void zPelMessageFrame::sendCommand(int type, const QByteArray& dst, const QByteArray& text) {
    zPelMessage m;
    m.rspCode = type;
    m.dstStr = dst;
    m.msgStr = text;
    zPelMsgDispatch::instance().dispatchMsg(this, SLOT(ircRespMessageIn(zPelMessage*)), &m);
}

void zPelMessageFrame::showLine(const QByteArray& line) {
    text_->multiLineWin()->putString(line.constData());
}

// For text that may still hold control codes, which are translated to window markup first. Lines
// that are markup already go to showLine directly.
void zPelMessageFrame::putString(const char* text) {
    if (!text) return;
    showLine(zPelSocket::translateMessage(QByteArray(text), nullptr, nullptr));
}

void zPelMessageFrame::gotKeyboardInput() {
    if (isHidden()) {
        show();
        if (nickBox_ && nickBox_->isVisible()) nickBox_->show();
    }
    const QByteArray typed(input_->text());
    const QByteArray line = translateEscapes(typed, mircBox_->isChecked(), ctcp2Box_->isChecked());
    // Without a connection nothing would go out: the line stays in the
    // input, unechoed, to be sent once connected.  An alias is set locally.
    if (!line.isEmpty() && !zPelMsgDispatch::instance().connected() &&
        !line.toUpper().startsWith("/ALIAS")) {
        showLine("*** Not connected\n");
        return;
    }
    if (line.startsWith('/')) {
        // The slash is dropped here: "/me waves" reaches processCommand as "me waves".
        processCommand(line.mid(1));
    } else if (!line.isEmpty()) {
        sendCommand(zPelCommands::PRIVMSG, name_, line);
        putString(("-> " + line + "\n").constData());
    }
    // Reached by sent, handled and empty lines alike; the unconnected case has returned above and
    // so keeps its text.
    input_->clear();
}

void zPelMessageFrame::hideFrame() {
    hide();
}

void zPelMessageFrame::closeFrame() {
    // Hiding lets events through, among them another click on "Close": the
    // window closes once, or it would be deleted under the first close.
    if (closing_) return;
    closing_ = true;
    if (isChannel()) sendCommand(zPelCommands::PART, name_, QByteArray());
    disconnect(&refreshTimer_, nullptr, this, nullptr);
    disconnect(&purgeTimer_, nullptr, this, nullptr);
    refreshTimer_.stop();
    purgeTimer_.stop();
    dropNickBox();
    // Sent while the window is still whole, so a receiver can use the pointer to take it out of
    // its own lists. The member box is gone by then.
    emit ircMsgFrameClosing(this);
    hide();
    // Not a plain delete: buttonPressed calls this method, so the button's signal is still being
    // handled by this object.
    deleteLater();
}

void zPelMessageFrame::sendPing(const QByteArray& target) {
    const QByteArray now = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    showLine("*** Ping command sent to " + target + "\n");
    sendCommand(zPelCommands::PRIVMSG, target, "\x01PING " + now + "\x01");
}

void zPelMessageFrame::doPing() {
    sendPing(name_);
}

void zPelMessageFrame::clearLine() {
    input_->clear();
}

// Keeps what stands before the first blank: "#c key" becomes "#c"; a name without one is
// unchanged.
void zPelMessageFrame::cutNameAtBlank() {
    const int blank = name_.indexOf(' ');
    if (blank >= 0) name_.truncate(blank);
}

void zPelMessageFrame::newName(const char* name) {
    // The name first: a new member box is captioned with it.
    name_ = name ? name : "";
    // A channel gets a new box even if it had one, as the old caption would be wrong. Otherwise
    // the box goes while the timers may run on; their slots return when there is no box.
    if (isChannel())
        makeNickBox();
    else
        dropNickBox();
    setObjectName(QString::fromUtf8(name_));
    setWindowTitle(QString::fromUtf8(name_));
}

void zPelMessageFrame::haveNickSelected(const char* nick) {
    xMultiLineTextSelection sel;
    sel.winName = QString::fromUtf8(name_);
    sel.text = QString::fromUtf8(nick ? nick : "");
    emit textSelected(sel);
}

void zPelMessageFrame::changeColors(bool on) {
    selectColorTable(text_->multiLineWin(), on);
}

void zPelMessageFrame::gotNickAction(int) {}

// A refresh that is not the turn of background requests comes again soon.
bool zPelMessageFrame::refreshNames(QTimer& timer, int interval) {
    zPelMessage m;
    m.rspCode = zPelCommands::NAMES;
    m.dstStr = name_;
    zPelMsgDispatch& d = zPelMsgDispatch::instance();
    // Not the turn of background requests: the timer is set to the short gap and nothing is sent,
    // so the next timeout tries again.
    if (!d.backgroundReady()) {
        timer.start(int(zPelMsgDispatch::backgroundGap));
        return false;
    }
    // Undoes the short gap of an earlier try; without this the window would keep asking at that
    // pace. An unchanged interval is left alone, so the running timer is not restarted.
    if (timer.interval() != interval) timer.start(interval);
    return d.dispatchBackground(this, SLOT(ircRespMessageIn(zPelMessage*)), &m);
}

void zPelMessageFrame::nickTime() {
    if (!nickBox_ || !nickBox_->isVisible()) return;
    refreshNames(refreshTimer_, refreshMs);
}

void zPelMessageFrame::nickPurgeTime() {
    // The turn is checked before the purge, not left to refreshNames: a box must not be purged
    // when the NAMES request that refills it cannot follow. A missed turn waits for the next
    // timeout of this timer.
    if (!nickBox_ || !nickBox_->isVisible() || !zPelMsgDispatch::instance().backgroundReady())
        return;
    nickBox_->purge();
    refreshNames(purgeTimer_, purgeMs);
}

void zPelMessageFrame::nickButtonPressed(int id) {
    if (!nickBox_) return;
    // Hiding needs no nick, so it comes before the lookup that may return early.
    if (id == 7) {
        nickBox_->hide();
        return;
    }
    // A typed nick wins over the selected entry; with neither, the button does nothing.
    QByteArray nick(nickBox_->combo()->text());
    if (nick.isEmpty()) {
        zPelNickListEntry* e = nickBox_->selected();
        if (!e) return;
        nick = e->getNick(false);
    }
    if (nick.isEmpty()) return;
    switch (id) {
    case 1:
        sendCommand(zPelCommands::WHOIS, QByteArray(), nick);
        break;
    case 2:
        // The nick is handed over before chatRequest is emitted, so that it is in place when the
        // receiver runs.
        if (zPelDialogs::instance().setChannelText)
            zPelDialogs::instance().setChannelText(nick.constData());
        emit chatRequest();
        break;
    case 3:
        // Nick first, then channel; the kick below has them the other way round.
        sendCommand(zPelCommands::INVITE, nick + " " + name_, QByteArray());
        break;
    case 4: {
        zPelLineEditQuery* q = zPelDialogs::instance().kickQuery;
        // Any result but 1 cancels the kick.
        if (!q || q->exec() != 1) return;
        sendCommand(zPelCommands::KICK, name_ + " " + nick, QByteArray(q->text()));
        break;
    }
    case 6:
        sendPing(nick);
        break;
    default:
        break;
    }
}

void zPelMessageFrame::buttonPressed(int id) {
    switch (id) {
    case 0:
        closeFrame();
        break;
    case 1:
        doPing();
        break;
    case 2:
        clearLine();
        break;
    case 3: {
        // The text stays empty: the selection names just the window, where haveNickSelected also
        // gives a nick.
        xMultiLineTextSelection sel;
        sel.winName = QString::fromUtf8(name_);
        emit textSelected(sel);
        break;
    }
    case 4:
        if (nickBox_) {
            if (nickBox_->isVisible())
                nickBox_->hide();
            else
                nickBox_->show();
        }
        clearLine();
        break;
    case 5: {
        const bool mirc = mircBox_->isChecked(), ctcp2 = ctcp2Box_->isChecked();
        QByteArray sample;
        // Each field is its digit twice as color codes, the digit in capitals as the label, and an
        // end code: d = 10 gives "\CaaA \CX". The bar is left out after the last of the 16.
        for (int d = 0; d < 16; ++d) {
            const char digit = "0123456789abcdef"[d];
            sample += QByteArray("\\C") + digit + digit + char(std::toupper(digit)) + " \\CX";
            if (d < 15) sample += '|';
        }
        // Both lines pass the same escape flags as typed input, so the sample shows what the
        // current check boxes would do to a typed line.
        putString(translateEscapes("0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | A | B | C | D | E | F",
                                   mirc, ctcp2)
                      .constData());
        putString(translateEscapes(sample, mirc, ctcp2).constData());
        break;
    }
    default:
        break;
    }
}

void zPelMessageFrame::haveTextSelection(xMultiLineTextSelection sel) {
    emit textSelected(sel);
}

void zPelMessageFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    text_->multiLineWin()->mouseDoubleClickEvent(event);
}

void zPelMessageFrame::resizeEvent(QResizeEvent* event) {
    // A negative count is a number of resize events to let pass without fitting the text: from -2,
    // two events bring it to 0 and the third fits it. From 0 upward it is raised here and lowered
    // at the end, so it counts nested calls.
    if (resizeCount_ >= 0) ++resizeCount_;
    const QSize s = event->size();
    if (resizeCount_ > 0) {
        // The text gets what bar and input leave, but not less than its minimum. With a bar of 40
        // and an input of 25, a height of 500 leaves 435; a height of 90 leaves 25, and a minimum
        // of 60 wins.
        const int h = s.height() - bar_->height() - input_->height();
        xResize(text_, s.width(), std::max(h, text_->minimumHeight()));
    }
    xResize(bar_, s.width(), bar_->height());
    xResize(input_, s.width(), input_->height());
    // The sum of the parts can differ from the new size when the text's minimum has won: in the
    // example of 90 it is 125, and the window is resized to that.
    const QSize wanted(text_->width(), bar_->height() + text_->height() + input_->height());
    // The window's own resize comes back here at once; one round is enough.
    if (wanted != s && !refitting_) {
        refitting_ = true;
        xResize(this, wanted.width(), wanted.height());
        refitting_ = false;
    }
    xDialog::resizeEvent(event);
    if (resizeCount_ < 0)
        ++resizeCount_;
    else if (resizeCount_ > 0)
        --resizeCount_;
}
