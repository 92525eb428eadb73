// Embedding dialogs in a dialog: pages of a stacked widget, raised by the
// commands ShowDialog and CloseDialog.
#include "ZDialogWidget.h"

#include <QChildEvent>
#include <QStackedWidget>
#include <algorithm>

#include "Z2Log.h"
#include "ZDialog.h"
#include "ZGuiQt.h"

// Shows other dialogs as pages of a stack, with a blank page as number 1 that appears whenever no
// dialog is raised. A command arrives in controlWidget(), which resolves the dialog id through the
// ZGuiQt; showDialog() then adds the dialog's widget as a page the first time and merely raises it
// later. removeDialog() takes such a page out again and falls back to the blank one. embedded_,
// pages_ and the stack describe the same pages, so a change to one of them needs the matching
// change in the others.
ZDialogWidget::ZDialogWidget(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, ZDialog* owner)
    : QWidget(parent), ZWidget(gui, id, static_cast<QWidget*>(this)), qtGui_(gui), owner_(owner) {
    hStretchable_ = true;
    vStretchable_ = true;
    setFont(gui->uiFont());
    stack_ = new QStackedWidget(this);
    stack_->setObjectName("widget stack");
    stack_->installEventFilter(this);
    auto* blank = new QWidget;
    blank->setAutoFillBackground(true);
    stack_->addWidget(blank);
    pages_[1] = blank;
    stack_->show();
}

// The embedded dialogs go here, while stack_ and the lists still exist; members and child widgets
// are destroyed after this body.
ZDialogWidget::~ZDialogWidget() {
    deleteEmbeddedDialogs();
}

void ZDialogWidget::deleteEmbeddedDialogs() {
    // Each deletion takes the dialog out of embedded_ (~ZDialog).
    while (!embedded_.empty())
        qtGui_->deleteDialog(embedded_.front());
}

// A resize while hidden is just noted in pendingFit_, and the next show event does the work.
// pendingFit_ starts as true, so the first show always fits the stack; a show with nothing noted
// returns at once.
void ZDialogWidget::fitStack(bool fromShow) {
    if (fromShow && !pendingFit_) return;
    if (isVisible()) {
        stack_->setGeometry(0, 0, width(), height());
        pendingFit_ = false;
    } else {
        pendingFit_ = true;
    }
}

void ZDialogWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitStack(false);
}

void ZDialogWidget::showEvent(QShowEvent*) {
    fitStack(true);
}

QSize ZDialogWidget::sizeHint() const {
    return stack_->sizeHint();
}

QSize ZDialogWidget::minimumSizeHint() const {
    return stack_->minimumSizeHint();
}

void ZDialogWidget::showDialog(ZDialog* dialog) {
    if (!dialog || !dialog->widgetRep()) return;
    auto* w = static_cast<QWidget*>(dialog->widgetRep());
    // A dialog cannot become a page of a widget inside itself.
    if (w == owner_ || w->isAncestorOf(this)) {
        logMessage(2, "qt", 2, "Dialog %d cannot be shown inside itself", dialog->number());
        return;
    }
    // Without a fixed size, the size hint becomes the minimum, so the layout cannot squeeze the
    // page below it.
    if (dialog->hasFixedSize())
        w->setFixedSize(dialog->fixedSize());
    else
        w->setMinimumSize(w->sizeHint());
    dialog->setHost(owner_, this);
    shown_ = dialog;
    // A dialog shown again keeps its page and number. New pages get 2, 3 and so on; a number is
    // not given out again after its page is removed.
    if (std::find(embedded_.begin(), embedded_.end(), dialog) == embedded_.end()) {
        embedded_.push_back(dialog);
        stack_->addWidget(w);
        pages_[nextPage_++] = w;
    }
    stack_->setCurrentWidget(w);
}

void ZDialogWidget::removeDialog(ZDialog* dialog) {
    if (!dialog || !dialog->widgetRep()) return;
    auto* w = static_cast<QWidget*>(dialog->widgetRep());
    auto it = std::find(embedded_.begin(), embedded_.end(), dialog);
    if (it != embedded_.end()) embedded_.erase(it);
    shown_ = nullptr;
    // Raising the blank page first matters: on removal of the current page, QStackedWidget would
    // pick a neighbour itself.
    if (stack_->currentWidget() == w) stack_->setCurrentWidget(pages_[1]);
    // removeWidget() does not delete the widget, and the stack stays its parent.
    stack_->removeWidget(w);
    for (auto p = pages_.begin(); p != pages_.end(); ++p) {
        if (p->second == w) {
            pages_.erase(p);
            break;
        }
    }
    dialog->setHost(nullptr, nullptr);
}

bool ZDialogWidget::eventFilter(QObject* watched, QEvent* event) {
    // A page deleted elsewhere: the dialogs themselves leave in their
    // destructor, so only a stale pointer can be left here.  The event goes
    // on to the stack, whose layout must forget the page too.
    if (watched == stack_ && event->type() == QEvent::ChildRemoved) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        for (auto it = embedded_.begin(); it != embedded_.end() && child->isWidgetType(); ++it) {
            // The child may already be half destroyed when this event comes, so its address is
            // compared and nothing of the dialog is called on it.
            if (static_cast<QObject*>(static_cast<QWidget*>((*it)->widgetRep())) == child) {
                embedded_.erase(it);
                shown_ = nullptr;
                break;
            }
        }
    }
    return false;
}

// Handles a term with exactly one argument that is itself a term, the dialog id. Other commands go
// to ZWidget. An id that matches no open dialog is ignored and still answers void.
ZSLValue ZDialogWidget::controlWidget(const ZSLValue& command) {
    if (command.isNull() || !command->isTerm()) return ZSLVoid();
    auto* t = static_cast<ZSLTermRep*>(command.rep());
    if (t->size() == 1 && t->at(0)->isTerm()) {
        ZSLTerm id(static_cast<ZSLTermRep*>(t->at(0).rep()));
        if (t->name() == "ShowDialog") {
            if (ZDialog* dialog = qtGui_->findDialog(id)) showDialog(dialog);
            return ZSLVoid();
        }
        if (t->name() == "CloseDialog") {
            qtGui_->CloseDialog(id);
            return ZSLVoid();
        }
    }
    return ZWidget::controlWidget(command);
}
