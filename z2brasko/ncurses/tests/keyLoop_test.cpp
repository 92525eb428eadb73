// The dispatcher's key loop on a real terminal (run inside a tmux pane by
// the layer's screen_test.sh): Tab and Ctrl-B, polling, and the keys typed
// ahead that only a return discards.
#include <gtest/gtest.h>

#include <cstdio>

#include "DispatchTestTree.h"
#include "TestScreen.h"

using namespace dispatchtest;

TEST(ScreenKeys, PollingDispatchesErrOnceAndKeepsTypeahead) {
    testScreen();
    Dialog dialog;
    dialog.dispatcher->ProcessInput(false);
    EXPECT_EQ(dialog.root->seen, std::vector<int>{ERR});

    // Keys come back last in, first out: Tab, Tab, Ctrl-B, then 'z'.
    ::ungetch('z');
    ::ungetch(2);
    ::ungetch(9);
    ::ungetch(9);
    dialog.root->seen.clear();
    dialog.dispatcher->ProcessInput(false);
    EXPECT_EQ(dialog.active(), "a"); // a, b, back to a
    EXPECT_EQ(dialog.a->seen, (std::vector<int>{'z', ERR}));
}

TEST(ScreenKeys, AReturnEndsTheLoopAndDropsTypeahead) {
    testScreen();
    Dialog dialog;
    dialog.a->SetActive(true);
    dialog.a->usedKey = 'r';
    // The root's InputDone stands for the dialog's end of input: after 'r'
    // a widget asked to return.
    dialog.root->onInputDone = [&] {
        if (!dialog.a->seen.empty() && dialog.a->seen.back() == 'r') dialog.dispatcher->SetReturn();
    };
    ::ungetch('q');
    ::ungetch('r');
    dialog.dispatcher->ProcessInput(true);
    EXPECT_EQ(dialog.a->seen, std::vector<int>{'r'});
    // 'q' was typed ahead and is gone: a poll finds nothing.
    dialog.a->seen.clear();
    dialog.root->onInputDone = nullptr;
    dialog.dispatcher->ProcessInput(false);
    EXPECT_EQ(dialog.a->seen, std::vector<int>{ERR});
}
