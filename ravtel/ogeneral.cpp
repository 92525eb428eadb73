// The controls only show their values until OK; the auto-place controls
// and the tool-tip box show stored values and cannot be changed.
#include "ogeneral.h"

#include <KLocalizedString>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Builds the general options page and fills it from the settings. The base constructor creates the
// controls and forwards their signals to slots. setData copies this page's fields into `copy` and
// then shows them with signals blocked, so loading does not count as editing. Two fields are
// stored in another form than shown: the box position counts from 1, and the tool-tip box is
// ticked when its setting is 0.
ogeneralData::ogeneralData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("General Options"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* v = new QVBoxLayout(box);
    // Appends each box to the layout as it is made, so the order of the calls is the order on the
    // page.
    auto check = [&](const char* text) {
        auto* c = new QCheckBox(i18n(text), box);
        v->addWidget(c);
        return c;
    };
    capture = check("Startup with capture enabled");
    screensaver = check("Startup with screen saver disabled");
    restore = check("Restore window size && position");
    activeChannel = check("Restore active channel");
    autosave = check("Save program file when going down");
    auto* row = new QHBoxLayout;
    autoplace = new QCheckBox(i18n("AutoPlace Program Box to"), box);
    position = new QComboBox(box);
    // The order is tied to the stored position, which is the item's index plus one.
    for (const char* p : {"upper left", "lower left", "upper right", "lower right"})
        position->addItem(i18n(p));
    row->addWidget(autoplace);
    row->addWidget(position);
    v->addLayout(row);
    tooltips = check("Disable ToolTips");
    docking = check("Allow docking of main TV windwo");
    connect(capture, &QCheckBox::toggled, this, [this](bool b) { captureSLOT(b); });
    connect(screensaver, &QCheckBox::toggled, this, [this](bool b) { ssSLOT(b); });
    connect(restore, &QCheckBox::toggled, this, [this](bool b) { autorestoreSLOT(b); });
    connect(activeChannel, &QCheckBox::toggled, this, [this](bool b) { r_activechannelSLOT(b); });
    connect(autosave, &QCheckBox::toggled, this, [this](bool b) { autosaveSLOT(b); });
    connect(autoplace, &QCheckBox::toggled, this, [this](bool b) { autoplaceSLOT(b); });
    // activated fires only on a user's choice, while toggled also reports changes made by code.
    connect(position, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { autoposSLOT(i); });
    connect(tooltips, &QCheckBox::toggled, this, [this](bool b) { c_tooltipsSLOT(b); });
    connect(docking, &QCheckBox::toggled, this, [this](bool b) { c_dockingSLOT(b); });
}

ogeneral::ogeneral(QWidget* parent) : ogeneralData(parent) {
    setObjectName("gen");
    autoplace->setEnabled(false);
    position->setEnabled(false);
    tooltips->setEnabled(false);
}

void ogeneral::setData(const rcfile* s) {
    copy.capture = s->capture;
    copy.screensaver = s->screensaver;
    copy.ol_restore = s->ol_restore;
    copy.ol_channel = s->ol_channel;
    copy.autosave = s->autosave;
    copy.autoplaceChannelBox = s->autoplaceChannelBox;
    copy.posOfChannelBox = s->posOfChannelBox;
    copy.ol_tooltips = s->ol_tooltips;
    copy.ol_allowdocking = s->ol_allowdocking;
    // The boxes show the copy; their signals would only store it again,
    // and "Restore active channel" would turn a stored 5 into 0.
    for (QWidget* w :
         std::initializer_list<QWidget*>{capture, screensaver, restore, activeChannel, autosave,
                                         autoplace, position, tooltips, docking})
        w->blockSignals(true);
    capture->setChecked(copy.capture);
    screensaver->setChecked(copy.screensaver);
    restore->setChecked(copy.ol_restore);
    // -1 stands for "do not restore"; any other value, 0 included, ticks the box.
    activeChannel->setChecked(copy.ol_channel != -1);
    autosave->setChecked(copy.autosave);
    autoplace->setChecked(copy.autoplaceChannelBox);
    // A stored 1 selects "upper left" at index 0 and 4 selects "lower right" at index 3. A stored
    // 0 becomes -1, which leaves the combo box without a selection.
    position->setCurrentIndex(copy.posOfChannelBox - 1);
    // The label says "Disable", so the tick is the reverse of the setting.
    tooltips->setChecked(copy.ol_tooltips == 0);
    docking->setChecked(copy.ol_allowdocking);
    // Has to name the same widgets as the blocking loop; one left out would stay silent and its
    // later changes would be lost.
    for (QWidget* w :
         std::initializer_list<QWidget*>{capture, screensaver, restore, activeChannel, autosave,
                                         autoplace, position, tooltips, docking})
        w->blockSignals(false);
}

// Converts the list index back to the stored form, so index 2 becomes 3. Ticking the box emits
// toggled if it was off, so autoplaceSLOT runs as well.
void ogeneral::autoposSLOT(int i) {
    copy.posOfChannelBox = i + 1;
    autoplace->setChecked(true);
}
