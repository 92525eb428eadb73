// The clip options dialog: the clip kind, its pixel format, the frame rate
// and the temporary file's directory, and the sound parameters.
#pragma once

#include "rcfile.h"

#include "tabDialog.h"

// Declares the dialog's two pages, each split into a base that owns the widgets and a derived
// class that holds the edited values. User input runs from a widget through a virtual slot into
// the derived page's copy. The caller loads a page with vcsetdataSLOT first and reads data() or
// getDirectory() afterwards.
class QComboBox;
class QLineEdit;
class QSpinBox;

class cvclipvideoData : public QWidget {
    Q_OBJECT
  public:
    explicit cvclipvideoData(QWidget* parent);

  public slots:
    // The base constructor connects the widgets to these slots; the empty bodies let the base
    // stand on its own, and the derived page overrides them.
    virtual void vcformatSLOT(int) {}
    virtual void vcpaletteSLOT(int) {}
    virtual void vcspinboxSLOT(int) {}
    virtual void vcnameSLOT(const QString&) {}
    virtual void bbuttonSLOT() {}

  protected:
    QComboBox *kinds, *palettes;
    QSpinBox* fps;
    QLineEdit* directory;
};

class cvclipvideo : public cvclipvideoData {
    Q_OBJECT
  public:
    explicit cvclipvideo(QWidget* parent);
    void vcsetdataSLOT(const rcfile* s);
    const rcfile& data() const { return copy; }
    // The directory is kept beside the copy, not in it, so data() does not carry an edited path.
    QString getDirectory() const { return dir; }
    QComboBox* paletteList() const { return palettes; }

  public slots:
    void vcformatSLOT(int k) override;
    // The number is a row in the format table of the current kind and means nothing without
    // vc_video_clip.
    void vcpaletteSLOT(int i) override { copy.vc_format = i; }
    void vcspinboxSLOT(int v) override { copy.vc_fps = v; }
    void vcnameSLOT(const QString& t) override { dir = t.left(1023); }
    void bbuttonSLOT() override;

  private:
    void refill();
    rcfile copy;
    QString dir;
};

class cvclipaudioData : public QWidget {
    Q_OBJECT
  public:
    explicit cvclipaudioData(QWidget* parent);

  public slots:
    virtual void vcrateSLOT(int) {}
    virtual void vcbitsSLOT(int) {}
    virtual void vcchannelsSLOT(int) {}

  protected:
    QComboBox *rates, *bits, *channels;
};

class cvclipaudio : public cvclipaudioData {
    Q_OBJECT
  public:
    explicit cvclipaudio(QWidget* parent);
    void vcsetdataSLOT(const rcfile* s);
    const rcfile& data() const { return copy; }

  public slots:
    void vcrateSLOT(int i) override;
    void vcbitsSLOT(int i) override;
    void vcchannelsSLOT(int i) override;

  private:
    // Only the rate, the sample bits and the channel count are filled in here.
    rcfile copy;
};

class vtab : public tabDialog {
    Q_OBJECT
  public:
    vtab();
    cvclipvideo* video() const { return videoPage; }
    cvclipaudio* audio() const { return audioPage; }

  private:
    cvclipvideo* videoPage;
    cvclipaudio* audioPage;
};
