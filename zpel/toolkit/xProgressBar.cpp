// Resource-styled progress bar (see xProgressBar.h).
#include "xProgressBar.h"

#include "xLook.h"

// Builds a progress bar whose palette and font come from the resources under its own path; the
// second constructor delegates to the first, then sets the range.
xProgressBar::xProgressBar(const xWidgetResInfo* path, QWidget* parent, const char* name)
    : xHooked<QProgressBar>(parent), path_(path, "input", "Input") {
    if (name) setObjectName(QString::fromUtf8(name));
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
}

xProgressBar::xProgressBar(const xWidgetResInfo* path, int totalSteps, QWidget* parent,
                           const char* name)
    : xProgressBar(path, parent, name) {
    setRange(0, totalSteps);
}
