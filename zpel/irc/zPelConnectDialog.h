// "Server Connect": the chosen server entry's description, its Server line
// (which may be edited: the edited host is the one connected to) and a
// combo box of its ports, with "Connect" and "Cancel".
#pragma once

#include "xComboBox.h"
#include "xDialog.h"
#include "xFrame.h"
#include "xLabel.h"
#include "xLineEdit.h"
#include "xPshBtnFrame.h"
#include "zPelServerEntry.h"

class zPelConnectDialog : public xDialog {
    Q_OBJECT
  public:
    zPelConnectDialog(const xWidgetResInfo* path, QWidget* parent, const char* name,
                      const char* caption, const zPelServerEntry* entry);
    ~zPelConnectDialog() override;

    // The combo's text, or its current item's when the text is empty.
    QByteArray port() const;
    // The Server line as it stands.
    QByteArray server() const;
    xComboBox* ports() const { return combo_; }
    xLineEdit* serverLine() const { return server_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void gotButton(int id);
    void done(int result) override;

  signals:
    void completed(int status);

  private:
    xFrame* edits_ = nullptr;
    xFrame* portRow_ = nullptr;
    xLabel* portLabel_ = nullptr;
    xLineEdit* server_ = nullptr;
    xLineEdit* country_ = nullptr;
    xLineEdit* state_ = nullptr;
    xLineEdit* city_ = nullptr;
    xLineEdit* group_ = nullptr;
    xComboBox* combo_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    xWidgetResInfo path_;
};
