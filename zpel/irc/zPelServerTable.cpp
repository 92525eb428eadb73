// The server table and the entry editor (see zPelServerTable.h).
#include "zPelServerTable.h"

#include <QFontMetrics>

#include <algorithm>

#include "xLook.h"
#include "xResources.h"

namespace {
// Shows server entries as a scrolling table filtered by mask fields, and offers a dialog that
// edits one entry. Two lists are at work: full_ takes loads, imports, additions and deletions, and
// newMask builds shownList_ from it with the current masks. The rows are drawn through shown_, a
// vector of pointers into shownList_, so rebuildShown has to run after shownList_ changes and
// before a row is read again. The dialog copies an entry's fields into line edits and writes them
// back on Ok or Return.
const char* const headers[] = {"Group         ", "Country      ", "State                      ",
                               "City                       ",
                               "Server                                       "};
// Resource name and class of the masks, in column order; the same index serves headers, masks_ and
// maskTexts_.
const char* const maskNames[][2] = {{"mask.group", "Mask.Group"},
                                    {"mask.country", "Mask.Country"},
                                    {"mask.state", "Mask.State"},
                                    {"mask.city", "Mask.City"},
                                    {"mask.server", "Mask.Server"}};

} // namespace

// The mask texts from the resources fill the fields, but the first list is made without a mask.
// full_ is still empty then, and the first load applies the masks through newMask(true).
zPelServerTable::zPelServerTable(const xWidgetResInfo* path, QWidget* parent, const char* name,
                                 int rows)
    : zPelScrollTable(path, parent, name, rows), path_(path, "servers", "Servers") {
    for (int i = 0; i < 5; ++i) {
        const char* v = xResources::instance()
                            ? xResources::instance()->get(&path_, maskNames[i][0], maskNames[i][1])
                            : nullptr;
        maskTexts_[i] = v ? v : "";
    }
    beginLayout(&path_);
    title_ = new xLabel(&path_, "Server Masks", columnFrame(), nullptr);
    QFont bold = font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFrameStyle(xRaisedPanel);

    header_ = addTable(&path_, 5, 1);
    std::vector<int> widths;
    // The trailing blanks in a header text widen its column: the label is measured with its frame
    // style already set, and the measured widths go to endLayout.
    for (const char* h : headers) {
        auto* l = new xLabel(&path_, h, header_, nullptr);
        l->setFrameStyle(xRaisedPanel);
        l->adjustSize();
        widths.push_back(l->width());
        header_->addWidget(l);
    }
    maskRow_ = addTable(&path_, 5, 1);
    for (int i = 0; i < 5; ++i) {
        auto* e = new xEdit(&path_, maskRow_, nullptr);
        e->setFont(font());
        e->setText(maskTexts_[i].constData());
        connect(e, &QLineEdit::returnPressed, this, &zPelServerTable::setNewMask);
        masks_.push_back(e);
        maskRow_->addWidget(e);
    }
    data_ = addTable(&path_, 5, rows);
    for (int i = 0; i < 5 * rows; ++i) {
        auto* l = new xLabel(&path_, "", data_, nullptr);
        l->setFrameStyle(xRaisedPanel);
        data_->addWidget(l);
    }
    endLayout({title_, header_, maskRow_, data_}, widths);
    masks_[0]->setFocus();

    shownList_ = std::make_unique<zPelServerList>(full_, nullptr);
    rebuildShown();
    resetScroll();
    showRows(0);
}

zPelServerTable::~zPelServerTable() = default;

void zPelServerTable::rebuildShown() {
    shown_.clear();
    for (const zPelServerEntry& e : *shownList_)
        shown_.push_back(&e);
}

// Null for a row outside the shown list. showRows uses this to stop, deleteEntry and replaceEntry
// to ignore such a row.
const zPelServerEntry* zPelServerTable::entry(int row) const {
    return row >= 0 && row < count() ? shown_[size_t(row)] : nullptr;
}

// Draws from list position row on and stops at the first missing entry. With 12 entries, 10 data
// rows and row 5, entries 5 to 11 are drawn and markSelection gets 7.
void zPelServerTable::showRows(int row) {
    data_->clear();
    topRow_ = row;
    int filled = 0;
    for (int j = 0; j < rows_ && entry(row + j); ++j, ++filled)
        for (int c = 0; c < 5; ++c)
            if (auto* l = qobject_cast<QLabel*>(data_->widget(c, j)))
                l->setText(QString::fromLatin1(entry(row + j)->field(c)));
    markSelection(filled);
}

void zPelServerTable::setNewMask() {
    newMask(false);
}

// Return in a mask field comes here with force false: changed masks filter anew, unchanged ones
// turn the key into the table's own returnPressed. Callers that altered full_ pass true, because
// with unchanged masks the shown list would otherwise stay as it was.
void zPelServerTable::newMask(bool force) {
    bool same = true;
    for (int i = 0; i < 5; ++i)
        same = same && masks_[size_t(i)]->rawText() == maskTexts_[i];
    if (!force && same) {
        emit returnPressed();
        return;
    }
    for (int i = 0; i < 5; ++i)
        maskTexts_[i] = masks_[size_t(i)]->rawText();
    // The sixth argument has no mask field and gets a fixed "*".
    const zPelServerEntry mask(maskTexts_[0], maskTexts_[1], maskTexts_[2], maskTexts_[3],
                               maskTexts_[4], "*");
    // The old list dies here while shown_ still points into it, so nothing may call entry() before
    // rebuildShown has run.
    shownList_ = std::make_unique<zPelServerList>(full_, &mask);
    rebuildShown();
    resetScroll();
    showRows(0);
}

