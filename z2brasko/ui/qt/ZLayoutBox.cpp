// Layout boxes of the Qt front-end.  The grid shapes, the spacings 0, 8 and
// 16 and the stretch factors are what scripts' dialogs were laid out for.
#include "ZLayoutBox.h"

#include <QGridLayout>
#include <QPainter>

#include "ZButtonGroup.h"
#include "ZGuiQt.h"

namespace {
// One cell of the grid along the box's direction. A bare Stretch or a Spacing leaves both pointers
// null yet still takes a row or column.
struct LayoutElem {
    QWidget* widget = nullptr;
    ZWidget* zwidget = nullptr;
    Qt::Alignment alignment;
    int stretch = 0;
    int spacing = 0;
};
} // namespace

ZLayoutBox::ZLayoutBox(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const ZSLTerm& term,
                       int firstChild, bool horizontal, bool framed)
    : QFrame(parent), ZWidget(gui, id, static_cast<QWidget*>(this)) {
    // Across its direction a box can stretch until a child that cannot is placed; along its
    // direction it cannot until a Stretch is placed. The placing loop below changes these starting
    // values.
    vStretchable_ = horizontal;
    hStretchable_ = !horizontal;
    if (framed) {
        setLineWidth(1);
        setMidLineWidth(0);
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Sunken);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    setFont(gui->uiFont());

    void* group = nullptr;
    // Without an id the box passes on the group that is current around it, so radio buttons inside
    // it join the enclosing group.
    if (!id.isNull()) {
        group_ = static_cast<ZButtonGroup*>(gui->openButtonGroup(id));
        group = group_;
    } else {
        group = gui->currentButtonGroup();
    }

    std::vector<LayoutElem> elems;
    Qt::Alignment along = horizontal ? Qt::AlignHCenter : Qt::AlignVCenter;
    for (int p = firstChild; p < term->size(); ++p) {
        // Set again for each child, because building a nested box with an id opens another group.
        gui->setCurrentButtonGroup(group);
        const ZSLValue& arg = term->at(p);
        if (arg.isNull() || !arg->isTerm()) continue;
        ZSLTerm child(static_cast<ZSLTermRep*>(arg.rep()));
        if (child->symbol().isNull()) continue;
        LayoutElem e;
        e.alignment = along;
        const std::string& name = child->name();
        ZWidget* built = nullptr;
        if (name == "Stretch") {
            e.stretch = 1;
            ZSLTerm inner = ZGui::getTermArg(child, 0);
            if (!inner.isNull()) built = gui->createWidget(this, inner);
        } else if (name == "Spacing") {
            e.spacing = 8;
        } else {
            built = gui->createWidget(this, child);
            // A child that yields no widget takes no cell, whereas a Stretch keeps its cell even
            // when nothing was built inside it.
            if (!built) continue;
        }
        if (built && built->widgetRep()) {
            e.zwidget = built;
            e.widget = static_cast<QWidget*>(built->widgetRep());
        }
        elems.push_back(e);
    }

    int n = static_cast<int>(elems.size());
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(-1);
    // A frame shifts the elements by one to leave row 0 and column 0 as border. With three
    // children, a vertical frame uses rows 1 to 3 of column 1, and row 4 becomes the lower border.
    int s = framed ? 1 : 0;
    int f = s;
    if (!framed && !horizontal) {
        grid->setColumnMinimumWidth(0, 0);
        grid->setColumnStretch(0, 1);
    } else if (!framed) {
        grid->setRowMinimumHeight(0, 0);
        grid->setRowStretch(0, 1);
    } else if (!horizontal) {
        grid->setRowMinimumHeight(0, 16);
        grid->setColumnMinimumWidth(0, 8);
        grid->setColumnMinimumWidth(1, 0);
        grid->setColumnMinimumWidth(2, 8);
        grid->setColumnStretch(1, 1);
    } else {
        grid->setColumnMinimumWidth(0, 8);
        grid->setRowMinimumHeight(0, 16);
        grid->setRowMinimumHeight(1, 0);
        grid->setRowMinimumHeight(2, 8);
        grid->setRowStretch(1, 1);
    }
    for (int i = 0; i < n; ++i) {
        const LayoutElem& e = elems[i];
        int c = s + i;
        if (!horizontal) {
            if (e.widget) {
                // An empty alignment lets the widget fill its cell. Only a widget inside a Stretch
                // that cannot itself grow in that direction is centred in the extra space.
                bool fill = e.zwidget->vStretchable() || e.stretch == 0;
                grid->addWidget(e.widget, c, f, fill ? Qt::Alignment() : e.alignment);
                if (!e.zwidget->hStretchable()) hStretchable_ = false;
            }
            // This is 8 for a Spacing and 0 otherwise, where the widget's own minimum decides.
            grid->setRowMinimumHeight(c, e.spacing);
            if (e.stretch) {
                grid->setRowStretch(c, e.stretch);
                vStretchable_ = true;
            }
        } else {
            if (e.widget) {
                bool fill = e.zwidget->hStretchable() || e.stretch == 0;
                grid->addWidget(e.widget, f, c, fill ? Qt::Alignment() : e.alignment);
                if (!e.zwidget->vStretchable()) vStretchable_ = false;
            }
            grid->setColumnMinimumWidth(c, e.spacing);
            if (e.stretch) {
                grid->setColumnStretch(c, e.stretch);
                hStretchable_ = true;
            }
        }
    }
    // The border after the last element depends on the number of children, so it can only be set
    // here; the fixed borders were set before the loop.
    if (framed) {
        if (horizontal)
            grid->setColumnMinimumWidth(s + n, 8);
        else
            grid->setRowMinimumHeight(s + n, 8);
    }
    grid->activate();
}

void ZLayoutBox::setTitle(const QString& title) {
    title_ = title;
    update();
}

void ZLayoutBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (title_.isEmpty()) return;
    // The title sits in the 16 pixels the grid keeps above the elements.
    QPainter painter(this);
    QFontMetrics metrics(font());
    QRect band(8, 0, width() - 16, 16);
    // Painted after the frame, so that the background covers the frame line behind the title. A
    // title 50 pixels wide is drawn from 8 to 58 and cleared from 6 to 60, two pixels more on
    // either side.
    painter.fillRect(QRect(6, 0, metrics.horizontalAdvance(title_) + 4, 16), palette().window());
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, title_);
}

// Direct children only; the cast drops the grid layout, which is a QObject child too.
std::vector<ZWidget*> ZLayoutBox::children() {
    std::vector<ZWidget*> found;
    for (QObject* o : QObject::children())
        if (ZWidget* w = dynamic_cast<ZWidget*>(o)) found.push_back(w);
    return found;
}

// Only a box with an id has a value. One that merely passes on an enclosing group answers void
// here and ignores setValue.
ZSLValue ZLayoutBox::getValue() {
    if (!group_) return ZSLValue(ZSLVoid());
    return group_->getValue();
}

void ZLayoutBox::setValue(const ZSLValue& value) {
    if (group_) group_->setValue(value);
}
