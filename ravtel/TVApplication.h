// The viewer's application object: it owns the command line, the settings
// and the windows, and hands root-window X events to the screen widget.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>

class KMainWindow;
class parsecl;
class rcfile;
class telvTVScreenWidget;

class TVApplication : public QApplication, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    TVApplication(int& argc, char** argv);
    ~TVApplication() override;

    void setRootEventTarget(QObject* target) { rootTarget = target; }
    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

  protected:
    // Closing the main window ends the event loop; its moves go on to the
    // screen widget.
    bool eventFilter(QObject* o, QEvent* e) override;

    parsecl* options = nullptr;
    rcfile* settings = nullptr;

  public slots:
    void shutDownSLOT();
    void sessionManagerSLOT() {}

  private:
    KMainWindow* mainWindow = nullptr;
    telvTVScreenWidget* screen = nullptr;
    QPointer<QObject> rootTarget;
    bool cleanedUp = false;
};
