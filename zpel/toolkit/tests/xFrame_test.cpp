// Frame layout: natural and given sizes in rows and columns, borders, gap
// and fit modes, coupling, the fitted flag and re-entry.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "toolkit_env.h"
#include "xFrame.h"

namespace {

// child and partner are positions in LayoutCase::kids, which layout() turns into widgets. Flag 0
// puts the child's start at its partner's start, and flag 1 puts its end at the partner's end.
struct Couple {
    int child, partner, flag;
};

// One row of the table: the settings of a frame, its children and the expected geometry. A row
// value of 1 lays out along x, 0 along y. v is the margin above and below, h the one left and
// right: an empty row with v 4 and h 7 is 14 wide and 8 high.
struct LayoutCase {
    const char* what;
    int row, fw, v, h, s, fit;
    bool eq;
    QSize size; // invalid: natural size
    std::vector<QSize> kids;
    std::vector<Couple> couples;
    std::string want; // "X,Y WxH" per child, then "frame WxH"
};

std::string layout(const LayoutCase& c) {
    testApp();
    xFrame frame(&xWidgetResInfo::root());
    frame.setOrientation(c.row);
    frame.setMargins(c.v, c.h);
    frame.setWidgetSpacing(c.s);
    frame.setFitWidgets(c.fit);
    frame.setEqualize(c.eq);
    if (c.fw) {
        frame.setFrameShape(QFrame::Box);
        frame.setLineWidth(c.fw);
    }
    // A size that no case works out for itself: finding 333x222 in the result proves that a layout
    // into a given size left the frame alone, while a natural layout replaces it.
    frame.resize(333, 222);
    std::vector<QWidget*> kids;
    for (size_t i = 0; i < c.kids.size(); ++i) {
        auto* w = new QWidget(&frame);
        // coupleWidgets refuses an unnamed child, so each one gets a name from its position, c0,
        // c1 and so on.
        w->setObjectName(QString("c%1").arg(i));
        // The size a child has before the layout counts as its natural one.
        w->resize(c.kids[i]);
        frame.addWidget(w);
        kids.push_back(w);
    }
    for (const Couple& cp : c.couples)
        frame.coupleWidgets(kids[size_t(cp.child)], kids[size_t(cp.partner)], cp.flag);
    // fitFrame takes a pointer to a size that is not const, hence the copy. An invalid size
    // becomes nullptr, which asks for the natural layout.
    QSize size = c.size;
    frame.fitFrame(size.isValid() ? &size : nullptr, false);
    std::string out;
    // Children are written in the order they were added, so a changed position, size or frame
    // shows up in one string comparison.
    for (QWidget* w : kids)
        out += std::to_string(w->x()) + "," + std::to_string(w->y()) + " " +
               std::to_string(w->width()) + "x" + std::to_string(w->height()) + " ";
    return out + "frame " + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
}

// A default QSize is -1 by -1 and so invalid, which layout() tests for.
const QSize natural;

} // namespace

