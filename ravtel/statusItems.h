// The main window's status bar with its fields addressed by number, each as
// wide as its initial text so later texts do not shift the others.
#pragma once

#include <QStatusBar>
#include <QString>
#include <map>

class QLabel;

class statusItems : public QStatusBar {
  public:
    explicit statusItems(QWidget* parent = nullptr);
    void insertItem(const QString& text, int id);
    void changeItem(const QString& text, int id); // an unknown id is ignored
    QString itemText(int id) const;

  private:
    std::map<int, QLabel*> items;
};
