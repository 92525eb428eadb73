// The device information window: what the capture driver reports about the
// grab device, as lines of text. It never talks to the engine.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

class InfoWndData : public QDialog {
    Q_OBJECT
  public:
    explicit InfoWndData(QWidget* parent = nullptr, const char* name = nullptr);

    QPlainTextEdit* MultiLineEdit_1;
    QPushButton* PushButton_20;
};

class InfoWnd : public InfoWndData {
    Q_OBJECT
  public:
    InfoWnd(const char* device, QWidget* parent = nullptr, const char* name = nullptr);

    // The report's lines for device.
    static QStringList report(const char* device);
};