void zPelServerTable::loadFile(const char* path) {
    full_.readFile(path);
    newMask(true);
}

void zPelServerTable::importFile(const char* path) {
    zPelMircServerParse(path, &full_);
    newMask(true);
}

void zPelServerTable::writeFile(const char* path) {
    full_.writeFile(path);
    showRows(0);
}

void zPelServerTable::clearList() {
    full_.clear();
    newMask(true);
}

void zPelServerTable::addEntry(const zPelServerEntry& e) {
    const int top = topRow_;
    full_.add(e);
    newMask(true);
    topRow_ = top;
}

// The two lists hold separate objects, so the shown entry is looked up by value in full_ and then
// taken out of both. The filter need not run again.
void zPelServerTable::deleteEntry(int row) {
    const zPelServerEntry* shown = entry(row);
    if (!shown) return;
    if (const zPelServerEntry* source = full_.find(*shown)) full_.remove(source);
    shownList_->remove(shown);
    // count() is the size of shown_, so the rebuild comes before topRow_ is tested. Deleting one
    // of five entries with topRow_ at 4 leaves a count of 4, and the top moves to 3.
    rebuildShown();
    if (topRow_ >= count() && topRow_ > 0) --topRow_;
    showRows(topRow_);
}

// addEntry filters again and thereby replaces the list that shown points into, so shown must not
// be used after it. An edited entry that no longer fits the masks drops out of the table.
void zPelServerTable::replaceEntry(int row, const zPelServerEntry& edited) {
    const zPelServerEntry* shown = entry(row);
    if (!shown) return;
    if (const zPelServerEntry* source = full_.find(*shown)) full_.remove(source);
    addEntry(edited);
}

// A null entry gives empty fields. Otherwise the pointer is kept and must stay valid until the
// dialog closes, because gotReturn writes through it.
zPelServerEdit::zPelServerEdit(const xWidgetResInfo* path, QWidget* parent, const char* name,
                               const char* caption, zPelServerEntry* entry)
    : xDialog(path, parent, name, true), path_(path, "serveredit", "ServerEdit"), entry_(entry) {
    if (caption) setWindowTitle(QString::fromLocal8Bit(caption));
    lines_ = new xFrame(&path_, 0, 0, 0, this, nullptr);
    lines_->setFrameStyle(xRaisedPanel);
    lines_->setMargins(5, 5);
    static const struct {
        const char* label;
        int width;
    } rows[] = {{"Group:", 15}, {"Country:", 10}, {"State:", 10},
                {"City:", 25},  {"Server:", 25},  {"Ports:", 25}};
    // Same order as the labels above and the field numbers in gotReturn; a change to one of them
    // has to be made in the others too.
    const QByteArray values[] = {
        entry ? entry->group() : QByteArray(),  entry ? entry->country() : QByteArray(),
        entry ? entry->state() : QByteArray(),  entry ? entry->city() : QByteArray(),
        entry ? entry->server() : QByteArray(), entry ? entry->ports() : QByteArray()};
    for (int i = 0; i < 6; ++i) {
        auto* l = new xLineEdit(&path_, lines_, rows[i].label, 1);
        l->setMargins(0, 2);
        l->setWidgetSpacing(0);
        l->setWidth(rows[i].width);
        l->setText(values[i].constData());
        l->fitFrame(nullptr, true);
        connect(l, &xLineEdit::returnPressed, this, &zPelServerEdit::gotReturn);
        fields_.push_back(l);
        lines_->addWidget(l);
    }
    lines_->fitFrame(nullptr, false);
    buttons_ = new xPshBtnFrame(&path_, this, nullptr, true);
    buttons_->setFrameStyle(xRaisedPanel);
    buttons_->setOrientation(1);
    // The second argument is the id that gotButton receives: 1 accepts, 0 cancels.
    buttons_->addButton("Ok", 1);
    buttons_->addButton("Cancel", 0);
    buttons_->fitFrame(nullptr, false);
    connect(buttons_, &xPshBtnFrame::clicked, this, &zPelServerEdit::gotButton);
    addWidget(lines_);
    addWidget(buttons_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    initFrame(nullptr);
}

// The button frame is cut off first, so that a signal during teardown cannot reach the slots of a
// half-destroyed dialog.
zPelServerEdit::~zPelServerEdit() {
    disconnect(buttons_, nullptr, this, nullptr);
    removeWidget(lines_);
    removeWidget(buttons_);
}

// Return in a field and the Ok button both end here. The entry is written before done(1), so a
// caller that sees result 1 finds the new values in it; Cancel skips this and leaves the entry
// alone.
void zPelServerEdit::gotReturn() {
    if (entry_) {
        entry_->setGroup(fields_[0]->edit()->rawText().constData());
        entry_->setCountry(fields_[1]->edit()->rawText().constData());
        entry_->setState(fields_[2]->edit()->rawText().constData());
        entry_->setCity(fields_[3]->edit()->rawText().constData());
        entry_->setServer(fields_[4]->edit()->rawText().constData());
        entry_->setPorts(fields_[5]->edit()->rawText().constData());
    }
    done(1);
}

void zPelServerEdit::gotButton(int id) {
    if (id == 0)
        done(0);
    else if (id == 1)
        gotReturn();
}

void zPelServerEdit::done(int result) {
    QDialog::done(result);
}
