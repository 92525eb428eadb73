// Shows every engine error in a message box for the life of the process.
#pragma once

#include <QObject>
#include <QSocketNotifier>

class Error : public QObject {
    Q_OBJECT
  public:
    Error();

  public slots:
    void showerror(int);

  private:
    QSocketNotifier notifier_;
};
