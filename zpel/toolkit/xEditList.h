// A chooser: a labelled edit line above a list; the user types an entry or
// picks one, and gotEntry() reports it.  The list fills from one string of
// separated pieces, appended or sorted, optionally without duplicates.
#pragma once

#include "xFrame.h"
#include "xLineEdit.h"
#include "xListBox.h"

class xEditList : public xFrame {
    Q_OBJECT
  public:
    // cols and rows are accepted and not used.
    xEditList(const xWidgetResInfo* path, QWidget* parent, const char* name, int cols, int rows,
              bool unique);
    ~xEditList() override;

    // Pieces split at sep (at any white space when sep is a blank), leading
    // white space skipped; empty pieces are not added.
    void insertItems(const char* s, char sep, int unused = -1);
    // Pieces end only at sep; each goes to its sorted place.
    void insertItemsSort(const char* s, char sep);
    int findItem(const char* s) const;
    QByteArray itemText(int i) const { return list_->text(i); }
    int count() const { return list_->count(); }
    int currentItem() const { return list_->currentItem(); }
    void setCurrentItem(int i) { list_->setCurrentItem(i); }
    void removeItem(int i) { list_->removeItem(i); }
    void clear() { list_->clear(); }

    const char* text() { return line_->text(); }
    void setText(const char* text) { line_->setText(text); }
    void setLabel(const char* text) { line_->setLabel(text); }
    xListBox* listBox() const { return list_; }
    xLineEdit* lineEdit() const { return line_; }

  public slots:
    void recvdReturn();
    void recvdSelect(int i);
    void recvdHighlighted(int i);

  signals:
    void gotEntry(const char* text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The children keep their sizes.
    void resizeEvent(QResizeEvent* event) override;

  private:
    void insertPieces(const char* s, char sep, bool sorted);

    xWidgetResInfo path_;
    xListBox* list_ = nullptr;
    xLineEdit* line_ = nullptr;
    bool unique_;
};
