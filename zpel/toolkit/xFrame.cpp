// Row and column layout of a frame's children (see xFrame.h).
#include "xFrame.h"

#include <QFocusEvent>

#include <cstdio>

#include "xLook.h"
#include "xNaturalFit.h"

// Lines the children up in a row or column from their current sizes. fitFrame first lets nested
// frames and self-sizing children settle, evens out the cross sizes, then either wraps the frame
// around the children or spreads them inside a given size. The second path sets the fitted flag,
// which turns later unforced passes into no-ops until addWidget or coupleWidgets clears it.
// Couplings take effect only on that second path, and the frame's destruction leaves the listed
// children to their Qt parent.
xFrame::xFrame(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xHooked<QFrame>(parent), path_(path, "", "") {
    init(0, 0, 10);
    if (name) setObjectName(QString::fromUtf8(name));
}

xFrame::xFrame(const xWidgetResInfo* path, int orientation, int fitWidgets, int widgetSpacing,
               QWidget* parent, const char* name)
    : xHooked<QFrame>(parent), path_(path, "", "") {
    init(orientation, fitWidgets, widgetSpacing);
    if (name) setObjectName(QString::fromUtf8(name));
}

// Orientation 0 stacks a column, nonzero makes a row. The short constructor passes 0, 0, 10: a
// column with equal gaps.
void xFrame::init(int orientation, int fitWidgets, int spacing) {
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    orientation_ = orientation;
    fitWidgets_ = fitWidgets;
    spacing_ = spacing;
    // Tab walks the fields inside a frame, never the frame itself.
    setFocusPolicy(Qt::NoFocus);
}

xFrame::~xFrame() {
    // The list must not delete widgets that Qt's parent deletes anyway. Child widgets die in the
    // QWidget destructor, after children_ is gone, so a connection left in place would run the
    // lambda on a destroyed list.
    children_.setAutoDelete(false);
    for (QWidget* child : children_)
        disconnect(child, &QObject::destroyed, this, nullptr);
    couples_.clear();
    children_.clear();
}

int xFrame::addWidget(QWidget* child, QWidget* before, int) {
    if (before && !children_.isEmpty() && children_.contains(before))
        children_.insertBefore(child, before);
    else
        children_.append(child);
    // A child deleted elsewhere leaves the layout instead of dangling in it.
    connect(child, &QObject::destroyed, this, [this, child] { children_.take(child); });
    fitted_ = false;
    return 0;
}

void xFrame::removeWidget(QWidget* child) {
    // Disconnected first, so the child's later destruction no longer reaches this list.
    disconnect(child, &QObject::destroyed, this, nullptr);
    children_.remove(child);
}

// The coupling is stored under the child's name as it is now, so the name must be set before and
// kept; coupling the same name again replaces the earlier entry.
void xFrame::coupleWidgets(QWidget* child, QWidget* partner, int flag) {
    if (child->objectName().isEmpty())
        std::fputs("xFrame::coupleWidgets: Unnamed Widgets cannot be coupled\n", stderr);
    else
        couples_.insert(child->objectName().toUtf8(), xWdtSpec{partner, flag});
    fitted_ = false;
}

void xFrame::fitFrame(QSize* size, bool force) {
    if (!force && (depth_ > 1 || fitted_)) return;
    ++depth_;
    const bool row = orientation_ != 0;
    childCount_ = int(children_.count());
    move(0, 0);

    // Copies: a nested layout may delete children, which leaves the list.
    std::vector<QWidget*> kids(children_.begin(), children_.end());
    // Children settle before anything is measured, since their sizes feed the cross maximum and
    // the total.
    for (QWidget* c : kids) {
        if (auto* f = qobject_cast<xFrame*>(c))
            f->fitFrame(nullptr, false);
        else if (auto* t = dynamic_cast<xNaturalFit*>(c))
            t->fitFrame();
    }
    auto cross = [row](QWidget* c) { return row ? c->height() : c->width(); };
    auto along = [row](QWidget* c) { return row ? c->width() : c->height(); };
    int maxCross = 0;
    for (QWidget* c : kids)
        maxCross = std::max(maxCross, cross(c));
    // In a row with heights 20, 35 and 28, all three become 35. A nested frame is then laid out
    // again inside its enlarged size.
    if (equalize_) {
        for (QWidget* c : kids) {
            if (row)
                c->QWidget::resize(c->width(), maxCross);
            else
                c->QWidget::resize(maxCross, c->height());
            if (auto* f = qobject_cast<xFrame*>(c)) {
                QSize s = f->size();
                f->fitFrame(&s, false);
            }
        }
    }
    int total = 0;
    for (QWidget* c : kids)
        total += along(c);
    const int fw = frameWidth();
    if (!size)
        layoutNatural(fw, maxCross);
    else
        layoutInside(*size, fw, total);
    --depth_;
}

// A column with frame width 2, margins and spacing 10 and children 20 and 30 high puts them at y
// 12 and 42; y ends at 72, and the frame becomes 72 + 10 + 4 = 86 high. Spacing goes between
// children, not after the last.
void xFrame::layoutNatural(int fw, int maxCross) {
    const bool row = orientation_ != 0;
    int x = fw + hMargin_, y = fw + vMargin_;
    std::vector<QWidget*> kids(children_.begin(), children_.end());
    for (size_t i = 0; i < kids.size(); ++i) {
        QWidget* c = kids[i];
        c->move(x, y);
        (row ? x : y) += row ? c->width() : c->height();
        if (i + 1 < kids.size()) (row ? x : y) += spacing_;
    }
    // The frame width counts three times along the axis (once inside end).
    if (row)
        QWidget::resize(x + hMargin_ + 2 * fw, maxCross + 2 * vMargin_ + 2 * fw);
    else
        QWidget::resize(maxCross + 2 * hMargin_ + 2 * fw, y + vMargin_ + 2 * fw);
}

void xFrame::layoutInside(const QSize& size, int fw, int total) {
    const bool row = orientation_ != 0;
    std::vector<QWidget*> kids(children_.begin(), children_.end());
    const int n = int(kids.size());
    const int avail = row ? size.width() : size.height();
    const int margin = row ? hMargin_ : vMargin_;
    const int free = avail - (total + 2 * margin + 2 * fw);
    // Without stretching, the free space is split before, between and after the children. A row
    // 200 wide with margin 10, frame width 2 and children 40 and 60 wide has 76 free, so gap is 76
    // / 3 = 25 and the children start at 37 and 102. Children too large for the space make the gap
    // negative.
    const int gap = fitWidgets_ ? 0 : free / (n + 1);
    int crossFree = 0;
    // The first child stands for all of them: the same surplus is added to each, which fills the
    // frame evenly only when the cross sizes are already equal.
    if (fitWidgets_ && n > 0)
        crossFree = row ? size.height() - (2 * vMargin_ + kids[0]->height() + 2 * fw)
                        : size.width() - (2 * hMargin_ + kids[0]->width() + 2 * fw);
    int pos = fw + gap + margin;
    for (QWidget* c : kids) {
        if (fitWidgets_) {
            if (row)
                xResize(c, c->width(), c->height() + crossFree);
            else
                xResize(c, c->width() + crossFree, c->height());
            if (auto* f = qobject_cast<xFrame*>(c)) f->fitFrame(nullptr, false);
        }
        const QString name = c->objectName();
        if (!name.isEmpty()) {
            auto it = couples_.constFind(name.toUtf8());
            if (it != couples_.constEnd() && it->partner) {
                QWidget* p = it->partner;
                // A coupled child drops the running position and takes its partner's near edge, or
                // with a flag lines up the far edges: partner at 50, 80 wide, child 30 wide gives
                // 50 + 80 - 30 = 100. Later children continue from there.
                pos = row ? p->x() : p->y();
                if (it->flag) pos += row ? p->width() - c->width() : p->height() - c->height();
            }
        }
        // The cross position is the bare margin, without the frame width.
        if (row)
            c->move(pos, vMargin_);
        else
            c->move(hMargin_, pos);
        pos += row ? c->width() : c->height();
        // Only the value 1 uses the set spacing; other nonzero values pack the children with no
        // gap, as gap is 0 then.
        pos += fitWidgets_ == 1 ? spacing_ : gap;
        fitted_ = true;
    }
}

void xFrame::resize(QSize* size) {
    fitFrame(size, false);
    if (size) xResize(this, size->width(), size->height());
}

void xFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
}

void xFrame::focusInEvent(QFocusEvent* event) {
    // The focus chain is a ring through the whole window, so the walk ends on returning to this
    // frame and skips widgets outside it. With no candidate the frame keeps the event.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window())) {
            w->setFocus(event->reason());
            return;
        }
    }
    QFrame::focusInEvent(event);
}
