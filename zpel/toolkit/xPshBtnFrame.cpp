// Row or column of id buttons (see xPshBtnFrame.h).
#include "xPshBtnFrame.h"

#include "xLook.h"

xPshBtnFrame::xPshBtnFrame(const xWidgetResInfo* path, QWidget* parent, const char* name,
                           bool autoDelete)
    : xFrame(path, parent, name), path_(*resInfo()) {
    buttons_.setAutoDelete(autoDelete);
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
}

xPshBtnFrame::~xPshBtnFrame() {
    std::vector<xPshBtn*> old(buttons_.begin(), buttons_.end());
    for (xPshBtn* b : old) {
        removeWidget(b);
        buttons_.remove(b);
    }
}

xPshBtn* xPshBtnFrame::addButton(const char* text, int id) {
    auto* b = new xPshBtn(&path_, this, text, text, id);
    addButton(b);
    return b;
}

void xPshBtnFrame::addButton(xPshBtn* button) {
    buttons_.append(button);
    addWidget(button);
    fitFrame(nullptr, false);
    connect(button, &xPshBtn::clicked, this, &xPshBtnFrame::buttonClicked);
    // A button deleted elsewhere leaves the row as it leaves the layout.
    connect(button, &QObject::destroyed, this, [this, button] { buttons_.take(button); });
}

void xPshBtnFrame::addButton(xPshBtn* button, int id) {
    addButton(button);
    button->setId(id);
}

void xPshBtnFrame::removeButton(int id) {
    std::vector<xPshBtn*> all(buttons_.begin(), buttons_.end());
    for (xPshBtn* b : all) {
        if (b->id() != id) continue;
        disconnect(b, nullptr, this, nullptr);
        removeWidget(b);
        buttons_.take(b);
        // The click that asked for the removal may still be on its way out
        // of the button.
        if (buttons_.autoDelete()) b->deleteLater();
    }
}

void xPshBtnFrame::buttonClicked(int id) {
    emit clicked(id);
}
