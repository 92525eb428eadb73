// The lists come from the clip writers' own format tables, so the dialog
// offers exactly what can be written.
#include "vtab.h"

#include "videoClip.h"

#include <KLocalizedString>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds the two pages of the clip options dialog and keeps the user's choices in each page's own
// rcfile copy. The base classes create the widgets and connect their signals to virtual slots,
// which the derived pages override to store the new value. vcsetdataSLOT loads a page from the
// settings, and the choices are read back through the accessors in the header. These arrays
// translate between a list position and the stored number, so their order must match the entries
// added to the lists.
const int rateValues[] = {11025, 22050, 44100};
const int bitValues[] = {8, 16};
const int channelValues[] = {1, 2};

// Selects the entry at the position where the value stands in the array, so a rate of 44100
// selects entry 2. A value that is not in the array leaves the selection as it was.
template <size_t N> void showValue(QComboBox* list, const int (&values)[N], int value) {
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value) {
            list->setCurrentIndex(static_cast<int>(i));
            return;
        }
}

} // namespace

cvclipvideoData::cvclipvideoData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Video"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* f = new QFormLayout(box);
    kinds = new QComboBox(box);
    // The entry's position later serves as the clip type, so every row is added in table order and
    // none is left out.
    for (const clipType* t = clipTypes; t->type != -1; ++t)
        kinds->addItem(QString::fromLatin1(t->name));
    palettes = new QComboBox(box);
    fps = new QSpinBox(box);
    fps->setRange(1, 30);
    // Stepping up from 30 goes on at 1, and stepping down from 1 at 30.
    fps->setWrapping(true);
    fps->setSuffix(i18n(" fps"));
    directory = new QLineEdit(QStringLiteral("./"), box);
    directory->setMaxLength(1023);
    auto* browse = new QPushButton(i18n("Browse"), box);
    auto* row = new QHBoxLayout;
    row->addWidget(directory);
    row->addWidget(browse);
    f->addRow(i18n("Video Format"), kinds);
    f->addRow(i18n("Palette"), palettes);
    f->addRow(i18n("Frame Rate"), fps);
    f->addRow(i18n("Path for temporary video file"), row);
    // The lambda calls the slot virtually, so a signal sent after construction reaches the derived
    // page. QComboBox sends activated only for a choice by the user; filling or setting the lists
    // from code does not come back through these slots.
    connect(kinds, qOverload<int>(&QComboBox::activated), this, [this](int i) { vcformatSLOT(i); });
    connect(palettes, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { vcpaletteSLOT(i); });
    connect(fps, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { vcspinboxSLOT(v); });
    connect(directory, &QLineEdit::textChanged, this, [this](const QString& t) { vcnameSLOT(t); });
    connect(browse, &QPushButton::clicked, this, [this] { bbuttonSLOT(); });
}

cvclipvideo::cvclipvideo(QWidget* parent) : cvclipvideoData(parent) {}

void cvclipvideo::vcsetdataSLOT(const rcfile* s) {
    // Just the fields this page edits are taken over; the rest of the copy does not follow the
    // settings.
    copy.vc_video_clip = s->vc_video_clip;
    copy.vc_format = s->vc_format;
    copy.vc_fps = s->vc_fps;
    dir = s->vc_tempName.left(1023);
    kinds->setCurrentIndex(copy.vc_video_clip);
    // Needs the kind and the format already stored in the copy, since it fills the palette list
    // from them.
    refill();
    directory->setText(dir);
    fps->setValue(copy.vc_fps);
    // The spin box forces the value into 1 to 30 and sends no signal if its value stays the same.
    // With 30 showing and 40 in the settings, only this read brings the copy back to 30.
    copy.vc_fps = fps->value();
}

void cvclipvideo::refill() {
    palettes->clear();
    int count = 0;
    for (const clipType* t = clipTypes; t->type != -1; ++t) {
        if (t->type != copy.vc_video_clip) continue;
        for (const clipFormat* f = t->formats; f->extension; ++f, ++count)
            palettes->addItem(QString::fromLatin1(f->description));
    }
    // A row number kept from a longer table is pulled back to the last row: raw row 4 becomes row
    // 2 after a change to avi, which has three rows. For an unknown kind the list stays empty and
    // the number is left alone.
    if (count > 0 && copy.vc_format >= count) copy.vc_format = count - 1;
    palettes->setCurrentIndex(copy.vc_format);
}

void cvclipvideo::vcformatSLOT(int k) {
    copy.vc_video_clip = k;
    refill();
}

void cvclipvideo::bbuttonSLOT() {
    QString chosen = QFileDialog::getExistingDirectory(this, QString(), directory->text());
    // A cancelled dialog returns an empty string and changes nothing. Otherwise setText sends
    // textChanged, and vcnameSLOT stores the directory with its closing slash.
    if (!chosen.isEmpty()) directory->setText(chosen + "/");
}

cvclipaudioData::cvclipaudioData(QWidget* parent) : QWidget(parent) {
    auto* box = new QGroupBox(i18n("Audio"), this);
    (new QVBoxLayout(this))->addWidget(box);
    auto* f = new QFormLayout(box);
    rates = new QComboBox(box);
    rates->addItems({"11025", "22050", "44100"});
    bits = new QComboBox(box);
    bits->addItems({" 8 bit", "16 bit"});
    channels = new QComboBox(box);
    channels->addItems({i18n("mono"), i18n("stereo")});
    f->addRow(i18n("Samplerate in Hz"), rates);
    f->addRow(i18n("sample bits"), bits);
    f->addRow(i18n("audio channels"), channels);
    connect(rates, qOverload<int>(&QComboBox::activated), this, [this](int i) { vcrateSLOT(i); });
    connect(bits, qOverload<int>(&QComboBox::activated), this, [this](int i) { vcbitsSLOT(i); });
    connect(channels, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { vcchannelsSLOT(i); });
}

cvclipaudio::cvclipaudio(QWidget* parent) : cvclipaudioData(parent) {}

void cvclipaudio::vcsetdataSLOT(const rcfile* s) {
    copy.vc_rate = s->vc_rate;
    copy.vc_bits = s->vc_bits;
    copy.vc_channels = s->vc_channels;
    showValue(rates, rateValues, copy.vc_rate);
    showValue(bits, bitValues, copy.vc_bits);
    showValue(channels, channelValues, copy.vc_channels);
}

void cvclipaudio::vcrateSLOT(int i) {
    // The limit is the length of rateValues and has to grow with it; position 1 stores 22050.
    if (i >= 0 && i < 3) copy.vc_rate = rateValues[i];
}
void cvclipaudio::vcbitsSLOT(int i) {
    if (i >= 0 && i < 2) copy.vc_bits = bitValues[i];
}
void cvclipaudio::vcchannelsSLOT(int i) {
    if (i >= 0 && i < 2) copy.vc_channels = channelValues[i];
}

vtab::vtab() : tabDialog(false) {
    setObjectName("vtab");
    setWindowTitle(i18n("Video Clip Options"));
    // The pages get the tab widget as parent, so Qt deletes them with it and the dialog needs no
    // destructor for them.
    videoPage = new cvclipvideo(tabs());
    audioPage = new cvclipaudio(tabs());
    tabs()->addTab(videoPage, i18n("Video"));
    tabs()->addTab(audioPage, i18n("Audio"));
}
