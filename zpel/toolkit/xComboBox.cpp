// The combo box (see xComboBox.h).
#include "xComboBox.h"

#include "xLook.h"

// Applies the resource palette and font; the second constructor delegates here first, then sets
// whether the user can type into the box.
xComboBox::xComboBox(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xHooked<QComboBox>(parent), path_(path, "combobox", "ComboBox") {
    if (name) setObjectName(QString::fromUtf8(name));
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
}

xComboBox::xComboBox(const xWidgetResInfo* path, bool readWrite, QWidget* parent, const char* name)
    : xComboBox(path, parent, name) {
    setEditable(readWrite);
}
