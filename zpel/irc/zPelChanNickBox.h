// The member box of a channel window: the nick combo, filled from NAMES
// replies, and the buttons that act on the chosen member.
#pragma once

#include "xFrame.h"
#include "xPshBtnFrame.h"
#include "zPelNickCombo.h"

class zPelChanNickBox : public xFrame {
    Q_OBJECT
  public:
    zPelChanNickBox(const xWidgetResInfo* path, QWidget* parent, const char* name);
    ~zPelChanNickBox() override;

    bool is(const char* nick) const { return combo_->is(nick, true); }
    // The text of one NAMES reply: members gone are dropped, new ones added.
    // The box takes the text, to free it before it gives back the memory a
    // big list was built in.
    void setNicks(QByteArray text);
    void purge() { combo_->clearList(); }
    // Between NAMES replies the box follows JOIN, PART, KICK, QUIT and NICK.
    void addNick(const char* nick);
    void removeNick(const char* nick);
    // The new name keeps the member's operator mark.
    void renameNick(const char* from, const char* to);
    zPelNickListEntry* selected() { return combo_->selected(); }
    zPelNickCombo* combo() const { return combo_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  signals:
    void buttonPressed(int id);
    void nickSelected(const char* nick);

  private:
    void showCount();
    // Within a call of its own, so that the fresh list built on the way is
    // gone before what it held is given back.
    void replaceMembers(const char* text);

    xWidgetResInfo path_;
    zPelNickCombo* combo_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
};
