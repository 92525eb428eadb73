// The geometry part of every curses widget: required sizes bottom-up, the
// spare space shared out top-down, then the final rectangles.
#pragma once

#include <ostream>

#include "NCRect.h"

class NCLayout {
  public:
    NCLayout(const NCSize& minimum, const NCSize& maximum);
    virtual ~NCLayout() = default;

    virtual bool InitLayout() { return true; }
    virtual NCLayout* ParentLayout() = 0;
    virtual NCLayout* NextChildLayout(NCLayout* previous) = 0;

    void Activate();

    // The full screen (LINES by COLS, read on first use) and the unit.
    static const NCRect& screenRect();
    static const NCRect& unitRect();
    // The most columns a widget may ask for: the screen inside a dialog's
    // frame.  Longer labels are cut to it, so that one long text does not
    // make the whole dialog too large to show.
    static int labelRoom();

    bool horizontal() const { return horizontal_; }
    bool framed() const { return framed_; }
    bool stretchable() const { return stretchable_; }
    bool spacer() const { return spacer_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    void setFramed(bool on) { framed_ = on; }
    void setStretchable(bool on) { stretchable_ = on; }
    void setSpacer(bool on) { spacer_ = on; }
    NCSize& minSize() { return minSize_; }
    NCSize& maxSize() { return maxSize_; }
    void setMaxSize(const NCSize& size) { maxSize_ = size; }
    NCRect& rect() { return rect_; }
    const NCRect& rect() const { return rect_; }
    NCRect& inner() { return inner_; }

  protected:
    // The widget's own debug form in the CalcDone line.
    virtual void writeDebugForm(std::ostream& os) const;

  private:
    void CalcRequired();
    void Distribute();
    void CalcDone();

    NCSize minSize_;
    NCSize maxSize_;
    NCPos reqPos_;
    NCSize reqSize_;
    bool horizontal_ = false;
    bool framed_ = false;
    bool stretchable_ = false;
    bool spacer_ = false;
    NCRect rect_;
    NCRect inner_;
};
