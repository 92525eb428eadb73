// The new-message pop-up and the invitation box (see zPelMsgQuery.h).
#include "zPelMsgQuery.h"

#include <QApplication>

#include <cctype>
#include <cstdlib>

#include "xResources.h"

namespace {
// Holds the two dialogs that tell of messages and invitations; both report the user's choice by
// signal and leave the action to others. A pop-up stores a copy of each record it shows, and the
// list finds the pop-up for a sender by those records. A button press sets the result and emits
// done, and the list's remove() deletes the pop-up later. The invitation box takes the channel and
// nick from the record when it is built, emits the one that fits the button, and deletes itself.
int resourceInt(const xWidgetResInfo* path, const char* name, int fallback, int least) {
    const char* v =
        xResources::instance() ? xResources::instance()->get(path, name, name) : nullptr;
    int n = v ? std::atoi(v) : 0;
    // A missing or unreadable value counts as 0. Too small a value gives the fallback, not the
    // least one: with 40 and 10, a setting of 8 columns becomes 40.
    return n < least ? fallback : n;
}

// Keeps one record on one line of the text window.
QByteArray withoutLineEnds(QByteArray s) {
    s.replace('\r', QByteArray());
    s.replace('\n', QByteArray());
    return s;
}
} // namespace

void zPelMessageList::append(const zPelMessage& msg) {
    records_.push_back(msg);
    // The oldest go first: the 301st record pushes out the first.
    while (records_.size() > size_t(maxRecords))
        records_.pop_front();
}

bool zPelMessageList::is(const zPelMessage* msg) const {
    // Looking at the first record is enough only while callers append records of a single sender.
    // A list without records matches nobody, so a pop-up can't be found before its first
    // setupQuery().
    return msg && !records_.empty() && records_.front().srcNick == msg->srcNick;
}

zPelMsgQuery::zPelMsgQuery(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xDialog(path, parent, name), path_(path, "messagedialog", "MessageDialog") {
    setFocusPolicy(Qt::StrongFocus);
    int cols = resourceInt(&path_, "Columns", 40, 10);
    int rows = resourceInt(&path_, "Lines", 7, 3);
    text_ = new xMultiLineFrame(&path_, this, nullptr, cols, rows, 300);
    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setOrientation(1);
    buttons_->setMargins(2, 2);
    buttons_->addButton("Chat", 1);
    buttons_->addButton("Close", 0);
    buttons_->fitFrame(nullptr, false);
    addWidget(text_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelMsgQuery::buttonPressed);
    connect(text_, &xMultiLineFrame::textSelected, this, &zPelMsgQuery::haveTextSelection);
}

zPelMsgQuery::~zPelMsgQuery() {
    // Cut off first, so that no signal from the children reaches this object while it is being
    // taken apart.
    disconnect(buttons_, nullptr, this, nullptr);
    disconnect(text_, nullptr, this, nullptr);
    removeWidget(text_);
    removeWidget(buttons_);
    delete text_;
    delete buttons_;
}

void zPelMsgQuery::setupQuery(const zPelMessage* msg) {
    if (!msg) return;
    messages_.append(*msg);
    setWindowTitle(QString::fromUtf8("New Message From: " + msg->srcNick));
    // An ACTION reads as it does in a conversation window: "* nick waves"
    // (its text keeps the blank after the keyword).
    const QByteArray text = withoutLineEnds(msg->msgStr);
    // An Action from ann with the text " waves" becomes "* ann waves", where trimming avoids a
    // double blank; a plain "hi" becomes "<ann> hi".
    QByteArray line = msg->msgTyp == zPelMessage::Action
                          ? "* " + msg->srcNick + " " + text.trimmed()
                          : "<" + msg->srcNick + "> " + text;
    text_->multiLineWin()->putString(line.constData());
    QApplication::beep();
}

void zPelMsgQuery::buttonPressed(int id) {
    // Stored before the signal, so that a slot can read result(): 1 for Chat, 0 for Close.
    result_ = id;
    emit done(this);
}

void zPelMsgQuery::haveTextSelection(xMultiLineTextSelection sel) {
    emit textSelected(sel);
}

zPelMsgQueryList::~zPelMsgQueryList() {
    qDeleteAll(queries_);
}

zPelMsgQuery* zPelMsgQueryList::find(const zPelMessage* msg) const {
    for (zPelMsgQuery* q : queries_)
        if (q->messages().is(msg)) return q;
    return nullptr;
}

bool zPelMsgQueryList::append(zPelMsgQuery* query) {
    // When refused, the query still belongs to the caller.
    if (full()) return false;
    queries_.append(query);
    return true;
}

void zPelMsgQueryList::remove(zPelMsgQuery* query) {
    // A pop-up that is not in the list is left alone, as the list owns only what it has taken.
    if (queries_.removeOne(query)) query->deleteLater();
}

zPelInviteBox::zPelInviteBox(const xWidgetResInfo* path, QWidget* parent, const char* name,
                             const QObject* receiver, const char* slot, const zPelMessage* invite)
    : xDialog(path, parent, name), path_(path, "invitedialog", "InviteDialog") {
    setWindowTitle("Invitation");
    const QByteArray& text = invite->msgStr;
    int end = 0;
    // The channel ends at the first white space: "#qt come in" gives "#qt", while the label shows
    // the whole text. The cast is needed because isspace() is undefined for negative char values,
    // which bytes above 127 can be.
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    channel_ = text.left(end);
    inviter_ = invite->srcNick;

    QByteArray shown = invite->srcNick + " cordially invites you to channel " + text;
    label_ = new xLabel(&path_, this, nullptr);
    label_->setFont(font());
    label_->setText(QString::fromUtf8(shown));
    label_->setAlignment(Qt::AlignCenter);
    label_->setFrameShape(QFrame::Panel);
    label_->setFrameShadow(QFrame::Raised);
    label_->resize(label_->sizeHint());
    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameShape(QFrame::Panel);
    buttons_->setFrameShadow(QFrame::Raised);
    buttons_->setOrientation(1);
    buttons_->addButton("Accept", 1);
    buttons_->addButton("Chat", 2);
    buttons_->addButton("Decline", 0);
    buttons_->fitFrame(nullptr, false);
    addWidget(label_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelInviteBox::buttonClicked);
    if (receiver && slot) connect(this, SIGNAL(acknowledged(QString)), receiver, slot);
}

zPelInviteBox::~zPelInviteBox() {
    disconnect(buttons_, nullptr, this, nullptr);
    removeWidget(label_);
    removeWidget(buttons_);
    delete label_;
    delete buttons_;
}

// Accept sends the channel, Chat the inviter's nick, and Decline nothing. Deletion is put off
// because this runs inside a signal of the box's own button frame.
void zPelInviteBox::buttonClicked(int id) {
    if (id == 1) emit acknowledged(QString::fromUtf8(channel_));
    if (id == 2) emit acknowledged(QString::fromUtf8(inviter_));
    deleteLater();
}
