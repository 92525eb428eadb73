// The new-message pop-up that collects the private messages of one sender
// no window has taken, and the box of a received invitation.
#pragma once

#include <QByteArray>
#include <QList>

#include <deque>

#include "xDialog.h"
#include "xLabel.h"
#include "xMultiLineFrame.h"
#include "xPshBtnFrame.h"
#include "zPelMessage.h"

// Copies of one sender's messages; only the newest are kept.
class zPelMessageList {
  public:
    static constexpr int maxRecords = 300;
    void append(const zPelMessage& msg);
    // The sender compared exactly, case included.
    bool is(const zPelMessage* msg) const;
    int count() const { return int(records_.size()); }
    const zPelMessage& at(int i) const { return records_[size_t(i)]; }
    void clear() { records_.clear(); }

  private:
    std::deque<zPelMessage> records_;
};

class zPelMsgQuery : public xDialog {
    Q_OBJECT
  public:
    zPelMsgQuery(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);
    ~zPelMsgQuery() override;

    void setupQuery(const zPelMessage* msg);
    int result() const { return result_; }
    const zPelMessageList& messages() const { return messages_; }
    xMultiLineFrame* textFrame() const { return text_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void buttonPressed(int id);
    void haveTextSelection(xMultiLineTextSelection sel);

  signals:
    void textSelected(xMultiLineTextSelection sel);
    void done(zPelMsgQuery* query);

  private:
    xWidgetResInfo path_;
    xMultiLineFrame* text_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    int result_ = 0;
    zPelMessageList messages_;
};

// The open pop-ups, owned; a new sender beyond the limit gets none.
class zPelMsgQueryList {
  public:
    static constexpr int maxOpen = 20;
    zPelMsgQueryList() = default;
    zPelMsgQueryList(const zPelMsgQueryList&) = delete;
    zPelMsgQueryList& operator=(const zPelMsgQueryList&) = delete;
    ~zPelMsgQueryList();

    zPelMsgQuery* find(const zPelMessage* msg) const;
    bool full() const { return queries_.size() >= maxOpen; }
    // False, taking nothing, when full.
    bool append(zPelMsgQuery* query);
    // Deletes it later: it may be the sender of the signal being handled.
    void remove(zPelMsgQuery* query);
    int count() const { return int(queries_.size()); }

  private:
    QList<zPelMsgQuery*> queries_;
};

class zPelInviteBox : public xDialog {
    Q_OBJECT
  public:
    zPelInviteBox(const xWidgetResInfo* path, QWidget* parent, const char* name,
                  const QObject* receiver, const char* slot, const zPelMessage* invite);
    ~zPelInviteBox() override;

    const QByteArray& channel() const { return channel_; }
    const QByteArray& inviter() const { return inviter_; }
    xLabel* label() const { return label_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void buttonClicked(int id);

  signals:
    void acknowledged(QString name);

  private:
    xWidgetResInfo path_;
    QByteArray channel_, inviter_;
    xLabel* label_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
};
