// The nick action dialog (see zPelNickActionQuery.h).
#include "zPelNickActionQuery.h"

#include "xLook.h"

namespace {
// Offers a set of actions on a nick and reports the chosen one, carrying out none itself. Either
// wakeUp() stores a selection, fills the fields and shows the dialog. A button press reads the
// fields back, so what the user typed over them counts, and emits done with the names and the
// action id. The dialog is not hidden here after a press.
const struct {
    const char* text;
    // This number, not the place in the table, is what done reports, so rows can be moved freely.
    int id;
} actionButtons[] = {{"Dcc Chat", 0},   {"Who", 12},    {"Give Ops", 3},  {"Ban", 13},
                     {"Ping", 2},       {"Notify", 16}, {"Priv Chat", 5}, {"WhoIs", 1},
                     {"Take Ops", 4},   {"Kick", 7},    {"Finger", 10},   {"Ignore", 15},
                     {"File Send", 17}, {"WhoWas", 6},  {"User Info", 8}, {"Time", 9},
                     {"Version", 11},   {"Close", 14}};
} // namespace

zPelNickActionQuery::zPelNickActionQuery(const xWidgetResInfo* path, QWidget* parent,
                                         const char* caption)
    : xDialog(path, parent, caption, false), path_(path, "nickactiondialog", "NickActionDialog") {
    if (caption) setWindowTitle(QString::fromLocal8Bit(caption));
    auto line = [&](const char* label) {
        auto* l = new xLineEdit(&path_, this, label, 1);
        l->setMargins(0, 10);
        l->fitFrame(nullptr, true);
        return l;
    };
    nick_ = line("Nick:");
    channel_ = line("Channel:");
    buttons_ = new xPshBtnTable(&path_, this, nullptr);
    buttons_->setFrameStyle(xRaisedPanel);
    for (const auto& b : actionButtons)
        buttons_->addButton(b.text, b.id);
    buttons_->arrangeButtons(0);
    connect(buttons_, &xPshBtnTable::clicked, this, &zPelNickActionQuery::buttonPressed);
    addWidget(nick_);
    addWidget(channel_);
    addWidget(buttons_);
    setMargins(3, 3);
    setWidgetSpacing(10);
    initFrame(nullptr);
}

zPelNickActionQuery::~zPelNickActionQuery() {
    disconnect(buttons_, nullptr, this, nullptr);
    removeWidget(nick_);
    removeWidget(channel_);
    removeWidget(buttons_);
    delete nick_;
    delete channel_;
    delete buttons_;
}

void zPelNickActionQuery::buttonPressed(int id) {
    selection_.text = QString::fromLocal8Bit(nick());
    selection_.winName = QString::fromLocal8Bit(channel());
    selection_.action = id;
    // A slot may call wakeUp() and replace selection_ during the signal; the copy keeps the values
    // the same for every slot.
    const xMultiLineTextSelection copy = selection_;
    emit done(copy);
}

void zPelNickActionQuery::wakeUp(xMultiLineTextSelection selection) {
    selection_ = selection;
    // An empty text leaves the nick field as it is. The channel is tested for null instead, so an
    // empty but non-null name is still passed to the field.
    if (!selection.text.isEmpty()) setNick(selection.text.toLocal8Bit().constData());
    if (!selection.winName.isNull()) setChannel(selection.winName.toLocal8Bit().constData());
    raise();
    show();
}

void zPelNickActionQuery::wakeUp(const char* text) {
    QByteArray nick(text ? text : "");
    const int blank = nick.indexOf(' ');
    // "ann is away" gives "ann"; a text that starts with a blank gives no nick and leaves the
    // field as it was.
    if (blank >= 0) nick.truncate(blank);
    // Starts afresh, so that nothing from an earlier selection goes out with the next done.
    selection_ = xMultiLineTextSelection{};
    selection_.text = QString::fromLocal8Bit(nick);
    selection_.winName = QString("");
    if (!nick.isEmpty()) setNick(nick.constData());
    raise();
    show();
}
