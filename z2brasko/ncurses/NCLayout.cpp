// The three layout passes.  Nothing shrinks: a tree larger than the screen
// gives a root larger than the screen, which the dialog detects.
#include "NCLayout.h"

#include <limits>

#include "NCursesCurses.h"
#include "debugStream.h"

// Works out the rectangle of each widget in a tree. Activate runs on the root: CalcRequired adds
// up sizes from the leaves, Distribute hands spare room down to stretchable children, and CalcDone
// turns the result into rect_ and inner_. The passes share reqPos_ and reqSize_, so their order
// matters. A child's position is relative to its parent.
NCLayout::NCLayout(const NCSize& minimum, const NCSize& maximum)
    : minSize_(minimum), maxSize_(maximum) {}

const NCRect& NCLayout::screenRect() {
    // Read each time: the terminal may have been resized since.
    static NCRect screen;
    screen = NCRect{NCPos(0, 0), NCSize(static_cast<uint32_t>(std::max(LINES, 1)),
                                        static_cast<uint32_t>(std::max(COLS, 1)))};
    return screen;
}

int NCLayout::labelRoom() {
    // Without a screen (curses not started) there is nothing to fit.
    if (COLS <= 0) return std::numeric_limits<int>::max();
    // The 2 is the dialog's frame: 80 columns leave 78 for a label.
    return std::max(static_cast<int>(screenRect().Sze.W()) - 2, 1);
}

const NCRect& NCLayout::unitRect() {
    static const NCRect unit{NCPos(0, 0), NCSize(1, 1)};
    return unit;
}

void NCLayout::Activate() {
    CalcRequired();
    Distribute();
    CalcDone();
}

void NCLayout::CalcRequired() {
    InitLayout();
    uint32_t b = framed_ ? 1 : 0;
    uint32_t h = 0;
    uint32_t w = 0;
    for (NCLayout* child = NextChildLayout(nullptr); child; child = NextChildLayout(child)) {
        // Comes before the position is set, because the child's own pass resets its position to 0,
        // 0.
        child->CalcRequired();
        if (horizontal_) {
            // In a framed row with widths 10 and 5 the children start at columns 1 and 11, and the
            // row needs 15 + 2 = 17. A spacer gets a position but adds no size.
            child->reqPos_ = NCPos(b, b + w);
            if (child->spacer_) continue;
            w += child->reqSize_.W();
            h = std::max(h, child->reqSize_.H());
        } else {
            child->reqPos_ = NCPos(b + h, b);
            if (child->spacer_) continue;
            h += child->reqSize_.H();
            w = std::max(w, child->reqSize_.W());
        }
    }
    if (framed_) {
        h += 2;
        w += 2;
    }
    reqPos_ = NCPos(0, 0);
    reqSize_ = NCSize(std::max(h, minSize_.H()), std::max(w, minSize_.W()));
}

namespace {
uint32_t lessFrame(uint32_t n) {
    // The sizes are unsigned, so subtracting from 2 or less must be avoided; the inside is at
    // least 1.
    return n > 2 ? n - 2 : 1;
}
} // namespace

void NCLayout::Distribute() {
    NCSize a = reqSize_;
    if (framed_) a = NCSize(lessFrame(a.H()), lessFrame(a.W()));
    uint32_t n = 0;
    uint32_t k = 0;
    uint32_t s = 0;
    for (NCLayout* child = NextChildLayout(nullptr); child; child = NextChildLayout(child)) {
        ++n;
        if (child->stretchable_) ++k;
        if (!child->spacer_) s += horizontal_ ? child->reqSize_.W() : child->reqSize_.H();
    }
    uint32_t mainAvailable = horizontal_ ? a.W() : a.H();
    uint32_t e = mainAvailable > s ? mainAvailable - s : 0;
    // Each stretchable child gets an equal whole share and the remainder stays unused: 7 spare
    // cells for two children give 3 each and leave 1.
    if (k >= 1) e /= k;
    uint32_t d = 0;
    for (NCLayout* child = NextChildLayout(nullptr); child; child = NextChildLayout(child)) {
        // d is the growth of the children already passed, so later ones move along by that much:
        // with shares of 3, first by 3, then by 6.
        if (d != 0) {
            if (horizontal_)
                child->reqPos_.setC(child->reqPos_.C() + d);
            else
                child->reqPos_.setL(child->reqPos_.L() + d);
        }
        // An only child takes the whole inside, stretchable or not.
        if (n == 1) {
            child->reqSize_ = a;
        } else if (horizontal_) {
            child->reqSize_.setH(a.H());
            if (e != 0 && child->stretchable_) {
                child->reqSize_.setW(child->reqSize_.W() + e);
                d += e;
            }
        } else {
            child->reqSize_.setW(a.W());
            if (e != 0 && child->stretchable_) {
                child->reqSize_.setH(child->reqSize_.H() + e);
                d += e;
            }
        }
        // The child's size is final by now, which its own Distribute needs to share out its room.
        child->Distribute();
        child->CalcDone();
    }
}

void NCLayout::CalcDone() {
    rect_ = NCRect{reqPos_, reqSize_};
    if (framed_)
        inner_ = NCRect{NCPos(1, 1), NCSize(lessFrame(rect_.Sze.H()), lessFrame(rect_.Sze.W()))};
    else
        inner_ = NCRect{NCPos(0, 0), rect_.Sze};
    debugStream << "CalcDone"
                << " ";
    writeDebugForm(debugStream);
    debugStream << " - " << rect_ << std::endl;
}

void NCLayout::writeDebugForm(std::ostream& os) const {
    os << "NCLayout";
}
