// The start-up class of the text front-end: it takes the terminal, asks its
// derived class for colours, title and contents, and gives the terminal
// back when it is destroyed.
#pragma once

#include <cstdio>

#include "NCursesAttributes.h"
#include "NCursesWindow.h"

class NCursesApplication : public z2nc::NCursesAttributes {
  public:
    explicit NCursesApplication(bool wantColors = true);
    NCursesApplication(const NCursesApplication&) = delete;
    NCursesApplication& operator=(const NCursesApplication&) = delete;

    virtual void init(bool wantColors);
    virtual int titlesize() { return 0; }
    virtual void title() {}
    virtual int useSLKs() { return -1; }
    virtual int run() = 0;
    ~NCursesApplication() override;
    virtual void handleArgs(int, char**) {}
    chtype foregroundAttr() const override;
    chtype backgroundAttr() const override;
    chtype inactiveAttr() const override;
    chtype labelAttr() const override;
    chtype dialogBackgroundAttr() const override;
    virtual chtype windowBackgroundAttr() const;
    virtual chtype titleAttr() const;

    int execute();
    static NCursesApplication* getApplication() { return application; }
    // Whether the terminal was resized since the last call; curses itself
    // learns of it only when it next reads a key.  The screen then has the
    // new size.
    static bool takeResize();
    bool isColored() const { return colored; }
    static int initTitleWindow(z2nc::NCursesWindow& win);

  protected:
    // Foreground and background of colour pairs 1 to 8; the base defines
    // the first six, the text front-end all of them.
    static const short pairColours[8][2];
    void definePairs(short count);

    bool colored;
    z2nc::NCursesWindow* rootWin = nullptr;

    static NCursesApplication* application;
    static z2nc::NCursesWindow* titleWin;
    static bool useStandardScreen;
    static SCREEN* terminalScreen;

  private:
    void openControllingTerminal();

    static FILE* terminalIn;
    static FILE* terminalOut;
};

// Runs the application object: 1 when there is none.
int startApplication(int argc, char** argv);
