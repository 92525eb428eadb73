// The nick combo: an edit line over a sorted, duplicate-free list box of a
// channel's members, kept in step with the member chain it also is.
#pragma once

#include "xEditList.h"
#include "zPelNickList.h"

class zPelNickCombo : public xEditList, public zPelNickList {
    Q_OBJECT
  public:
    zPelNickCombo(const xWidgetResInfo* path, QWidget* parent, const char* name);
    ~zPelNickCombo() override;

    void merge(const char* text, char separator) override;
    void merge(zPelNickListEntry* entry) override;
    void remove(const char* text, bool deleteEntry, char separator) override;
    void remove(zPelNickListEntry* entry, bool deleteEntry) override;
    using zPelNickList::addresses;
    using zPelNickList::find;
    using zPelNickList::next;
    using zPelNickList::nicks;

    void clearList();
    zPelNickListEntry* selected();
    using xEditList::resize;
    void resize(int w, int h);

  public slots:
    void gotSelected(const char* text);

  signals:
    void nickSelected(const char* text);

  private:
    void removeItemText(const char* text);
    // The list box rows of the entries from this one on hold the entries'
    // own names, not copies: a big channel's names are stored once.
    void shareNames(zPelNickListEntry* from);
};
