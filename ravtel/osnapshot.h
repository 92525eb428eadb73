// The options dialog's snapshot page: picture size, file format, quality
// and the directory the pictures go to.
#pragma once

#include "rcfile.h"

#include <QWidget>

// Keeps the snapshot page's widgets in a base class with empty slots, which the derived class
// overrides to record the user's choices. setData fills the widgets and the private settings copy
// together, and later edits arrive through the slots. The directory travels apart from the rest:
// it is kept in dir and read with getDirectory, not through data.
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class osnapshotData : public QWidget {
    Q_OBJECT
  public:
    explicit osnapshotData(QWidget* parent);

  public slots:
    virtual void buttonSLOT(int) {}
    virtual void thesizeSLOT(int) {}
    virtual void imageformatSLOT(int) {}
    virtual void newQualitySLOT(int) {}
    virtual void imagenameSLOT(const QString&) {}
    virtual void browseSLOT() {}

  protected:
    QButtonGroup* sizeGroup;
    QRadioButton *sameSize, *fixedSize;
    QComboBox *sizes, *formats;
    QSpinBox* quality;
    QLineEdit* directory;
    QPushButton* browse;
};

class osnapshot : public osnapshotData {
    Q_OBJECT
  public:
    explicit osnapshot(QWidget* parent);
    void setData(const rcfile* s);
    const rcfile& data() const { return copy; }
    QString getDirectory() const { return dir; }
    QComboBox* sizeList() const { return sizes; }
    QSpinBox* qualityBox() const { return quality; }

  public slots:
    void buttonSLOT(int id) override;
    void thesizeSLOT(int i) override;
    void imageformatSLOT(int i) override;
    void newQualitySLOT(int q) override { copy.ss_quality = q; }
    // Cut to 1023 characters, the limit the line edit also has, so that dir and the shown text
    // agree.
    void imagenameSLOT(const QString& text) override { dir = text.left(1023); }
    void browseSLOT() override;

  private:
    rcfile copy;
    QString dir;
};
