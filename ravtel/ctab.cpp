// Built once with the main window and only shown and hidden afterwards.
#include "ctab.h"

#include "cfreq.h"
#include "coptions.h"
#include "cselector.h"

#include <KLocalizedString>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ctab::ctab(rcfile* settings, v4lxif* device) : QDialog(nullptr) {
    setObjectName("ctab");
    setWindowTitle(i18n("Channel Setup"));
    setModal(true);
    tabs = new QTabWidget(this);
    sel = new cselector(tabs, "selector", settings, device);
    opts = new coptions(tabs);
    freq = new cfreq(tabs);
    tabs->addTab(sel, i18n("&Program"));
    tabs->addTab(opts, i18n("&Options"));
    tabs->addTab(freq, i18n("&Frequency"));
    auto* cancel = new QPushButton(i18n("Cancel"), this);
    auto* ok = new QPushButton(i18n("OK"), this);
    auto* defaults = new QPushButton(i18n("Defaults"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* all = new QVBoxLayout(this);
    all->addWidget(tabs);
    all->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        emit applyButtonPressed();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        emit cancelButtonPressed();
        reject();
    });
    connect(defaults, &QPushButton::clicked, this, &ctab::defaultButtonPressed);
    setFixedSize(sizeHint().expandedTo(QSize(410, 290)));
}
