// The Output page: its widgets and the writer formats the engine offers.
#include "MainWndSettingsOutput.h"

#include "MainWndSettingsGrab.h"
#include "libgrab.h"
#include "placed.h"

// Lays out the output page and fills its format list at run time from the engine's answer, so no
// format but the preferred one is named here. The base class builds and connects the widgets; the
// derived constructor then asks the engine and picks the default. A moved slider reports through a
// virtual slot that rewrites the number beside it.
MainWndSettingsOutputData::MainWndSettingsOutputData(QWidget* parent, const char* name)
    : QFrame(parent) {
    setObjectName(name ? name : "MainWndSettingsOutput");
    resize(420, 200);
    FileLabel = placed(new QLabel("Output Filename:", this), "FileLabel", 10, 10, 120, 25);
    FilenameLineEdit =
        placed(new QLineEdit("output.pmm", this), "FilenameLineEdit", 130, 10, 190, 25);
    nameField(FilenameLineEdit, false);
    BrowsePushButton =
        placed(new QPushButton("Browse...", this), "BrowsePushButton", 325, 10, 85, 25);
    FormatLabel = placed(new QLabel("Output Format:", this), "FormatLabel", 10, 45, 120, 25);
    FormComboBox = placed(new QComboBox(this), "FormComboBox", 130, 45, 150, 25);
    FormComboBox->setMaxVisibleItems(10);
    TraceCheckBox =
        placed(new QCheckBox("Trace lost frames", this), "TraceCheckBox", 10, 80, 200, 25);
    SyncCheckBox =
        placed(new QCheckBox("Synchronous writes", this), "SyncCheckBox", 210, 80, 200, 25);
    QualityLabel = placed(new QLabel("Image Quality:", this), "QualityLabel", 10, 120, 120, 25);
    Slider_1 = placed(new QSlider(Qt::Horizontal, this), "Slider_1", 130, 120, 220, 25);
    Slider_1->setRange(0, 200);
    Slider_1->setSingleStep(1);
    Slider_1->setPageStep(10);
    Slider_1->setTracking(true);
    Slider_1->setValue(50);
    // The slider got its 50 before valueChanged was connected, so no signal fills this label. The
    // text must be changed together with the slider's starting value.
    Label_30 = placed(new QLabel("50", this), "Label_30", 355, 120, 55, 25);
    Label_30->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(BrowsePushButton, &QPushButton::clicked, this,
            &MainWndSettingsOutputData::browseFilename);
    connect(Slider_1, &QSlider::valueChanged, this, &MainWndSettingsOutputData::updateNumber);
}

MainWndSettingsOutput::MainWndSettingsOutput(QWidget* parent, const char* name)
    : MainWndSettingsOutputData(parent, name) {
    char answer[LIBGRAB_TEXT] = "";
    libgrab_inquire("grab_file_fmt list", answer);
    // The answer is one line of names separated by spaces; runs of spaces yield no blank entries.
    for (const QString& item : QString::fromLocal8Bit(answer).split(' ', Qt::SkipEmptyParts))
        FormComboBox->addItem(item);
    int good = FormComboBox->findText("pmm-good");
    // findText gives -1 when the engine does not offer pmm-good, and the first format is taken
    // instead. With an empty list the box simply keeps no selection.
    FormComboBox->setCurrentIndex(good >= 0 ? good : 0);
}

void MainWndSettingsOutput::browseFilename() {
    browseInto(FilenameLineEdit, true);
}

void MainWndSettingsOutput::updateNumber(int value) {
    Label_30->setText(QString::number(value));
}
