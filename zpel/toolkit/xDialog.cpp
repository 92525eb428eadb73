// Dialog with a main frame and AutoFocus (see xDialog.h).
#include "xDialog.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include "compat/xXFlush.h"
#include "xApplication.h"
#include "xLook.h"
#include "xResources.h"

// Runs a dialog around one main frame: the layout calls pass straight to that frame, and the
// dialog's size follows it. The focus part is driven by a single-shot timer. Showing the dialog
// with AutoFocus on starts the timer, grabFocus retries until dialog and frame are both visible
// and then enters the dialog on the application's focus stack, and hiding it stops the timer and
// takes the entry off again. pushed_ ties the two ends together.
static bool autoFocusResource(const xWidgetResInfo* path) {
    xResources* db = xResources::instance();
    const char* v = db ? db->get(path, "autoFocus", "AutoFocus") : nullptr;
    // A missing database or resource means on. A value that is there must read "true" or "t" in
    // any letter case, so "yes" or "1" turns AutoFocus off.
    if (!v) return true;
    QByteArray up = QByteArray(v).toUpper();
    return up == "TRUE" || up == "T";
}

xDialog::xDialog(const xWidgetResInfo* path, QWidget* parent, const char* name, bool modal)
    : xHooked<QDialog>(parent), path_(path, "", "") {
    if (name) setObjectName(QString::fromUtf8(name));
    setModal(modal);
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    ownsFrame_ = true;
    autoFocus_ = autoFocusResource(&path_);
    frame_ = new xFrame(&path_, this, nullptr);
    QWidget::resize(frame_->size());
    focusTimer_.setSingleShot(true);
    connect(&focusTimer_, &QTimer::timeout, this, &xDialog::grabFocus);
}

xDialog::xDialog(const xWidgetResInfo* path, xFrame* mainFrame, QWidget* parent, const char* name)
    : xHooked<QDialog>(parent), path_(path, "", "") {
    if (name) setObjectName(QString::fromUtf8(name));
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    frame_ = mainFrame;
    ownsFrame_ = !mainFrame;
    if (!frame_) frame_ = new xFrame(&path_, this, nullptr);
    QWidget::resize(frame_->size());
    focusTimer_.setSingleShot(true);
    connect(&focusTimer_, &QTimer::timeout, this, &xDialog::grabFocus);
}

xDialog::~xDialog() {
    // Hidden here, while this class's hide still runs: a dialog destroyed
    // while shown hands the focus back like one that is hidden.
    if (isVisible()) setVisible(false);
    focusTimer_.stop();
    // Still set if AutoFocus was switched off after the grab, because setVisible then returns
    // before it pops the entry; the entry must not outlive the dialog.
    if (pushed_)
        if (xApplication* app = xApplication::instance()) app->restoreActiveWindow(this);
    if (ownsFrame_) delete frame_;
}

int xDialog::addWidget(QWidget* child, QWidget* before, int unused) {
    return frame_ ? frame_->addWidget(child, before, unused) : 0;
}
void xDialog::removeWidget(QWidget* child) {
    if (frame_) frame_->removeWidget(child);
}
void xDialog::setOrientation(int orientation) {
    if (frame_) frame_->setOrientation(orientation);
}
void xDialog::setWidgetSpacing(int spacing) {
    if (frame_) frame_->setWidgetSpacing(spacing);
}
void xDialog::setMargins(int vertical, int horizontal) {
    if (frame_) frame_->setMargins(vertical, horizontal);
}
void xDialog::getMargins(int* vertical, int* horizontal) const {
    if (frame_) frame_->getMargins(vertical, horizontal);
}
void xDialog::setFitWidgets(int fit) {
    if (frame_) frame_->setFitWidgets(fit);
}
int xDialog::widgetSpacing() const {
    return frame_ ? frame_->widgetSpacing() : 0;
}
int xDialog::fitWidgets() const {
    return frame_ ? frame_->fitWidgets() : 0;
}
void xDialog::fitFrame(QSize* size, bool force) {
    if (frame_) frame_->fitFrame(size, force);
}

void xDialog::initFrame(QSize* size) {
    if (!frame_) return;
    frame_->fitFrame(size, true);
    xResize(this, frame_->width(), frame_->height());
}

void xDialog::resizeMainFrame(QSize* size) {
    if (frame_ && size) frame_->QWidget::resize(*size);
}

void xDialog::refitFrame(int value) {
    if (frame_) frame_->refit(value);
}

void xDialog::setPalette(const QPalette& palette) {
    QDialog::setPalette(palette);
    if (frame_) xSetPalette(frame_, palette);
}

void xDialog::setVisible(bool visible) {
    if (visible) {
        if (autoFocus_ && !isVisible()) focusTimer_.start(100);
        QDialog::setVisible(true);
        return;
    }
    // Read before the base class hides the dialog, as isVisible() is false afterwards and a
    // repeated hide must not touch the focus.
    const bool wasVisible = isVisible();
    QDialog::setVisible(false);
    if (!autoFocus_ || !wasVisible) return;
    focusTimer_.stop();
    QCoreApplication::processEvents();
    xFlushX();
    if (!pushed_) return;
    // Cleared before the call, so a later hide or the destructor does not pop a second entry.
    pushed_ = false;
    if (xApplication* app = xApplication::instance()) app->restoreActiveWindow(this);
}

void xDialog::grabFocus() {
    // Too early: the single-shot timer is armed again for 50 ms, until both are visible or a hide
    // stops it.
    if (!isVisible() || !frame_ || !frame_->isVisible()) {
        focusTimer_.start(50);
        return;
    }
    QCoreApplication::processEvents();
    xFlushX();
    // The events just let through may have hidden the dialog.
    if (!isVisible()) return;
    // The entry goes on the stack once, so a further grab while it stands just activates the
    // window.
    if (pushed_) {
        activateWindow();
        return;
    }
    if (xApplication* app = xApplication::instance()) {
        app->setActiveWindow(this);
        pushed_ = true;
    }
}

void xDialog::resizeEvent(QResizeEvent* event) {
    // A resize event that arrives while the frame is being fitted skips the fit, which keeps the
    // two from calling each other without end.
    if (resizeGuard_ <= 0) {
        ++resizeGuard_;
        QSize s = event->size();
        if (frame_) frame_->fitFrame(&s, false);
        --resizeGuard_;
    }
    QDialog::resizeEvent(event);
}
