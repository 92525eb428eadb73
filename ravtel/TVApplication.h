// The viewer's application object: it owns the command line, the settings
// and the windows, and hands root-window X events to the screen widget.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>

class mixer;
class parsecl;
class rcfile;
class telvTVMainWidget;
class telvTVScreenWidget;

class TVApplication : public QApplication, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    TVApplication(int& argc, char** argv);
    ~TVApplication() override;

    void setRootEventTarget(QObject* target) { rootTarget = target; }
    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

  protected:
    parsecl* options = nullptr;
    rcfile* settings = nullptr;

  public slots:
    void shutDownSLOT();
    void sessionManagerSLOT() {}

  private:
    // Until the mixer window takes this over, the TV channel's mixer is
    // opened here and the window's volume and mute reach it directly.
    void volumeChanged(int right, int left);

    mixer* tvMixer = nullptr;
    telvTVMainWidget* mainWindow = nullptr;
    telvTVScreenWidget* screen = nullptr;
    QPointer<QObject> rootTarget;
    bool cleanedUp = false;
};
