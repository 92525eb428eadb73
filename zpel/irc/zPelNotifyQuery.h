// The notify window: the notify list in a people table, and the poller
// that asks the server about one active entry at a time with WHO and tells
// of arrivals and departures.  The main window shows its lines, sends its
// greetings and starts and stops the polling.
#pragma once

#include <QTimer>

#include "zPelNotifyPoller.h"
#include "zPelPeopleQuery.h"

class zPelNotifyQuery : public zPelPeopleQuery {
    Q_OBJECT
  public:
    zPelNotifyQuery(const xWidgetResInfo* path, QWidget* parent = nullptr,
                    const char* caption = nullptr);
    ~zPelNotifyQuery() override;

    void startPolling();
    void stopPolling();
    static QByteArray getNick(const zPelMessage& reply) {
        return zPelPeopleEntry::nickFromWho(reply);
    }
    const QTimer* timer() const { return &timer_; }

  public slots:
    void messageIn(zPelMessage* reply);
    void pollList();

  signals:
    void updateList(zPelPeopleList* list);
    // An arrival or departure line for the main window's text area.
    void statusLine(const char* text);
    // The greeting of an arrived person, for the main window to send.
    void greeting(zPelMessage* msg);

  private:
    QTimer timer_;
    zPelNotifyPoller poller_;
};
