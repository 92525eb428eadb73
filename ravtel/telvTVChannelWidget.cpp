// The box renumbers the programs whenever it rebuilds, so a record's
// number is always its row; moves go through the list and a rebuild.
#include "telvTVChannelWidget.h"

#include "channel.h"
#include "telvListBox.h"
#include "telvWidget.h"
#include "toolbarIcons.h"

#include <KLocalizedString>
#include <KToolBar>
#include <QCloseEvent>
#include <QToolButton>

// Shows a program list owned elsewhere and keeps the selected row and the list's current index in
// step. A row chosen by the user goes through channelSelectedEmitSLOT to the list and out as a
// signal; a change from outside comes in through activeChannelChangedSLOT. While the code itself
// alters the rows, busy is set, so the view's signals are not mistaken for the user's choice.
// Adding, editing and deleting are only requested by signal, but moves are done here.
telvTVChannelWidget::telvTVChannelWidget(QWidget* parent, const char* name, rcfile* rc)
    : KMainWindow(parent), settings(rc) {
    setObjectName(name);
    // KMainWindow switches this attribute on in its own constructor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(i18n("program box"));
    setWindowIcon(ravtelIcon("ravtel_logo.xpm"));
    setWindowIconText(i18n("Program Box"));
    toolBar_ = new KToolBar(QStringLiteral("ravtel -- ToolBar --"), this, Qt::TopToolBarArea, false,
                            false, false);
    // The rows stand in tool bar order. An id of -1 makes a separator, and the other ids need a
    // case in buttonsSLOT.
    const struct {
        int id;
        const char *icon, *tip;
    } buttons[] = {
        {0, "filenew.xpm", "add new program"},
        {1, "editpaste.xpm", "edit this program"},
        {2, "editcut.xpm", "delete this program"},
        {-1, nullptr, nullptr},
        {5, "up.xpm", "move up"},
        {6, "down.xpm", "move down"},
        {-1, nullptr, nullptr},
        {4, "delete.xpm", "hide program box"},
    };
    for (const auto& b : buttons) {
        if (b.id < 0) {
            toolBar_->addSeparator();
            continue;
        }
        auto* t = new QToolButton(toolBar_);
        t->setObjectName(QString::fromLatin1(b.icon));
        t->setIcon(ravtelIcon(b.icon));
        t->setToolTip(i18n(b.tip));
        t->setAutoRaise(true);
        // The lambda keeps its own copy of the id, since the table is gone once the constructor
        // returns.
        int id = b.id;
        connect(t, &QToolButton::released, this, [this, id] { buttonsSLOT(id); });
        toolBar_->addWidget(t);
    }
    widget = new telvWidget(this);
    setCentralWidget(widget);
    connect(widget, &telvWidget::highlighted, this, &telvTVChannelWidget::channelSelectedEmitSLOT);
    connect(widget, &telvWidget::channelEditSelectSIGNAL, this,
            &telvTVChannelWidget::channelEditEmitSLOT);
    connect(widget, &telvWidget::moveItemSIGNAL, this, &telvTVChannelWidget::moveItemSLOT);
    setMinimumSize(180, 100);
    resize(210, 260);
}

void telvTVChannelWidget::setContextMenu(QMenu* m) {
    widget->setContextMenu(m);
}

void telvTVChannelWidget::closeEvent(QCloseEvent* e) {
    e->ignore();
    hide();
}

void telvTVChannelWidget::newChannelListSLOT(channelList* list) {
    if (!list || list->size() == 0) return;
    channels = list;
    rebuild();
}

// Both callers have checked channels, so it is used here without a test.
void telvTVChannelWidget::rebuild() {
    // Clearing and filling the view can disturb the current index, so it is saved here and put
    // back afterwards.
    int current = channels->current;
    busy = true;
    widget->clear();
    for (int i = 0; i < channels->size(); ++i) {
        channel* c = channels->items[static_cast<size_t>(i)].get();
        c->number = i;
        widget->insertItem(c, true);
    }
    busy = false;
    channels->current = current;
    if (current >= 0) {
        busy = true;
        widget->setCurrentItem(current);
        busy = false;
    }
}

void telvTVChannelWidget::activeChannelChangedSLOT() {
    if (busy || !channels || channels->current < 0) return;
    busy = true;
    widget->setCurrentItem(channels->current);
    widget->centerCurrentItem();
    busy = false;
}

// A null position, as the hide button passes, leaves the box where it is.
void telvTVChannelWidget::toggleVisibilitySLOT(QPoint* at) {
    if (isVisible()) {
        hide();
        return;
    }
    if (at) move(*at);
    show();
}

void telvTVChannelWidget::buttonsSLOT(int id) {
    int current = channels ? channels->current : -1;
    switch (id) {
    case 0:
        emit addChannelSIGNAL();
        break;
    case 1:
        emit editChannelSIGNAL();
        break;
    case 2:
        emit deleteChannelSIGNAL();
        break;
    case 4:
        toggleVisibilitySLOT(nullptr);
        break;
    case 5:
        // On the first row this asks for row -1, and below for one past the end on the last row;
        // moveItemSLOT turns both down.
        moveItemSLOT(current, current - 1);
        break;
    case 6:
        moveItemSLOT(current, current + 1);
        break;
    default:
        // qFatal ends the program, so a new button id must get its case above.
        qFatal("%s", qPrintable(i18n("main: nonexisting button number")));
    }
}

void telvTVChannelWidget::channelSelectedEmitSLOT(int row) {
    if (busy || !channels || row == channels->current) return;
    // The list may refuse the switch, and then nothing is announced.
    if (!channels->switchTo(row)) return;
    emit channelSelectedSIGNAL();
}

void telvTVChannelWidget::channelEditEmitSLOT() {
    if (!busy) emit editChannelSIGNAL();
}

void telvTVChannelWidget::moveItemSLOT(int from, int to) {
    if (!channels || from == to) return;
    int n = channels->size();
    // Also catches a current index of -1, when no program is selected.
    if (from < 0 || to < 0 || from >= n || to >= n) return;
    busy = true;
    auto& items = channels->items;
    auto record = std::move(items[static_cast<size_t>(from)]);
    items.erase(items.begin() + from);
    // After the erase, to is the row the record finally has, in either direction. Moving row 0 of
    // A B C D to 2 leaves B C D, then B C A D.
    items.insert(items.begin() + to, std::move(record));
    busy = false;
    // Set before rebuild, which keeps this index and selects the moved program.
    channels->current = to;
    rebuild();
    busy = true;
    widget->centerCurrentItem();
    busy = false;
    emit channelSelectedSIGNAL();
}
