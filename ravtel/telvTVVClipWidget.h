// The clip window: records the picture, with sound when asked, into a
// temporary clip and moves it to a chosen name afterwards.
#pragma once

#include "MOVIE_PARAMS.h"

#include <KMainWindow>
#include <memory>

// Puts the clip controls on a page of their own and wraps a main window around it. The page base
// declares empty virtual slots; its subclass overrides them, passing button presses on as signals.
// The window keeps one MOVIE_PARAMS block and an idle flag that starts true. Its start signal
// carries a pointer to such a block, and frame counts, the rate and problems come back through its
// slots.
class QComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class rcfile;
class statusItems;
class vtab;

class cvclipdata : public QWidget {
    Q_OBJECT
  public:
    explicit cvclipdata(QWidget* parent);

  public slots:
    // Empty bodies instead of pure virtuals: a slot that a subclass leaves alone does nothing.
    virtual void cvdimensionSLOT(int) {}
    virtual void cvcapaudioSLOT(bool) {}
    virtual void cvcaptureSLOT() {}
    virtual void cvoptionsSLOT() {}
    virtual void cvcloseSLOT() {}

  protected:
    QComboBox* sizes;
    QCheckBox* audio;
    QPushButton *start, *options, *closeButton;
    QLabel* file;
};

class cvclip : public cvclipdata {
    Q_OBJECT
  public:
    cvclip(QWidget* parent, rcfile* settings, const char* name);
    QString fileText() const;
    QString buttonText() const;

  public slots:
    void cvsetfileSLOT(const QString& text);
    void cvsetbtextSLOT(const QString& text);
    void cvdimensionSLOT(int i) override;
    void cvcapaudioSLOT(bool on) override;
    void cvcaptureSLOT() override { emit cvstartcaptureSIGNAL(); }
    void cvoptionsSLOT() override { emit cvoptionsSIGNAL(); }
    void cvcloseSLOT() override { emit cvcloseSIGNAL(); }

  signals:
    void cvstartcaptureSIGNAL();
    void cvoptionsSIGNAL();
    void cvcloseSIGNAL();

  private:
    // Not deleted by the page, so the settings must outlive its use of them.
    rcfile* settings;
};

class telvTVVClipWidget : public KMainWindow {
    Q_OBJECT
  public:
    telvTVVClipWidget(QWidget* parent, const char* name, rcfile* settings);
    // Declared here and defined elsewhere because vtab is incomplete at this point, and unique_ptr
    // needs the full type to delete it.
    ~telvTVVClipWidget() override;
    // The address of the window's own member: writes through it change the block in place, and it
    // dangles once the window is gone.
    MOVIE_PARAMS* params() { return &block; }
    cvclip* page() const { return view; }
    // Null while no dialog is held; the window keeps ownership, so callers must not delete it.
    vtab* optionsDialog() const { return dialog.get(); }
    bool isIdle() const { return idle; }
    QString statusText(int id) const;

  public slots:
    void toggleVClipSLOT();
    void optionsSLOT();
    void saveAsSLOT();
    void toggleStatusBarSLOT();
    void vclipSLOT();
    void frameVClipSLOT(int n);
    void framelostVClipSLOT(int n);
    void statVideoClipFrameSLOT(double rate);
    // A box that stays while the user goes on: the clip's problem.
    void videoClipProblemSLOT(const QString& text);
    void applyTabSLOT();
    void defaultTabSLOT();
    void cancelTabSLOT();

  signals:
    void startVClipSIGNAL(MOVIE_PARAMS* params);
    void endVClipSIGNAL();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void showFileName();
    int soundChannels() const;

    rcfile* settings;
    MOVIE_PARAMS block;
    bool idle = true;
    cvclip* view;
    statusItems* status;
    std::unique_ptr<vtab> dialog;
};
