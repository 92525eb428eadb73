// The server table of the server dialog: a header, five mask fields that
// filter the full list, a fixed number of data rows with one selected row,
// and a scroll bar; plus the small dialog that edits one entry.
#pragma once

#include <memory>
#include <vector>

#include "xDialog.h"
#include "xEdit.h"
#include "xFrame.h"
#include "xLabel.h"
#include "xLineEdit.h"
#include "xPshBtnFrame.h"
#include "xTable.h"
#include "zPelScrollTable.h"
#include "zPelServerList.h"

class zPelServerTable : public zPelScrollTable {
    Q_OBJECT
  public:
    zPelServerTable(const xWidgetResInfo* path, QWidget* parent, const char* name, int rows);
    ~zPelServerTable() override;

    void loadFile(const char* path);
    void importFile(const char* path);
    void writeFile(const char* path);
    void clearList();
    void addEntry(const zPelServerEntry& entry);
    void deleteEntry(int row);
    // The shown entry was edited: the full list's entry it came from takes
    // the new fields (and its sorted place).
    void replaceEntry(int row, const zPelServerEntry& edited);
    const zPelServerEntry* entry(int row) const;
    int count() const override { return int(shown_.size()); }
    const zPelServerList& fullList() const { return full_; }
    xEdit* maskField(int i) const { return masks_[size_t(i)]; }

  public slots:
    virtual void setNewMask();
    virtual void newMask(bool force);
    void showRows(int row) override;

  private:
    void rebuildShown();

    xWidgetResInfo path_;
    zPelServerList full_;
    std::unique_ptr<zPelServerList> shownList_;
    std::vector<const zPelServerEntry*> shown_;
    QByteArray maskTexts_[5];
    xLabel* title_ = nullptr;
    xTable* header_ = nullptr;
    xTable* maskRow_ = nullptr;
    std::vector<xEdit*> masks_;
};

class zPelServerEdit : public xDialog {
    Q_OBJECT
  public:
    zPelServerEdit(const xWidgetResInfo* path, QWidget* parent, const char* name,
                   const char* caption, zPelServerEntry* entry);
    ~zPelServerEdit() override;

    xLineEdit* field(int i) const { return fields_[size_t(i)]; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void gotReturn();
    void gotButton(int id);
    void done(int result) override;

  private:
    xWidgetResInfo path_;
    zPelServerEntry* entry_;
    xFrame* lines_ = nullptr;
    std::vector<xLineEdit*> fields_;
    xPshBtnFrame* buttons_ = nullptr;
};
