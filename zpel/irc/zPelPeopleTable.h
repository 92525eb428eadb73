// The table of the notify and ignore windows: a people list shown a fixed
// number of rows at a time under a header, each row's flag set through its
// two check boxes; the table owns the list and does the windows' list work.
#pragma once

#include <vector>

#include "xLabel.h"
#include "zPelPeopleBtns.h"
#include "zPelPeopleList.h"
#include "zPelScrollTable.h"

class zPelPeopleTable : public zPelScrollTable {
    Q_OBJECT
  public:
    zPelPeopleTable(const xWidgetResInfo* path, QWidget* parent, const char* name,
                    const char* title, int rows);

    zPelPeopleList* list() { return &list_; }
    const zPelPeopleList* list() const { return &list_; }
    int count() const override { return list_.count(); }
    zPelPeopleEntry* entry(int row) const { return list_.at(row); }
    QByteArray title() const { return title_; }

    void loadFile(const char* path);
    // The list's result: 0 written, -1 not.
    int writeFile(const char* path);
    void clearList();
    zPelPeopleEntry* addEntry(const zPelPeopleEntry& entry);
    void deleteEntry(int row);
    zPelPeopleEntry* find(const zPelMessage& m) const { return list_.find(m); }

    zPelPeopleBtns* flagCell(int visibleRow) const;

  public slots:
    void gotClicked(zPelPeopleBtns* btns);
    void showRows(int row) override;

  private:
    xWidgetResInfo path_;
    zPelPeopleList list_;
    QByteArray title_;
    xTable* header_ = nullptr;
};
