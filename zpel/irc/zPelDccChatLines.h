// The line side of a DCC chat: received bytes into lines (carriage returns
// dropped, a newline ends a line; a line longer than the window shows is
// handed on once, cut, and the rest of it up to the next newline dropped,
// so nothing pending grows without bound and one line stays one message)
// and the lines sent.
#pragma once

#include <QByteArray>
#include <QList>

class zPelDccChatLines {
  public:
    // A received line is shown through a buffer of 1032 bytes with the
    // nickname in front.
    enum { maxLine = 1024 };
    // The complete lines (an over-long one cut) the bytes finish.
    QList<QByteArray> feed(const char* data, int n);
    // What is left when the connection closes (may be empty).
    QByteArray rest();

    static QByteArray line(const QByteArray& text) { return text + '\n'; }
    static QByteArray me(const QByteArray& text) { return "<== " + text + '\n'; }

  private:
    QByteArray pending_;
    bool dropping_ = false; // in the cut-off rest of an over-long line
};
