// The line side of a DCC chat: received bytes into lines (carriage returns
// dropped, a newline ends a line, a line longer than 4096 bytes handed on
// in pieces so nothing pending grows without bound) and the lines sent.
#pragma once

#include <QByteArray>
#include <QList>

class zPelDccChatLines {
  public:
    enum { maxLine = 4096 };
    // The complete lines (and pieces of over-long ones) the bytes finish.
    QList<QByteArray> feed(const char* data, int n);
    // What is left when the connection closes (may be empty).
    QByteArray rest();

    static QByteArray line(const QByteArray& text) { return text + '\n'; }
    static QByteArray me(const QByteArray& text) { return "<== " + text + '\n'; }

  private:
    QByteArray pending_;
};
