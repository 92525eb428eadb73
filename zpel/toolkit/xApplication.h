// The toolkit's application object: a QApplication (Fusion style) with the
// stack of windows that took the keyboard focus, so that a dialog that
// grabbed the focus hands it back to the one that had it.  A window that is
// hidden gives back the picture memory it drew into (with MIT-SHM a segment
// the X server holds as well); the next show draws it anew.  The style's
// cache of drawn pieces is kept small (64 KB).
#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>

class xApplication : public QApplication {
  public:
    xApplication(int& argc, char** argv);
    ~xApplication() override;

    // Pushes the window on top and makes it the active window.
    void setActiveWindow(QWidget* window);
    // Pops the top entry, lets pending events through, flushes X and makes
    // the new top (if any) active again.
    void restoreActiveWindow();
    // Takes one window's own entry off the stack (a dialog that pushed
    // itself); only when it was the top does the next one become active.
    void restoreActiveWindow(QWidget* leaving);

    // The focus stack, top first (for tests and the probe).
    QList<QWidget*> activeWindows() const;

    // The process-wide application, null before one is built.
    static xApplication* instance();

  protected:
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    void activateTop();

    // Guarded pointers: a destroyed window leaves the stack by itself.
    QList<QPointer<QWidget>> stack_;
};
