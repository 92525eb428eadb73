// A Qt front-end driven directly in the test's thread on the offscreen
// platform, with shortcuts for building dialogs from ZSL text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "ZGuiQt.h"

// Gives a test its own front-end object and helpers that open dialogs from term text. The argument
// vector points into the strings of words, so start() fills words completely before it takes a
// pointer.
class ZGuiQtTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { useOffscreenQt(); }
    void start(bool noWindowManager = false) {
        words = {"qt"};
        vector.clear();
        if (noWindowManager) words.push_back("-no-wm");
        for (std::string& w : words)
            vector.push_back(w.data());
        // The closing null is not counted in argc, as for the arguments of main.
        vector.push_back(nullptr);
        argc = static_cast<int>(words.size());
        gui = std::make_unique<ZGuiQt>(argc, vector.data());
    }
    void SetUp() override { start(); }
    ZSLTerm dialog(const std::string& widget, const std::string& options = "") {
        ZSLPath path = options.empty() ? ZSLPath(ZSLNull())
                                       : ZSLPath(static_cast<ZSLPathRep*>(parsed(options).rep()));
        ZSLValue id = gui->Dialog(parsedTerm(widget), path);
        return ZSLTerm(static_cast<ZSLTermRep*>(id.rep()));
    }
    int64_t number(const ZSLTerm& id) {
        return static_cast<ZSLIntegerRep*>(id->at(0).rep())->value();
    }
    // A null id addresses the topmost dialog.
    ZSLTerm top() { return ZSLTerm(ZSLNull()); }

    std::vector<std::string> words;
    std::vector<char*> vector;
    int argc = 0;
    // Declared last, so it is destroyed first, while the argument strings still exist.
    std::unique_ptr<ZGuiQt> gui;
};
