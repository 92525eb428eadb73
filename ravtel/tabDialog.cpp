// One layout for the three dialogs, so their buttons behave alike.
#include "tabDialog.h"

#include <KLocalizedString>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds a modal dialog with an empty tab widget above a button row and turns the buttons into
// signals; pages are added through tabs().
tabDialog::tabDialog(bool okFirst) : QDialog(nullptr), tabWidget(new QTabWidget(this)) {
    setModal(true);
    auto* ok = new QPushButton(i18n("OK"), this);
    auto* cancel = new QPushButton(i18n("Cancel"), this);
    auto* defaults = new QPushButton(i18n("Defaults"), this);
    // Enter presses OK on whichever side of Cancel it stands.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(okFirst ? ok : cancel);
    buttons->addWidget(okFirst ? cancel : ok);
    auto* all = new QVBoxLayout(this);
    all->addWidget(tabWidget);
    all->addLayout(buttons);
    // The signal goes out before accept(), so directly connected slots have finished when the
    // dialog closes.
    connect(ok, &QPushButton::clicked, this, [this] {
        emit applyButtonPressed();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        emit cancelButtonPressed();
        reject();
    });
    connect(defaults, &QPushButton::clicked, this, &tabDialog::defaultButtonPressed);
}
