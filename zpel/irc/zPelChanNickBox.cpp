// The member box (see zPelChanNickBox.h).
#include "zPelChanNickBox.h"

#include "xLook.h"

#include <malloc.h>

namespace {
// Member count from which setNicks hands freed heap back to the system.
constexpr int trimAbove = 1000;
} // namespace

zPelChanNickBox::zPelChanNickBox(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xFrame(path, parent, name), path_(path, "", "") {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    combo_ = new zPelNickCombo(&path_, this, "NickCombo");
    combo_->setLabel("Select Nick:");
    buttons_ = new xPshBtnFrame(&path_, this, "Buttons", true);
    static const char* const texts[] = {"Who is", "Chat", "Invite", "Kick",
                                        "Clear",  "Ping", "Close"};
    // Ids follow the order of the texts, from 1 for "Who is" to 7 for "Close", and go out
    // unchanged through buttonPressed. Moving a text changes the id its receivers get.
    int id = 1;
    for (const char* t : texts)
        buttons_->addButton(t, id++);
    buttons_->fitFrame(nullptr, false);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelChanNickBox::buttonPressed);
    connect(combo_, &zPelNickCombo::nickSelected, this, &zPelChanNickBox::nickSelected);
    addWidget(combo_);
    addWidget(buttons_);
    fitFrame(nullptr, false);
    showCount();
}

zPelChanNickBox::~zPelChanNickBox() {
    // Taken out of the layout but not deleted here, as both were created with this box as parent.
    removeWidget(combo_);
    removeWidget(buttons_);
}

void zPelChanNickBox::setNicks(QByteArray text) {
    replaceMembers(text.constData());
    text = QByteArray();
    showCount();
    // A big list is built from many short-lived pieces (the reply's lines
    // and text, the fresh list, all gone by now): what they held goes back
    // to the system, not kept as free heap for the life of the process.
    if (combo_->zPelNickList::count() >= trimAbove) malloc_trim(0);
}

void zPelChanNickBox::replaceMembers(const char* text) {
    zPelNickList fresh;
    fresh.merge(text, ' ');
    for (zPelNickListEntry* e = combo_->next(nullptr); e;) {
        zPelNickListEntry* following = e->next();
        if (zPelNickListEntry* kept = fresh.find(e->getNick(true), true))
            fresh.remove(kept, true);
        else
            combo_->remove(e, true);
        e = following;
    }
    combo_->merge(fresh.nicks(' ', true), ' ');
}

void zPelChanNickBox::addNick(const char* nick) {
    // A nick already present is left alone, so a repeated JOIN adds no second entry.
    if (!nick || !*nick || combo_->is(nick, true)) return;
    combo_->merge(nick, ' ');
    showCount();
}

void zPelChanNickBox::removeNick(const char* nick) {
    zPelNickListEntry* e = nick && *nick ? combo_->find(nick, true) : nullptr;
    if (!e) return;
    combo_->remove(e, true);
    showCount();
}

void zPelChanNickBox::renameNick(const char* from, const char* to) {
    zPelNickListEntry* e = from && *from && to && *to ? combo_->find(from, true) : nullptr;
    if (!e) return;
    // Built before the removal, since it reads the old entry: "@bob" renamed to "rob" gives
    // "@rob".
    const QByteArray renamed =
        (QByteArray(e->getNick(true)).startsWith('@') ? "@" : "") + QByteArray(to);
    combo_->remove(e, true);
    // If the new name is already listed, the old entry just goes and no duplicate appears.
    if (!combo_->is(renamed.constData(), true)) combo_->merge(renamed.constData(), ' ');
    showCount();
}

void zPelChanNickBox::showCount() {
    setWindowTitle(QString::asprintf("%s - %d Members", objectName().toLocal8Bit().constData(),
                                     combo_->zPelNickList::count()));
}
