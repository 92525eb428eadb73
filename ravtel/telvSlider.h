// One level control of the mixer window: one slider for both channels, or
// two (left and right) when split, with a right-button menu to mute and
// to split or join.
#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QAction;
class QSlider;

class telvSlider : public QWidget {
    Q_OBJECT
  public:
    telvSlider(int minimum, int maximum, int initial, bool stereo, bool canMute,
               const QPixmap* icon, QWidget* parent, const char* name);

    bool isEnabled() const { return enabled; }
    bool isMuted() const { return muted; }
    bool isSplit() const { return splitOn; }
    int leftLevel() const { return left; }
    int rightLevel() const { return right; }
    QMenu* menu() const { return popup; }

  public slots:
    void setLValue(int level);
    void setRValue(int level);
    void split(bool on);
    void mute(bool on);
    void setEnabled(bool on);
    void valueLChangedI(int position);
    void valueRChangedI(int position);
    void popupSLOT(QAction* chosen);

  signals:
    void valueChanged(int right, int left);
    void splitChanged(bool on);
    void muteChanged(bool on);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void layOut();
    void paintSliders(const QColor& c);

    QSlider* leftSlider;
    QSlider* rightSlider;
    QMenu* popup;
    QLabel* iconLabel = nullptr;
    QAction* muteItem = nullptr;
    QAction* splitItem = nullptr;
    int left, right, minimum, maximum;
    int topOffset = 0;
    bool canMute, stereo, splitOn, muted = false, enabled = true;
};
