// The small connect progress dialog: the address being connected to and a
// Cancel button that asks the owner to stop.
#pragma once

#include "xDialog.h"
#include "xLabel.h"
#include "xPshBtnFrame.h"

class xSocketDialog : public xDialog {
    Q_OBJECT
  public:
    xSocketDialog(const xWidgetResInfo* path, QWidget* parent = nullptr,
                  const char* name = nullptr);
    ~xSocketDialog() override;

    xLabel* label() const { return label_; }
    xPshBtnFrame* buttonRow() const { return row_; }

  public slots:
    void connectMessage(const char* address);
    void connected(const char* text);
    void buttonPressed(int id);

  signals:
    void stopConnection();
    void nextConnection();

  private:
    void showText(const QString& text);

    xLabel* label_ = nullptr;
    xPshBtnFrame* row_ = nullptr;
};
