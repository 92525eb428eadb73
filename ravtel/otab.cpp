// Built once with the main window; every opening starts from the settings
// of that moment.
#include "otab.h"

#include "ofullscreen.h"
#include "ogeneral.h"
#include "omixdev.h"
#include "osnapshot.h"

#include <KLocalizedString>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

otab::otab(const QStringList* modes, mixer* tvMixer, bool cardHasVolume) : QDialog(nullptr) {
    setObjectName("otab");
    setWindowTitle(i18n("General Options"));
    setModal(true);
    auto* tabs = new QTabWidget(this);
    gen = new ogeneral(tabs);
    ss = new osnapshot(tabs);
    fs = new ofullscreen(tabs, modes);
    mixdev = new omixdev(tabs, tvMixer, cardHasVolume);
    tabs->addTab(gen, i18n("&General"));
    tabs->addTab(ss, i18n("S&nap Shot"));
    tabs->addTab(fs, i18n("&Screen"));
    tabs->addTab(mixdev, i18n("&Mixer"));
    auto* ok = new QPushButton(i18n("OK"), this);
    auto* cancel = new QPushButton(i18n("Cancel"), this);
    auto* defaults = new QPushButton(i18n("Defaults"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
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
    connect(defaults, &QPushButton::clicked, this, &otab::defaultButtonPressed);
    setFixedSize(sizeHint().expandedTo(QSize(415, 370)));
}
