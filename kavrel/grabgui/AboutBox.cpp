// The about box's frames, title and credit lines.
#include "AboutBox.h"

#include "fonts.h"
#include "placed.h"
#include "version.h"

#include <QFrame>

// Lays out a fixed about dialog: a sunken title panel, a panel of credit lines and an OK button
// that accepts the dialog. AboutBox builds on it, replacing the placeholder title with the real
// version once these widgets exist.
AboutBoxData::AboutBoxData(QWidget* parent, const char* name) : QDialog(parent) {
    setObjectName(name ? name : "AboutBox");
    setModal(true);
    resize(580, 310);
    auto* top = placed(new QFrame(this), "Frame_1", 10, 10, 560, 60);
    top->setFrameShape(QFrame::Panel);
    top->setFrameShadow(QFrame::Sunken);
    auto* body = placed(new QFrame(this), "Frame_2", 10, 80, 560, 170);
    body->setFrameShape(QFrame::Panel);
    body->setFrameShadow(QFrame::Sunken);
    Label_24 = placed(new QLabel("This is kavrelgrab 0.15", top), "Label_24", 5, 5, 550, 50);
    Label_24->setFont(pixelFont("Times", 24, true));
    Label_24->setAlignment(Qt::AlignCenter);
    static const char* const credits[] = {
        "Written by the developers of the Zarn project.",
        "Grown from the Zarn project's first video grabber.",
        "Current versions come with the Zarn project.",
        "Free software: see the file COPYING for the licence.",
    };
    int y = 10;
    for (const char* line : credits) {
        // Owned by the panel as its parent, so no pointer needs to be kept.
        auto* label = new QLabel(line, body);
        label->setGeometry(10, y, 540, 35);
        label->setFont(pixelFont("Times", 18, true));
        y += 40;
    }
    PushButton_19 = placed(new QPushButton("OK", this), "PushButton_19", 240, 265, 100, 35);
    connect(PushButton_19, &QPushButton::clicked, this, &QDialog::accept);
}

AboutBox::AboutBox(QWidget* parent, const char* name) : AboutBoxData(parent, name) {
    setWindowTitle("About kavrelgrab...");
    Label_24->setText(QString("This is ") + kavrelgrab_version);
    // Lets the Enter key close the box.
    PushButton_19->setDefault(true);
}
