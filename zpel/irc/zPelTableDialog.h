// What the server selection and the people-list windows share: a dialog on
// its own resource path whose rows are a label, a table and a button row,
// with the table's key shortcuts; all of them go with the dialog.
#pragma once

#include <QShortcut>

#include <vector>

#include "xDialog.h"

class zPelTableDialog : public xDialog {
    Q_OBJECT
  public:
    ~zPelTableDialog() override;

  protected:
    zPelTableDialog(const xWidgetResInfo* path, QWidget* parent, const char* instance,
                    const char* className, bool modal);

    // The rows this dialog owns and deletes (any may be null).
    void ownRows(QWidget* label, QWidget* table, QWidget* buttons);
    QByteArray resource(const char* name, const char* className, const char* fallback) const;
    const xWidgetResInfo* path() const { return &path_; }

    xWidgetResInfo path_;
    std::vector<QShortcut*> keys_;

  private:
    QWidget* label_ = nullptr;
    QWidget* table_ = nullptr;
    QWidget* buttons_ = nullptr;
};
