// The program box: a window of its own listing the programs, with a tool
// bar to add, edit, delete and move them. The list belongs to the main
// window.
#pragma once

#include <KMainWindow>

class KToolBar;
class QMenu;
class QPoint;
class rcfile;
class telvWidget;
struct channelList;

class telvTVChannelWidget : public KMainWindow {
    Q_OBJECT
  public:
    telvTVChannelWidget(QWidget* parent, const char* name, rcfile* settings);
    void setContextMenu(QMenu* m);
    telvWidget* view() const { return widget; }

  public slots:
    void newChannelListSLOT(channelList* list);
    void activeChannelChangedSLOT();
    void toggleVisibilitySLOT(QPoint* at);
    void buttonsSLOT(int id);
    void channelSelectedEmitSLOT(int row);
    void channelEditEmitSLOT();
    void moveItemSLOT(int from, int to);

  signals:
    void channelSelectedSIGNAL();
    void addChannelSIGNAL();
    void editChannelSIGNAL();
    void deleteChannelSIGNAL();
    void copyChannelSIGNAL();
    void pasteChannelSIGNAL();

  protected:
    // Closing only hides the box.
    void closeEvent(QCloseEvent* e) override;

  private:
    void rebuild();

    KToolBar* toolBar_;
    telvWidget* widget;
    rcfile* settings;
    channelList* channels = nullptr;
    bool busy = false;
};
