// The resolution list is the display's mode lines; without the video-mode
// extension there is nothing to choose.
#include "ofullscreen.h"

#include <KLocalizedString>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the screen options page and keeps its values apart from the program's settings. The base
// constructor lays out the widgets and sends their signals to virtual slots, which ofullscreen
// overrides to store each change in `copy`. setData works the other way, loading `copy` from the
// settings and showing it.
ofullscreenData::ofullscreenData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Screen Options"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* v = new QVBoxLayout(box);
    auto* ratioBox = new QGroupBox(i18n("Aspect ratio"), box);
    auto* rh = new QHBoxLayout(ratioBox);
    ratio = new QButtonGroup(this);
    fourThree = new QRadioButton(i18n("4:3"), ratioBox);
    sixteenNine = new QRadioButton(i18n("16:9"), ratioBox);
    // These ids are not the stored values: buttonSLOT turns id 0 into ratio 2 and id 1 into ratio
    // 1.
    ratio->addButton(fourThree, 0);
    ratio->addButton(sixteenNine, 1);
    rh->addWidget(fourThree);
    rh->addWidget(sixteenNine);
    v->addWidget(ratioBox);
    alwaysFix = new QCheckBox(i18n("Always fix aspect ratio"), box);
    v->addWidget(alwaysFix);
    whatToFix = new QComboBox(box);
    // The order matters, since the item's index is what gets stored in fixar: 0 for both
    // directions, 1 for horizontal, 2 for vertical.
    for (const char* t : {"horizontal+vertical", "horizontal", "vertical"})
        whatToFix->addItem(i18n(t));
    auto* fixRow = new QHBoxLayout;
    fixRow->addWidget(new QLabel(i18n("Fix aspect ratio:"), box));
    fixRow->addWidget(whatToFix);
    v->addLayout(fixRow);
    auto* full = new QGroupBox(i18n("Full screen mode"), box);
    auto* fh = new QHBoxLayout(full);
    resolutions = new QComboBox(full);
    fh->addWidget(new QLabel(i18n("Switch to this Resolution:"), full));
    fh->addWidget(resolutions);
    v->addWidget(full);
    osd = new QCheckBox(i18n("Enable OnScreenDisplay"), box);
    v->addWidget(osd);
    // The lambdas make a virtual call when the signal arrives, so the derived overrides run even
    // though only the base is being constructed here.
    connect(ratio, &QButtonGroup::idClicked, this, [this](int id) { buttonSLOT(id); });
    connect(alwaysFix, &QCheckBox::toggled, this, [this](bool b) { alwaysfixSLOT(b); });
    connect(whatToFix, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { whattofixSLOT(i); });
    connect(resolutions, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { resSLOT(i); });
    connect(osd, &QCheckBox::toggled, this, [this](bool b) { osdispSLOT(b); });
}

ofullscreen::ofullscreen(QWidget* parent, const QStringList* m)
    : ofullscreenData(parent), modes(m) {
    setObjectName("fs");
    if (modes && !modes->isEmpty()) {
        resolutions->addItems(*modes);
    } else {
        resolutions->addItem(i18n("<empty>"));
        // The disabled state also tells setData that the list holds no real modes.
        resolutions->setEnabled(false);
    }
}

// Takes over this page's fields only; fs_switch_res is set to 1 whatever the settings hold.
void ofullscreen::setData(const rcfile* s) {
    copy.aspect_ratio = s->aspect_ratio;
    copy.autoar = s->autoar;
    copy.fixar = s->fixar;
    copy.fs_res = s->fs_res;
    copy.fs_infooverlay = s->fs_infooverlay;
    copy.fs_switch_res = 1;
    // Unlike idClicked and activated, toggled also fires on changes made by code. Unblocked,
    // ticking the osd box would store 2 over an fs_infooverlay of 1.
    for (QWidget* w : std::initializer_list<QWidget*>{alwaysFix, osd})
        w->blockSignals(true);
    fourThree->setChecked(copy.aspect_ratio == 2);
    sixteenNine->setChecked(copy.aspect_ratio == 1);
    alwaysFix->setChecked(copy.autoar);
    whatToFix->setCurrentIndex(copy.fixar);
    // With only the placeholder listed, the stored index stays in `copy` unshown and unchanged.
    if (resolutions->isEnabled()) resolutions->setCurrentIndex(copy.fs_res);
    osd->setChecked(copy.fs_infooverlay != 0);
    for (QWidget* w : std::initializer_list<QWidget*>{alwaysFix, osd})
        w->blockSignals(false);
}