// In gap mode the space left after margins and children is divided by the number of children plus
// one. For two 20-high children in 200: (200 - 20 - 40) / 3 = 46, so they start at 10 + 46 = 56
// and 56 + 20 + 46 = 122. Integer division drops the remainder, as in (101 - 20 - 40) / 3 = 13,
// and cuts towards zero when the room is short: (40 - 20 - 40) / 3 = -6 puts the first child at 4.
TEST(FrameLayout, Table) {
    // Coupled children still count in the gap. With widths 100, 60, 40 and 30 in 400 it is (400 -
    // 20 - 230) / 5 = 30: the first starts at 40, the second at 170, the third goes back to its
    // partner's 40, and the fourth follows that one at 40 + 40 + 30 = 110. Coupled by the ends,
    // the partner spans 55 to 155, so the 40-wide child starts at 115.
    const LayoutCase cases[] = {
        {"column, natural",
         0,
         0,
         10,
         10,
         10,
         0,
         true,
         natural,
         {{100, 20}, {60, 30}},
         {},
         "10,10 100x20 10,40 100x30 frame 120x80"},
        {"row, natural: equal heights first",
         1,
         0,
         10,
         10,
         10,
         0,
         true,
         natural,
         {{100, 20}, {60, 30}},
         {},
         "10,10 100x30 120,10 60x30 frame 190x50"},
        {"row without equalize keeps heights",
         1,
         0,
         10,
         10,
         10,
         0,
         false,
         natural,
         {{100, 20}, {60, 30}},
         {},
         "10,10 100x20 120,10 60x30 frame 190x50"},
        {"border 2 counts thrice along, twice across",
         0,
         2,
         10,
         10,
         10,
         0,
         true,
         natural,
         {{100, 20}, {60, 30}},
         {},
         "12,12 100x20 12,42 100x30 frame 124x86"},
        {"empty column", 0, 0, 10, 10, 10, 0, true, natural, {}, {}, "frame 20x20"},
        {"empty column with border", 0, 2, 10, 10, 10, 0, true, natural, {}, {}, "frame 24x26"},
        {"empty row with other margins", 1, 0, 4, 7, 10, 0, true, natural, {}, {}, "frame 14x8"},
        {"gap mode splits the free space in n+1; the frame keeps its size",
         0,
         0,
         10,
         10,
         10,
         0,
         true,
         QSize(100, 200),
         {{100, 20}, {100, 20}},
         {},
         "10,56 100x20 10,122 100x20 frame 333x222"},
        {"gap mode, row, remainder lost",
         1,
         0,
         10,
         10,
         10,
         0,
         true,
         QSize(101, 50),
         {{20, 30}, {20, 30}},
         {},
         "23,10 20x30 56,10 20x30 frame 333x222"},
        {"negative gap when the children do not fit",
         0,
         0,
         10,
         10,
         10,
         0,
         true,
         QSize(50, 40),
         {{30, 20}, {30, 20}},
         {},
         "10,4 30x20 10,18 30x20 frame 333x222"},
        {"fit mode 1: spacing and the first child's shortfall",
         0,
         0,
         10,
         10,
         10,
         1,
         true,
         QSize(150, 200),
         {{100, 20}, {60, 30}},
         {},
         "10,10 130x20 10,40 130x30 frame 333x222"},
        {"fit mode 2 steps by the zero gap",
         0,
         0,
         10,
         10,
         10,
         2,
         true,
         QSize(150, 200),
         {{100, 20}, {60, 30}},
         {},
         "10,10 130x20 10,30 130x30 frame 333x222"},
        {"border: cross position is the bare margin",
         1,
         3,
         5,
         5,
         0,
         0,
         true,
         QSize(200, 60),
         {{50, 20}},
         {},
         "75,5 50x20 frame 333x222"},
        {"coupled at the start, the next continues behind",
         1,
         0,
         10,
         10,
         10,
         0,
         true,
         QSize(400, 40),
         {{100, 20}, {60, 20}, {40, 20}, {30, 20}},
         {{2, 0, 0}},
         "40,10 100x20 170,10 60x20 40,10 40x20 110,10 30x20 frame 333x222"},
        {"coupled by the ends",
         1,
         0,
         10,
         10,
         10,
         0,
         true,
         QSize(400, 40),
         {{100, 20}, {60, 20}, {40, 20}},
         {{2, 0, 1}},
         "55,10 100x20 200,10 60x20 115,10 40x20 frame 333x222"},
        {"coupled in a column",
         0,
         0,
         10,
         10,
         10,
         0,
         true,
         QSize(50, 130),
         {{30, 20}, {30, 40}},
         {{1, 0, 0}},
         "10,26 30x20 10,26 30x40 frame 333x222"},
    };
    // layout() builds a fresh frame each time, so the cases do not depend on their order.
    for (const LayoutCase& c : cases)
        EXPECT_EQ(layout(c), c.want) << c.what;
}

