// Dialog windows: input gating, the window's close button and the dialog's
// direct child widgets.
#include "ZDialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "ZDialogWidget.h"
#include "ZGuiQt.h"

ZDialog::ZDialog(ZGuiQt* gui, int number)
    : QDialog(nullptr), ZWidget(gui, ZSLValue(ZSLNull()), static_cast<QWidget*>(this)), qtGui_(gui),
      number_(number) {
    setWindowTitle("Zarn");
}

ZDialog::~ZDialog() {
    // Everything that could still reach this object as a filter or a host
    // goes while it is whole: QDialog's destructor hides the window and
    // sends events, and the widget tree dies only after that.
    // (The list of children is taken again after each round: the embedded
    // dialogs that go are children too.)
    for (bool again = true; again;) {
        again = false;
        for (QWidget* w : findChildren<QWidget*>()) {
            auto* host = dynamic_cast<ZDialogWidget*>(w);
            if (host && !host->embedded().empty()) {
                host->deleteEmbeddedDialogs();
                again = true;
                break;
            }
        }
    }
    hide();
    removeEventFilter(this);
    for (QObject* o : findChildren<QObject*>())
        o->removeEventFilter(this);
    if (embeddedIn_) embeddedIn_->removeDialog(this);
    if (qtGui_->currentDialog() == this) qtGui_->forgetCurrentDialog();
}

void ZDialog::fitToScreen() {
    // An empty dialog hints no size at all; it keeps the 10 by 10 it got.
    QSize wanted = sizeHint().expandedTo(minimumSize());
    QScreen* where = screen();
    QSize room = where ? where->availableGeometry().size() : wanted;
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) {
        setMinimumSize(wanted);
        return;
    }
    scrollContent();
    QSize first = wanted.boundedTo(room);
    setMinimumSize(first);
    resize(first);
}

void ZDialog::keepOnScreen() {
    QScreen* where = screen();
    if (!where) return;
    QRect room = where->availableGeometry();
    QRect outer = frameGeometry();
    if (room.contains(outer)) return;
    QSize frame = outer.size() - size();
    QSize inner = size().boundedTo(room.size() - frame);
    if (inner != size()) {
        scrollContent();
        setMinimumSize(minimumSize().boundedTo(inner));
        resize(inner);
    }
    QSize whole = inner + frame;
    int x =
        std::clamp(outer.x(), room.left(), std::max(room.left(), room.right() + 1 - whole.width()));
    int y =
        std::clamp(outer.y(), room.top(), std::max(room.top(), room.bottom() + 1 - whole.height()));
    move(x, y);
}

void ZDialog::scrollContent() {
    if (scrollArea_) return;
    auto* grid = qobject_cast<QGridLayout*>(layout());
    QLayoutItem* item = grid && grid->count() > 0 ? grid->itemAt(0) : nullptr;
    QWidget* content = item ? item->widget() : nullptr;
    if (!content) return;
    Qt::Alignment alignment = item->alignment();
    grid->removeWidget(content);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setAlignment(alignment);
    scrollArea_->setWidget(content);
    grid->addWidget(scrollArea_, 0, 0);
    // The scroll bars take user input too: the filter gates it as the rest.
    for (QWidget* part : {static_cast<QWidget*>(scrollArea_), scrollArea_->viewport(),
                          static_cast<QWidget*>(scrollArea_->horizontalScrollBar()),
                          static_cast<QWidget*>(scrollArea_->verticalScrollBar())})
        part->installEventFilter(this);
}

namespace {
// What a user does to a window; everything else (painting, geometry,
// showing, closing, children) still reaches a dialog that takes no input.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
        return true;
    default:
        return false;
    }
}
} // namespace

bool ZDialog::eventFilter(QObject* watched, QEvent* event) {
    if (hostDialog_) return hostDialog_->eventFilter(watched, event);
    if (inputEnabled_) return false;
    return isUserInput(event->type());
}

void ZDialog::setInputEnabled(bool enabled) {
    inputEnabled_ = enabled;
    if (enabled && !qtGui_->hasWindowManager()) activateWindow();
}

void ZDialog::setFixedDialogSize(QSize size) {
    fixedSize_ = size;
    hasFixedSize_ = true;
    setMinimumSize(size);
    setMaximumSize(size);
}

void ZDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    qtGui_->returnUserInput(ZGui::createIdTerm(ZSLPath(".closewindow")));
}

void ZDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would hide the window on Escape behind the script's back; the
    // default and cancel keys belong to the buttons, and Return finds a
    // default button in an older dialog too.
    if (event->key() == Qt::Key_Escape) {
        if (cancelButton) cancelButton->animateClick();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return) {
        if (QPushButton* button = qtGui_->findDefaultButton()) button->animateClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::vector<ZWidget*> ZDialog::children() {
    std::vector<ZWidget*> found;
    auto collect = [&found](const QObjectList& objects) {
        for (QObject* o : objects)
            if (ZWidget* w = dynamic_cast<ZWidget*>(o)) found.push_back(w);
    };
    collect(QObject::children());
    // The frame box sits between the dialog and its top widget; looking
    // through it keeps a framed dialog's values reachable.
    if (frameBox_) collect(frameBox_->children());
    // So does the scroll area of a dialog larger than the screen.
    if (scrollArea_ && scrollArea_->widget()) collect(QObjectList{scrollArea_->widget()});
    return found;
}
