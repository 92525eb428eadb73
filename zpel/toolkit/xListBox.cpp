// The list box (see xListBox.h).
#include "xListBox.h"

#include "xLook.h"

// Sets the optional object name, then applies palette and font from the list box's own path.
xListBox::xListBox(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xQListBox(parent), path_(path, "listbox", "ListBox") {
    if (name) setObjectName(QString::fromUtf8(name));
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
}
