// The about box: the program's name, version and where it comes from.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class AboutBoxData : public QDialog {
    Q_OBJECT
  public:
    explicit AboutBoxData(QWidget* parent = nullptr, const char* name = nullptr);

    QLabel* Label_24;
    QPushButton* PushButton_19;
};

class AboutBox : public AboutBoxData {
    Q_OBJECT
  public:
    explicit AboutBox(QWidget* parent = nullptr, const char* name = nullptr);
};
