// The channel dialog (see xChannelQuery.h).
#include "xChannelQuery.h"

#include <cctype>

#include "xDefaults.h"
#include "xLook.h"
#include "xMessageBox.h"
#include "zPelCommands.h"

// Builds a dialog from an editable list and a row of buttons, and turns what the user does there
// into signals. buttonPressed takes the button ids and reads the name through chosen(); an entry
// from the list goes through gotReturnFromChannel to gotReturn, which also closes the dialog.
// hasResult carries only a number, so its receiver has to fetch the name with text(), whereas
// ircMessageOut carries a finished query.
xChannelQuery::xChannelQuery(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xDialog(path, parent, name), path_(path, "channeldialog", "ChannelDialog") {
    if (name) setWindowTitle(QString::fromLocal8Bit(name));
    list_ = new xEditList(&path_, this, nullptr, 0, 0, true);
    list_->setFrameStyle(xRaisedPanel);
    list_->setMargins(5, 5);
    QByteArray channels;
    xDefaults* d = xDefaults::instance();
    // No defaults object, no entry and a blank entry all lead to the one built-in channel.
    if (!d || !d->get(QByteArray("CHANNELS"), channels, true) || channels.trimmed().isEmpty())
        channels = "#chatzone";
    // Split at any white space, each name once.
    list_->insertItems(channels.simplified().constData(), ' ');
    list_->setLabel("Enter Channel or Nick Name");
    if (list_->count() > 0) list_->setCurrentItem(0);
    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    static const struct {
        const char* text;
        int id;
    } row[] = {{"OK", 0},          {"Join", 4},  {"DCC Chat", 5}, {"Chat", 4},
               {"Names/Whois", 3}, {"Clear", 2}, {"Close", 1}};
    for (const auto& b : row)
        buttons_->addButton(b.text, b.id);
    buttons_->fitFrame(nullptr, false);
    addWidget(list_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
    connect(list_, &xEditList::gotEntry, this, &xChannelQuery::gotReturnFromChannel);
    connect(buttons_, &xPshBtnFrame::clicked, this, &xChannelQuery::buttonPressed);
}

// The dialog opens ready for typing: Return must not take the list's
// current item unasked.
void xChannelQuery::showEvent(QShowEvent* event) {
    xDialog::showEvent(event);
    list_->lineEdit()->edit()->setFocus(Qt::OtherFocusReason);
}

xChannelQuery::~xChannelQuery() {
    // Disconnecting first keeps signals sent during teardown out of a half-destroyed dialog. The
    // children are deleted here because path_, whose address they were given, is gone by the time
    // the base class would delete them.
    disconnect(list_, nullptr, this, nullptr);
    disconnect(buttons_, nullptr, this, nullptr);
    removeWidget(list_);
    removeWidget(buttons_);
    delete list_;
    delete buttons_;
}

QByteArray xChannelQuery::chosen(bool copy) {
    QByteArray t(list_->text());
    if (!t.isEmpty()) return t;
    const int i = list_->currentItem();
    if (i < 0) return QByteArray();
    t = list_->itemText(i);
    if (copy) list_->setText(t.constData());
    return t;
}

void xChannelQuery::buttonPressed(int id) {
    switch (id) {
    case 0:
    case 4:
        // Both ids leave as result 0 and the dialog stays open, unlike after Return. chosen(true)
        // puts a picked item into the entry line, where text() finds it.
        if (!chosen(true).isEmpty()) emit hasResult(0);
        break;
    case 1:
        emit hasResult(1);
        done(1);
        break;
    case 2:
        list_->setText("");
        break;
    case 3:
    case 5: {
        // Only the DCC request needs the name in the entry line; the query below carries it in the
        // message.
        QByteArray t = chosen(id == 5);
        int i = 0;
        // Leading blanks would hide the '#' that tells a channel from a nick: "  #x" must count as
        // a channel.
        while (i < t.size() && std::isspace(uchar(t[i])))
            ++i;
        t = t.mid(i);
        if (t.isEmpty()) return;
        if (id == 5) {
            if (t.startsWith('#'))
                xMessageBox::message("Error", "Cannot DCC Chat to a channel");
            else
                emit hasResult(5);
            return;
        }
        // The message lives on the stack, so receivers may use the pointer only during the emit.
        zPelMessage m;
        m.rspCode = t.startsWith('#') ? zPelCommands::NAMES : zPelCommands::WHOIS;
        m.dstStr = t;
        emit ircMessageOut(&m);
        break;
    }
    default:
        break;
    }
}

void xChannelQuery::gotReturn() {
    emit hasResult(0);
    accept();
}

void xChannelQuery::gotReturnFromChannel(const char*) {
    gotReturn();
}

void xChannelQuery::accept() {
    QDialog::accept();
}

void xChannelQuery::reject() {
    QDialog::reject();
}
