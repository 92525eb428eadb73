// The viewer's tab dialogs: pages in tabs with OK, Cancel and Defaults.
// OK and Cancel close the dialog after their signal, Defaults keeps it.
#pragma once

#include <QDialog>

class QTabWidget;

class tabDialog : public QDialog {
    Q_OBJECT
  public:
    // okFirst: OK stands before Cancel.
    explicit tabDialog(bool okFirst);
    QTabWidget* tabs() const { return tabWidget; }

  signals:
    void applyButtonPressed();
    void cancelButtonPressed();
    void defaultButtonPressed();

  private:
    QTabWidget* tabWidget;
};
