// The toolkit's one layout: a frame that lines its children up in one row
// or one column, with margins, spacing, equal cross sizes, stretching or
// equal gaps, and coupling of a child's position to another widget.
#pragma once

#include <QByteArray>
#include <QFrame>
#include <QHash>

#include "compat/xPtrList.h"
#include "compat/xWidgetHooks.h"
#include "xWdtSpec.h"
#include "xWidgetResInfo.h"

class xFrame : public xHooked<QFrame> {
    Q_OBJECT
  public:
    xFrame(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);
    xFrame(const xWidgetResInfo* path, int orientation, int fitWidgets, int widgetSpacing,
           QWidget* parent = nullptr, const char* name = nullptr);
    ~xFrame() override;

    // Inserts in front of `before` when it is listed, else appends; the int
    // is accepted and not used.  The frame does not reparent the child.
    int addWidget(QWidget* child, QWidget* before = nullptr, int unused = 0);
    void removeWidget(QWidget* child);
    void setAutoDelete(bool on) { children_.setAutoDelete(on); }
    void coupleWidgets(QWidget* child, QWidget* partner, int flag);

    void setOrientation(int orientation) { orientation_ = orientation; }
    int orientation() const { return orientation_; }
    void setWidgetSpacing(int spacing) { spacing_ = spacing; }
    int widgetSpacing() const { return spacing_; }
    void setMargins(int vertical, int horizontal) {
        vMargin_ = vertical;
        hMargin_ = horizontal;
    }
    void getMargins(int* vertical, int* horizontal) const {
        if (vertical) *vertical = vMargin_;
        if (horizontal) *horizontal = hMargin_;
    }
    void setFitWidgets(int fit) { fitWidgets_ = fit; }
    int fitWidgets() const { return fitWidgets_; }
    void setEqualize(bool on) { equalize_ = on; }
    bool isFitted() const { return fitted_; }
    void refit(int) {}

    // size null: natural layout, the frame takes the size its children
    // need; a size: the children are placed inside it, the frame keeps its
    // own size.  Not forced, it does nothing once fitted or when re-entered.
    virtual void fitFrame(QSize* size, bool force);
    using xHooked<QFrame>::resize;
    virtual void resize(QSize* size);

    const xWidgetResInfo* resInfo() const { return &path_; }
    const xPtrList<QWidget>& layoutChildren() const { return children_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // A frame never keeps the focus: it hands it to its first focusable
    // child (Tab itself never stops on a frame).
    void focusInEvent(QFocusEvent* event) override;

  private:
    void init(int orientation, int fitWidgets, int spacing);
    void layoutNatural(int fw, int maxCross);
    void layoutInside(const QSize& size, int fw, int total);

    xWidgetResInfo path_;
    xPtrList<QWidget> children_;
    QHash<QByteArray, xWdtSpec> couples_;
    bool fitted_ = false;
    int orientation_ = 0;
    int spacing_ = 10;
    int childCount_ = 0;
    int vMargin_ = 10;
    int hMargin_ = 10;
    int fitWidgets_ = 0;
    bool equalize_ = true;
    int depth_ = 0;
};