TEST(FrameLayout, FittedFlagAndForce) {
    testApp();
    xFrame frame(&xWidgetResInfo::root());
    auto* a = new QWidget(&frame);
    a->resize(20, 20);
    frame.addWidget(a);
    EXPECT_FALSE(frame.isFitted());
    frame.fitFrame(nullptr, false);
    EXPECT_FALSE(frame.isFitted()) << "a natural layout leaves the flag";
    QSize s(60, 100);
    frame.fitFrame(&s, false);
    EXPECT_TRUE(frame.isFitted());
    // A lone child ends up centred whatever the margins are: (100 - 20) / 2 = 40, and (300 - 20) /
    // 2 = 140 for the forced layout below.
    EXPECT_EQ(a->y(), 40);
    QSize t(60, 300);
    frame.fitFrame(&t, false);
    EXPECT_EQ(a->y(), 40) << "a fitted frame ignores a second layout";
    frame.fitFrame(&t, true);
    EXPECT_EQ(a->y(), 140) << "a forced one lays out again";

    auto* b = new QWidget(&frame);
    b->resize(20, 20);
    frame.addWidget(b, a);
    EXPECT_FALSE(frame.isFitted()) << "addWidget clears the flag";
    EXPECT_EQ(frame.layoutChildren().at(0), b) << "inserted in front of its sibling";
    // Neither a child of the frame nor ever added to it, so it cannot be found as a place to
    // insert at.
    QWidget stranger;
    auto* c = new QWidget(&frame);
    // Named because it is coupled as the child further down; its partner a has no name, and the
    // coupling still goes through.
    c->setObjectName("c");
    frame.addWidget(c, &stranger);
    EXPECT_EQ(frame.layoutChildren().last(), c) << "an unknown sibling appends";
    // No force is needed, since the added widgets have cleared the flag.
    frame.fitFrame(&t, false);
    EXPECT_TRUE(frame.isFitted());
    frame.coupleWidgets(c, a, 0);
    EXPECT_FALSE(frame.isFitted()) << "coupleWidgets clears the flag";
}

TEST(FrameLayout, UnnamedChildIsNotCoupled) {
    testApp();
    xFrame frame(&xWidgetResInfo::root());
    // Declared after the frame, both are destroyed before it and leave its list of children, so
    // the frame does not delete them.
    QWidget a(&frame), b(&frame);
    testing::internal::CaptureStderr();
    frame.coupleWidgets(&a, &b, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "xFrame::coupleWidgets: Unnamed Widgets cannot be coupled\n");
}

TEST(FrameLayout, DeletedChildLeavesTheLayout) {
    testApp();
    xFrame frame(&xWidgetResInfo::root());
    auto* a = new QWidget(&frame);
    auto* b = new QWidget(&frame);
    a->resize(10, 10);
    b->resize(10, 10);
    frame.addWidget(a);
    frame.addWidget(b);
    // The frame has to drop its pointer when a child dies, or the next layout would touch freed
    // memory. The survivor then moves up to the first place.
    delete a;
    frame.fitFrame(nullptr, false);
    EXPECT_EQ(frame.layoutChildren().count(), 1u);
    EXPECT_EQ(b->pos(), QPoint(10, 10));
}

namespace {
// A child frame that lays out its parent from inside the parent's layout.
class Reentrant : public xFrame {
  public:
    // outer is both the parent widget and the frame to call back. calls is held by reference, so
    // the test reads the count directly.
    Reentrant(xFrame* outer, int& calls)
        : xFrame(outer->resInfo(), outer), outer_(outer), calls_(calls) {}
    void fitFrame(QSize* size, bool force) override {
        // The limit of 50 only ends a runaway chain so that the test fails instead of overflowing
        // the stack. The call asks for a natural layout, which leaves the fitted flag clear, so
        // that flag cannot be what stops the re-entry.
        if (++calls_ < 50) outer_->fitFrame(nullptr, false);
        xFrame::fitFrame(size, force);
    }

  private:
    xFrame* outer_;
    int& calls_;
};
} // namespace

TEST(FrameLayout, ReentryStopsAtTheThirdLevel) {
    testApp();
    xFrame outer(&xWidgetResInfo::root());
    int calls = 0;
    auto* inner = new Reentrant(&outer, calls);
    outer.addWidget(inner);
    outer.fitFrame(nullptr, false);
    // Without the guard the chain would run to the limit of 50.  The outer
    // frame fits the child twice per layout (its own layouts first, then
    // after equalizing); a layout entered from the second level returns at
    // once, so the top layout's two fits start one second-level layout each:
    // 2 + 2 * 2 calls.
    EXPECT_EQ(calls, 6);
}
