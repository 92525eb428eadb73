// Grid of id buttons (see xPshBtnTable.h).
#include "xPshBtnTable.h"

#include <cstdlib>

#include "xLook.h"

// Keeps buttons as templates and builds the grid from copies of them. The add and remove methods
// change only the template list, so the grid stays as it was until arrangeButtons runs again; that
// call replaces the old columns with new ones holding fresh buttons of the same text and id. A
// click passes from button to column to table and leaves as clicked(id).
xPshBtnTable::xPshBtnTable(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xFrame(path, parent, name), path_(*resInfo()), columnPath_(*resInfo()) {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    setOrientation(1);
    setMargins(3, 3);
    setFitWidgets(1);
    templates_.setAutoDelete(true);
}

xPshBtnTable::~xPshBtnTable() {
    templates_.clear();
    std::vector<xPshBtnFrame*> old(columns_.begin(), columns_.end());
    columns_.clear();
    for (xPshBtnFrame* c : old) {
        removeWidget(c);
        delete c;
    }
}

xPshBtn* xPshBtnTable::addButton(const char* text, int id) {
    auto* b = new xPshBtn(&path_, nullptr, text, text, id);
    templates_.append(b);
    return b;
}

// Ownership passes to the list, which deletes its entries; the grid gets a copy, not this button.
void xPshBtnTable::addButton(xPshBtn* button) {
    templates_.append(button);
}

void xPshBtnTable::addButton(xPshBtn* button, int id) {
    button->setId(id);
    templates_.append(button);
}

void xPshBtnTable::removeButton(int id) {
    // Walks a copy because remove changes the list; every template with this id goes, duplicates
    // included.
    std::vector<xPshBtn*> all(templates_.begin(), templates_.end());
    for (xPshBtn* b : all)
        if (b->id() == id) templates_.remove(b);
}

void xPshBtnTable::arrangeButtons(int columns) {
    const int n = int(templates_.count());
    int maxW = 0, maxH = 0;
    for (xPshBtn* t : templates_) {
        maxW = std::max(maxW, t->width());
        maxH = std::max(maxH, t->height());
    }
    for (xPshBtn* t : templates_)
        xResize(t, maxW, maxH);

    int extra = 0;
    if (columns == 0) {
        // Ties go to the larger number of rows, that is to fewer columns.
        int best = 1, bestDiff = 65536, minRem = 65536;
        // Tries j rows and skips a j that leaves a larger rest than one already accepted. For 12
        // templates, 4 columns and then 3 both differ from j by 1, so 3 wins; for 7 the result is
        // 2 columns and a rest of 1, giving columns of 4 and 3.
        for (int j = 2; j <= n - 1; ++j) {
            int c = n / j, d = n % j;
            if (d > minRem) continue;
            if (std::abs(c - j) <= bestDiff) {
                bestDiff = std::abs(c - j);
                best = c;
            }
            minRem = d;
        }
        columns = best;
        extra = minRem;
    }

    // The old columns may hold the button whose click led here: they leave
    // the layout now and are deleted once that click is over.
    std::vector<xPshBtnFrame*> old(columns_.begin(), columns_.end());
    columns_.clear();
    for (xPshBtnFrame* c : old) {
        removeWidget(c);
        c->hide();
        c->deleteLater();
    }

    int hMargin = 0;
    getMargins(nullptr, &hMargin);
    const int perColumn = n / columns;
    int next = 0;
    auto place = [&](xPshBtnFrame* column) {
        xPshBtn* t = templates_.at(size_t(next++));
        QByteArray text = t->text().toUtf8();
        xPshBtn* b = column->addButton(text.constData(), t->id());
        // The new button fitted itself to its own text, so the common size is applied again.
        xResize(b, maxW, t->height());
    };
    for (int k = 0; k < columns && next < n; ++k) {
        auto* column = new xPshBtnFrame(&columnPath_, this, nullptr, true);
        column->setOrientation(0);
        column->setMargins(0, hMargin);
        columns_.append(column);
        for (int i = 0; i < perColumn && next < n; ++i)
            place(column);
        if (extra > 0 && next < n) {
            place(column);
            --extra;
        }
        connect(column, &xPshBtnFrame::clicked, this, &xPshBtnTable::buttonClicked);
        column->fitFrame(nullptr, false);
        addWidget(column);
        // Qt does not show a child by itself when its parent is already visible.
        if (isVisible()) column->show();
    }
    fitFrame(nullptr, false);
}

void xPshBtnTable::buttonClicked(int id) {
    emit clicked(id);
}
