// The mixer window: the TV sound channel's volume, the card's treble and
// bass, and a button that hides the window.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>

// Declares a window that owns its three mixers and creates its sliders as child widgets, while the
// settings record belongs to the caller. The slots take the right level before the left, as the
// volChanged signal does.
class QPushButton;
class mixer;
class rcfile;
class telvSlider;
class v4lxif;

class telvMixer : public QWidget {
    Q_OBJECT
  public:
    // The pointer is kept and written to as late as the destructor, so the record must outlive the
    // window.
    explicit telvMixer(rcfile* settings);
    ~telvMixer() override;

    // Ownership stays here; the pointer is valid as long as the window.
    mixer* getMixer() const { return tvMixer.get(); }
    void setVideoDevice(v4lxif* d) { videoDevice = d; }
    telvSlider* volumeControl() const { return volume; }
    telvSlider* trebleControl() const { return trebleSlider; }
    telvSlider* bassControl() const { return bassSlider; }

  public slots:
    void setVolume(int right, int left);
    void setTreble(int right, int left);
    void setBass(int right, int left);
    void showMixer();
    void volMute(bool m);
    void vol(int right, int left);
    void treble(int right, int left);
    void bass(int right, int left);
    // The default argument lets the constructor call it directly as well as splitChanged.
    void changeSize(bool = false);
    void volMuteI(bool m);

  signals:
    void volChanged(int right, int left);
    void volMuteChanged(bool unmuted);
    void volLChanged(int);
    void volRChanged(int);

  private:
    rcfile* settings;
    std::unique_ptr<mixer> tvMixer, trebleMixer, bassMixer;
    telvSlider* volume;
    telvSlider* trebleSlider;
    telvSlider* bassSlider;
    QPushButton* button;
    QPixmap buttonPixmap;
    int buttonWidth = 0, windowWidth = 0;
    v4lxif* videoDevice = nullptr;
};
