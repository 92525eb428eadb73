// What the notify and the ignore window share: a people table under a menu
// bar ("&File": New, Load, Save As, Done; "&Nick": Edit, New, Delete), the
// list file read at start and loaded or saved through the file dialogs,
// entries edited in the people entry editor, and the table's keys.
#pragma once

#include <QMenu>
#include <QMenuBar>

#include "xLabel.h"
#include "xPshBtnFrame.h"
#include "zPelPeopleTable.h"
#include "zPelTableDialog.h"

class zPelPeopleQuery : public zPelTableDialog {
    Q_OBJECT
  public:
    struct Names {
        const char* instance; // resource names of the window
        const char* className;
        const char* caption;    // when the creator gives none
        const char* title;      // the table's flag column
        const char* fileName;   // default list file
        const char* newCaption; // editor of a new or double-clicked entry
        const char* selCaption; // editor of the selected entry
    };
    zPelPeopleQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption,
                    const Names& names);

    zPelPeopleTable* table() const { return table_; }
    zPelPeopleList* list() const { return table_->list(); }
    QMenuBar* menuBar() const { return menuBar_; }
    // The directory of the list file: resource "path", else $HOME, else "./".
    QByteArray directory() const;

  public slots:
    void add(zPelPeopleEntry& entry);
    void newEntry();
    void newList();
    void saveList();
    void editEntry(int row);
    void editEntry();
    void deleteEntry();
    void loadList();
    void gotButton(int id);
    void done(int result) override;
    void reject() override;
    void accept() override;
    void gotReturn();
    void gotoFirst();
    void gotoLast();

  private:
    void runEditor(const char* caption, zPelPeopleEntry* entry, bool addWhenDone);

    Names names_;
    QMenuBar* menuBar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* nickMenu_ = nullptr;
    xLabel* label_ = nullptr;
    zPelPeopleTable* table_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
};
