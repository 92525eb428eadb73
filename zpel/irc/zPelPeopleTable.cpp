// The people table (see zPelPeopleTable.h).
#include "zPelPeopleTable.h"

#include "xLook.h"

namespace {
constexpr int columns = 4;
}

zPelPeopleTable::zPelPeopleTable(const xWidgetResInfo* path, QWidget* parent, const char* name,
                                 const char* title, int rows)
    : zPelScrollTable(path, parent, name, rows), path_(path, "people", "People"),
      title_(title ? title : "") {
    beginLayout(&path_);
    header_ = addTable(&path_, columns, 1);
    const struct {
        const char* text;
        int chars;
    } heads[columns] = {
        {"Nick      ", 10}, {"Address Mask", 20}, {title_.constData(), 9}, {"Message", 30}};
    // Each header label is sized from its character count, and the width it then reports becomes
    // the width of that column in both tables through endLayout, so headings and cells line up.
    std::vector<int> widths;
    for (const auto& h : heads) {
        auto* l = new xLabel(&path_, h.text, header_, nullptr);
        l->setFrameStyle(xRaisedPanel);
        l->setWidth(h.chars);
        widths.push_back(l->width());
        header_->addWidget(l);
    }
    data_ = addTable(&path_, columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            QFrame* cell;
            if (c == 2) {
                auto* b = new zPelPeopleBtns(&path_, data_, nullptr, nullptr);
                connect(b, &zPelPeopleBtns::clicked, this, &zPelPeopleTable::gotClicked);
                cell = b;
            } else {
                cell = new xLabel(&path_, "", data_, nullptr);
            }
            cell->setFrameStyle(xRaisedPanel);
            data_->addWidget(cell);
        }
    endLayout({header_, data_}, widths);
    resetScroll();
    showRows(0);
}

// Takes a row of the view, not of the list, and gives null where the cell is not a flag cell,
// which the callers test.
zPelPeopleBtns* zPelPeopleTable::flagCell(int visibleRow) const {
    return qobject_cast<zPelPeopleBtns*>(data_->widget(2, visibleRow));
}

// Fills from the given list row until the view is full or entry gives null. With 5 rows and 6
// entries, starting at row 3 fills three rows and leaves two blank, and markSelection gets 3 so
// that it does not highlight a blank one.
void zPelPeopleTable::showRows(int row) {
    data_->clear();
    topRow_ = row;
    // The flag cells are all cleared and disabled first, since the filling loop reaches only rows
    // that hold an entry; the others would keep the boxes of what they showed before.
    for (int j = 0; j < rows_; ++j)
        if (zPelPeopleBtns* b = flagCell(j)) {
            b->setState(0);
            b->setEnabled(false);
        }
    int filled = 0;
    for (; filled < rows_ && entry(row + filled); ++filled) {
        const zPelPeopleEntry* e = entry(row + filled);
        const QByteArray texts[columns] = {e->nick(), e->mask(), {}, e->message()};
        for (int c : {0, 1, 3})
            if (auto* l = qobject_cast<QLabel*>(data_->widget(c, filled)))
                l->setText(QString::fromLatin1(texts[c]));
        if (zPelPeopleBtns* b = flagCell(filled)) {
            b->setState(e->flag());
            b->setEnabled(true);
        }
    }
    markSelection(filled);
}

void zPelPeopleTable::gotClicked(zPelPeopleBtns* btns) {
    const int r = data_->rowOf(btns);
    if (r < 0) return;
    // The clicked boxes write straight into the listed entry; view row 2 under topRow_ 10 is list
    // row 12.
    if (zPelPeopleEntry* e = entry(topRow_ + r)) e->setFlag(btns->state());
}

void zPelPeopleTable::loadFile(const char* path) {
    list_.readFile(path);
    resetScroll();
    showRows(0);
}

int zPelPeopleTable::writeFile(const char* path) {
    const int result = list_.writeFile(path);
    showRows(0);
    return result;
}

void zPelPeopleTable::clearList() {
    list_.clear();
    resetScroll();
    show();
}

zPelPeopleEntry* zPelPeopleTable::addEntry(const zPelPeopleEntry& e) {
    zPelPeopleEntry* added = list_.add(e);
    // The scroll range follows the list; the view stays where it was.
    fitScrollRange();
    return added;
}

void zPelPeopleTable::deleteEntry(int row) {
    if (row < 0 || row >= count()) return;
    list_.remove(row);
    fitScrollRange();
    // With topRow_ 4 and the last of 5 entries deleted, count() is 4 and nothing would be in view,
    // so the top moves up to 3.
    if (topRow_ >= count() && topRow_ > 0) --topRow_;
    showRows(topRow_);
}
