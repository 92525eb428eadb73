// The progress window: starts the configured engine run, follows its events
// and pauses, continues and aborts it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <ctime>

class ProgressWndData : public QDialog {
    Q_OBJECT
  public:
    explicit ProgressWndData(QWidget* parent = nullptr, const char* name = nullptr);

    QPushButton* PushButton_17; // Abort, then Done
    QPushButton* PushButton_18; // Pause / Continue
    QLabel* SourceLabel;
    QLabel* DestLabel;
    QLabel* FPSLabel;
    QLabel* FrameLabel;
    QLabel* TimeLabel;
    QLabel* LostLabel;

  public slots:
    virtual void abortRun() {}
    virtual void pauseRun(bool) {}
};

class ProgressWnd : public ProgressWndData {
    Q_OBJECT
  public:
    explicit ProgressWnd(QWidget* parent = nullptr, const char* name = nullptr);
    ~ProgressWnd() override;

    bool running() const { return notifier_ != nullptr; }
    // A line shown in place of the destination once the run has ended.
    void setEndNote(const QString& note) { endNote_ = note; }

  public slots:
    void abortRun() override;
    void pauseRun(bool on) override;
    void update_grabprogress();
    void update_convprogress();
    // Escape and the window manager's close act as Abort while a run is on.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void watch(void (ProgressWnd::*slot)());
    void endRun();
    void post(char code);
    static void takeEvent();

    QSocketNotifier* notifier_ = nullptr;
    bool converting_ = false;
    QString endNote_;
    // A second quit would reach the engine after the run and be refused.
    bool quitting_ = false;
    std::time_t start_;
    std::time_t latest_;
};
