// Push button with an id (see xPshBtn.h).
#include "xPshBtn.h"

#include "compat/xText.h"
#include "xLook.h"
#include "xResources.h"

static const char* builtInLines[] = {"*PushBtn.Font.Weight: bold", nullptr};

xPshBtn::xPshBtn(const xWidgetResInfo* path, QWidget* parent, const char* name, const char* text,
                 int id)
    : xHooked<QPushButton>(parent), path_(path, "pushbtn", "PushBtn"), id_(id) {
    if (name) setObjectName(QString::fromUtf8(name));
    if (xResources* db = xResources::instance()) db->setWdgetInit(builtInLines);
    setDefPalette(this, &path_);
    setDefFont(this, &path_);
    // Return does only what a window wires itself: no button is a default.
    setAutoDefault(false);
    setDefault(false);
    if (text) setText(xToDisplay(text));
    adjustSize();
    connect(this, &QPushButton::clicked, this, &xPshBtn::buttonClicked);
}

xPshBtn::~xPshBtn() {
    disconnect(this, nullptr, this, nullptr);
}

void xPshBtn::buttonClicked() {
    emit clicked(id_);
}
