// "Folks Online": the people of the notify list the poller knows to be on
// IRC, one "nick (mask)" line each; choosing a line hands it on for the
// nick actions.
#pragma once

#include "xDialog.h"
#include "xListBox.h"
#include "zPelPeopleList.h"

class zPelNotifyTable : public xDialog {
    Q_OBJECT
  public:
    zPelNotifyTable(const xWidgetResInfo* path, QWidget* parent = nullptr,
                    const char* name = nullptr);

    xListBox* listBox() const { return list_; }

  public slots:
    void update(zPelPeopleList* list);
    void haveSelection(int index);

  signals:
    void selected(const char* text);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    xWidgetResInfo path_;
    xListBox* list_ = nullptr;
};
