// Shows every engine error in a message box for the life of the process.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

// An engine message as its box shows it: the program's name without the
// directory it was started from (the message prefix is the whole argv[0]).
QString errorBoxText(const char* text, const char* prefix);

class Error : public QObject {
    Q_OBJECT
  public:
    Error();

  public slots:
    void showerror(int);

  private:
    QSocketNotifier notifier_;
};
