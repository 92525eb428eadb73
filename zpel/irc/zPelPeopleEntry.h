// One person of the notify or ignore list: nick, address mask, greeting,
// how it is matched (by address, by nick, or switched off) and the
// poller's presence state, with the rules that match IRC messages to it.
#pragma once

#include <QByteArray>

#include "zPelMessage.h"

class zPelPeopleEntry {
  public:
    zPelPeopleEntry(const QByteArray& nick, const QByteArray& mask, const QByteArray& message,
                    int flag)
        : nick_(nick), mask_(mask), message_(message), flag_(flag) {}
    // realNick and state are the poller's; a copy starts them afresh.
    zPelPeopleEntry(const zPelPeopleEntry& o)
        : nick_(o.nick_), mask_(o.mask_), message_(o.message_), flag_(o.flag_) {}
    zPelPeopleEntry& operator=(const zPelPeopleEntry& o) {
        if (this == &o) return *this;
        nick_ = o.nick_;
        mask_ = o.mask_;
        message_ = o.message_;
        flag_ = o.flag_;
        realNick_.clear();
        state_ = 0;
        return *this;
    }
    // From a WHO reply (352): matched by address from the start.
    explicit zPelPeopleEntry(const zPelMessage& who);

    QByteArray nick() const { return nick_; }
    QByteArray realNick() const { return realNick_; }
    QByteArray mask() const { return mask_; }
    QByteArray message() const { return message_; }
    int flag() const { return flag_; }
    int state() const { return state_; }
    void setNick(const char* s) { nick_ = s; }
    void setRealNick(const char* s) { realNick_ = s; }
    void setMask(const char* s) { mask_ = s; }
    void setMessage(const char* s) { message_ = s; }
    void setFlag(int f) { flag_ = f; }
    void setState(int s) { state_ = s; }

    // Whether the message concerns this entry: by nick when flag < 0, else
    // by address.  The switched-off state is the caller's to honour.
    bool is(const zPelMessage& m, int flag) const;

    // The pieces of a WHO reply the list works with.
    static QByteArray nickFromWho(const zPelMessage& who);
    static QByteArray maskFromWho(const zPelMessage& who);
    // The target an end-of-WHO reply names, upper-cased.
    static QByteArray whoEndTarget(const zPelMessage& end);
    // "*" stands for a run without a dot; the test ends with the mask.
    static bool dottedMatch(const QByteArray& mask, const QByteArray& addr);

  private:
    QByteArray nick_, realNick_, mask_, message_;
    int flag_ = 0;
    int state_ = 0;
};
