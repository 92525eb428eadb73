// The viewer's application object: it owns the command line, the settings
// and the windows, and hands root-window X events to the screen widget.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>

class telvMixer;
class telvTVChannelWidget;
class telvTVVClipWidget;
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
    telvMixer* mixerWindow = nullptr;
    telvTVChannelWidget* programBox = nullptr;
    telvTVVClipWidget* clipWindow = nullptr;
    telvTVMainWidget* mainWindow = nullptr;
    telvTVScreenWidget* screen = nullptr;
    QPointer<QObject> rootTarget;
    bool cleanedUp = false;
};
