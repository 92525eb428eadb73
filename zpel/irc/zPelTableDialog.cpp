// The table dialogs' shared part (see zPelTableDialog.h).
#include "zPelTableDialog.h"

#include "zPelResource.h"

zPelTableDialog::zPelTableDialog(const xWidgetResInfo* path, QWidget* parent, const char* instance,
                                 const char* className, bool modal)
    : xDialog(path, parent, instance, modal), path_(path, instance, className) {}

zPelTableDialog::~zPelTableDialog() {
    for (QShortcut* s : keys_)
        delete s;
    // The window's own part is gone already: nothing its rows do on the way
    // out may reach its slots.
    for (QWidget* row : {label_, table_, buttons_})
        if (row) {
            disconnect(row, nullptr, this, nullptr);
            removeWidget(row);
        }
    delete table_;
    delete label_;
    delete buttons_;
}

void zPelTableDialog::ownRows(QWidget* label, QWidget* table, QWidget* buttons) {
    label_ = label;
    table_ = table;
    buttons_ = buttons;
}

QByteArray zPelTableDialog::resource(const char* name, const char* className,
                                     const char* fallback) const {
    return zPelResource(&path_, name, className, fallback);
}
