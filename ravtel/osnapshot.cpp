// Format 0 is PNM without a quality, 1 JPEG with 1..100 and 75 by default.
#include "osnapshot.h"

#include <KLocalizedString>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The list is filled from these rows in order, and thesizeSLOT reads them back by list index.
// setData finds a row by its width, so no two rows may share one.
const struct {
    int width, height;
    const char* text;
} sizeRows[] = {{160, 120, "160 x 120 (1/4 NTSC)"}, {192, 144, "192 x 144 (1/4 PAL)"},
                {320, 240, "320 x 240 (1/2 NTSC)"}, {384, 288, "384 x 288 (1/2 PAL)"},
                {400, 300, "400 x 300 (default)"},  {640, 480, "640 x 480 (NTSC)"},
                {768, 576, "768 x 576 (PAL)"}};

// Indexed by the format number kept in the settings, so the order is fixed. The 0 to 0 range of
// PNM makes setData turn any other quality into 0.
const struct {
    const char* name;
    bool hasQuality;
    int minimum, maximum, byDefault;
} formatRows[] = {{"PNM", false, 0, 0, 0}, {"JPEG", true, 1, 100, 75}};

} // namespace

osnapshotData::osnapshotData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Snap Shot"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* g = new QGridLayout(box);
    auto* sizeBox = new QGroupBox(i18n("Image Size"), box);
    auto* sv = new QVBoxLayout(sizeBox);
    sizeGroup = new QButtonGroup(this);
    sameSize = new QRadioButton(i18n("Same size as TV screen"), sizeBox);
    fixedSize = new QRadioButton(i18n("Fix size to"), sizeBox);
    // The ids carry meaning: buttonSLOT takes 1 as the fixed size.
    sizeGroup->addButton(sameSize, 0);
    sizeGroup->addButton(fixedSize, 1);
    sizes = new QComboBox(sizeBox);
    for (const auto& r : sizeRows)
        sizes->addItem(i18n(r.text));
    sv->addWidget(sameSize);
    sv->addWidget(fixedSize);
    sv->addWidget(sizes);
    g->addWidget(sizeBox, 0, 0, 1, 3);
    formats = new QComboBox(box);
    for (const auto& f : formatRows)
        formats->addItem(QString::fromLatin1(f.name));
    quality = new QSpinBox(box);
    quality->setRange(1, 100);
    // Stepping up from 100 goes on at 1, and down from 1 at 100.
    quality->setWrapping(true);
    g->addWidget(new QLabel(i18n("Format:"), box), 1, 0);
    g->addWidget(formats, 1, 1);
    g->addWidget(new QLabel(i18n("Quality:"), box), 2, 0);
    g->addWidget(quality, 2, 1);
    directory = new QLineEdit(box);
    directory->setMaxLength(1023);
    browse = new QPushButton(i18n("Browse"), box);
    g->addWidget(new QLabel(i18n("Directory to save Images in"), box), 3, 0, 1, 3);
    g->addWidget(directory, 4, 0, 1, 2);
    g->addWidget(browse, 4, 2);
    connect(sizeGroup, &QButtonGroup::idClicked, this, [this](int id) { buttonSLOT(id); });
    connect(sizes, qOverload<int>(&QComboBox::activated), this, [this](int i) { thesizeSLOT(i); });
    connect(formats, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { imageformatSLOT(i); });
    connect(quality, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int q) { newQualitySLOT(q); });
    connect(directory, &QLineEdit::textChanged, this,
            [this](const QString& t) { imagenameSLOT(t); });
    connect(browse, &QPushButton::clicked, this, [this] { browseSLOT(); });
}

osnapshot::osnapshot(QWidget* parent) : osnapshotData(parent) {
    setObjectName("ss");
}

void osnapshot::setData(const rcfile* s) {
    copy.ss_quality = s->ss_quality;
    copy.ss_fixed = s->ss_fixed;
    copy.ss_width = s->ss_width;
    copy.ss_height = s->ss_height;
    copy.ss_format = s->ss_format;
    directory->setText(s->ss_prefix);
    // Set directly as well, because textChanged stays silent when the line edit already holds this
    // text.
    dir = s->ss_prefix.left(1023);
    (copy.ss_fixed ? fixedSize : sameSize)->setChecked(true);
    int f = copy.ss_format == 1 ? 1 : 0;
    formats->setCurrentIndex(f);
    const auto& row = formatRows[f];
    if (copy.ss_quality < row.minimum || copy.ss_quality > row.maximum)
        copy.ss_quality = row.byDefault;
    // The spin box cannot hold the 0 of PNM: setValue(0) lands on 1, and if that changes its
    // value, newQualitySLOT writes the 1 into the copy. Keeping q aside lets the next lines put
    // the 0 back.
    int q = copy.ss_quality;
    quality->setValue(q);
    copy.ss_quality = q;
    quality->setEnabled(row.hasQuality);
    // Width alone finds the row: 384 gives row 3. A width missing from the table leaves the list
    // where it was, while the copy keeps the stored size.
    for (int i = 0; i < static_cast<int>(std::size(sizeRows)); ++i)
        if (sizeRows[i].width == copy.ss_width) {
            sizes->setCurrentIndex(i);
            break;
        }
    // Needed here because idClicked fires only for the user's clicks, so the setChecked above did
    // not run buttonSLOT.
    sizes->setEnabled(copy.ss_fixed != 0);
}

void osnapshot::buttonSLOT(int id) {
    copy.ss_fixed = id == 1 ? 1 : 0;
    sizes->setEnabled(copy.ss_fixed != 0);
}

void osnapshot::thesizeSLOT(int i) {
    if (i < 0 || i >= static_cast<int>(std::size(sizeRows))) return;
    copy.ss_width = sizeRows[i].width;
    copy.ss_height = sizeRows[i].height;
}

void osnapshot::imageformatSLOT(int i) {
    if (i < 0 || i > 1) return;
    copy.ss_format = i;
    // Each pick resets the quality, so going back to JPEG gives 75 again, whatever was set before.
    copy.ss_quality = formatRows[i].byDefault;
    // For PNM the spin box is left alone, since a clamped 0 could come back through newQualitySLOT
    // as 1.
    if (formatRows[i].hasQuality) quality->setValue(copy.ss_quality);
    quality->setEnabled(formatRows[i].hasQuality);
}

void osnapshot::browseSLOT() {
    QString chosen = QFileDialog::getExistingDirectory(this, QString(), directory->text());
    // An empty result means the user cancelled. The slash is needed because the snapshot name is
    // appended straight to the prefix: /pics/ and image give /pics/image. setText also updates
    // dir, through imagenameSLOT.
    if (!chosen.isEmpty()) directory->setText(chosen + "/");
}
