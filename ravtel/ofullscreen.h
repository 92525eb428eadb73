// The options dialog's screen page: the aspect ratio and how it is fixed,
// the full-screen resolution and the on-screen display.
#pragma once

#include "rcfile.h"

#include <QStringList>
#include <QWidget>

// Splits the screen page into a base that owns the layout and does nothing on a change, and a
// derived class that records changes in a private settings copy. A caller passes settings in
// through setData and collects the edited fields from data().
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

class ofullscreenData : public QWidget {
    Q_OBJECT
  public:
    explicit ofullscreenData(QWidget* parent);

  public slots:
    virtual void buttonSLOT(int) {}
    virtual void alwaysfixSLOT(bool) {}
    virtual void whattofixSLOT(int) {}
    virtual void resSLOT(int) {}
    virtual void osdispSLOT(bool) {}

  protected:
    QButtonGroup* ratio;
    QRadioButton *fourThree, *sixteenNine;
    QCheckBox *alwaysFix, *osd;
    QComboBox *whatToFix, *resolutions;
};

class ofullscreen : public ofullscreenData {
    Q_OBJECT
  public:
    ofullscreen(QWidget* parent, const QStringList* modes);
    void setData(const rcfile* s);
    const rcfile& data() const { return copy; }
    QComboBox* resolutionList() const { return resolutions; }

  public slots:
    // Button id 1 is 16:9 and stored as 1; 4:3 has id 0 and is stored as 2.
    void buttonSLOT(int id) override { copy.aspect_ratio = id == 1 ? 1 : 2; }
    void alwaysfixSLOT(bool on) override { copy.autoar = on; }
    void whattofixSLOT(int i) override { copy.fixar = i; }
    void resSLOT(int i) override { copy.fs_res = i; }
    void osdispSLOT(bool on) override { copy.fs_infooverlay = on ? 2 : 0; }

  private:
    rcfile copy;
    // Borrowed, not owned; the constructor copies its entries into the resolution list.
    const QStringList* modes;
};
