// The nick combo (see zPelNickCombo.h).
#include "zPelNickCombo.h"

// Keeps the inherited member chain and the rows of the list box in step. The merge overrides
// extend the chain first, so that shareNames() can walk just the new entries, while the remove
// overrides take the row out first, while the entry's name can still be read. An entry chosen in
// the widget arrives at gotSelected(), which looks it up in the chain and emits nickSelected().
zPelNickCombo::zPelNickCombo(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xEditList(path, parent, name, 0, 0, true) {
    connect(this, &xEditList::gotEntry, this, &zPelNickCombo::gotSelected);
}

zPelNickCombo::~zPelNickCombo() {
    deleteAll();
}

void zPelNickCombo::removeItemText(const char* text) {
    // The list box is kept in order (every name goes in sorted).
    const int i = listBox()->findSorted(QByteArray(text ? text : ""));
    if (i >= 0) removeItem(i);
}

void zPelNickCombo::merge(const char* text, char separator) {
    // The old tail must be noted before the merge: what follows it afterwards is new, and a null
    // tail means the chain was empty and the walk starts at its head.
    zPelNickListEntry* before = last();
    zPelNickList::merge(text, separator);
    insertItemsSort(text, ' ');
    shareNames(before ? before->next() : next(nullptr));
}

void zPelNickCombo::merge(zPelNickListEntry* entry) {
    zPelNickListEntry* before = last();
    zPelNickList::merge(entry);
    if (entry) insertItemsSort(entry->getNick(false), ' ');
    shareNames(before ? before->next() : next(nullptr));
}

void zPelNickCombo::shareNames(zPelNickListEntry* from) {
    xListBox* box = listBox();
    for (zPelNickListEntry* e = from; e && box; e = e->next())
        box->shareText(box->findSorted(e->fullNick()), e->fullNick());
}

void zPelNickCombo::remove(const char* text, bool deleteEntry, char separator) {
    QByteArray name = zPelFirstName(text, separator);
    // The row carries the entry's full name, so removing "bob" must look for "@bob" if that is how
    // he is listed. Text without an entry is tried as it stands.
    if (zPelNickListEntry* e = find(name.constData(), true))
        removeItemText(e->getNick(true));
    else if (text)
        removeItemText(text);
    zPelNickList::remove(text, deleteEntry, separator);
}

void zPelNickCombo::remove(zPelNickListEntry* entry, bool deleteEntry) {
    // This must come before the chain's removal, which may delete the entry and its name.
    if (entry) removeItemText(entry->getNick(true));
    zPelNickList::remove(entry, deleteEntry);
}

void zPelNickCombo::clearList() {
    deleteAll();
    clear();
}

zPelNickListEntry* zPelNickCombo::selected() {
    const char* t = text();
    // Text in the edit line wins even if it matches nobody; the result is then null and the
    // current row is not tried.
    if (t && *t) return find(t, true);
    int i = currentItem();
    if (i < 0) return nullptr;
    QByteArray item = itemText(i);
    setText(item.constData());
    return find(item.constData(), true);
}

void zPelNickCombo::gotSelected(const char* text) {
    QByteArray chosen(text ? text : "");
    // A match is reported without its operator mark, "@bob" as "bob"; an unknown name is passed on
    // as typed.
    if (zPelNickListEntry* e = find(chosen.constData(), true)) {
        chosen = e->getNick(false);
        setText(chosen.constData());
    }
    emit nickSelected(chosen.constData());
}

void zPelNickCombo::resize(int w, int h) {
    // The height applies to the list box alone; the edit line keeps its own.
    lineEdit()->resize(w, lineEdit()->height());
    listBox()->resize(w, h);
    fitFrame(nullptr, false);
}
