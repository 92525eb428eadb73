// The modal server selection: the server table under a menu bar, with
// "Connect", "Disconnect" and "Cancel".  exec() answers 0 (nothing to do),
// 1 (connect to server() on port()) or 2 (disconnect).
#pragma once

#include <QMenu>
#include <QMenuBar>

#include "xLabel.h"
#include "xPshBtnFrame.h"
#include "zPelConnectDialog.h"
#include "zPelServerTable.h"
#include "zPelTableDialog.h"

class xServerQuery : public zPelTableDialog {
    Q_OBJECT
  public:
    xServerQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption);

    // The host of the last completed "Server Connect" (its Server line as
    // it was left), else the selected entry's server.
    QByteArray server() const;
    QByteArray port() const { return port_; }
    zPelServerTable* table() const { return pTable; }
    xPshBtnFrame* buttons() const { return pButtons; }
    QMenuBar* menuBar() const { return menuBar_; }
    zPelConnectDialog* connectDialog() const { return connect_; }

  public slots:
    void newList();
    void importList();
    void saveList();
    void newEntry();
    void editEntry();
    void deleteEntry();
    void loadList();
    void connectServer();
    void disconnectServer();
    void gotButton(int id);
    void doConnect(int status);
    void done(int result) override;
    void reject() override;
    void accept() override;
    void gotReturn();
    void serverSelected(int row);
    void gotoFirst();
    void gotoLast();

  signals:
    void msgToSocket(const char* text);

  private:
    xLabel* pLabel = nullptr;
    zPelServerTable* pTable = nullptr;
    xPshBtnFrame* pButtons = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* serverMenu_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    zPelConnectDialog* connect_ = nullptr;
    QByteArray port_, server_;
};
