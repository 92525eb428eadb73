// The id check box (see xCheckBox.h).
#include "xCheckBox.h"

#include "compat/xText.h"
#include "xLook.h"

// Gives the check box its name, look and text, then turns Qt's clicked signal into one that
// carries the id.
xCheckBox::xCheckBox(const xWidgetResInfo* path, QWidget* parent, const char* name,
                     const char* text, int id)
    : xHooked<QCheckBox>(parent), path_(path, "checkbox", "CheckBox"), id_(id) {
    if (name) setObjectName(QString::fromUtf8(name));
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    if (text) setText(xToDisplay(text));
    adjustSize();
    // Naming QCheckBox picks Qt's signal; this class's clicked(int) would call the slot that emits
    // it again.
    connect(this, &QCheckBox::clicked, this, &xCheckBox::buttonClicked);
}

xCheckBox::~xCheckBox() {
    disconnect(this, nullptr, nullptr, nullptr);
}

void xCheckBox::buttonClicked() {
    emit clicked(id_);
}
