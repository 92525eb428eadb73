// The keyboard map file that is installed: every model has a description and
// a "qt" entry of six Xkb component names.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "UITestSupport.h"
#include "ZGui.h"

TEST(KeyboardMapFile, EveryModelLoadsOnQt) {
    const std::string file = std::string(ZARN_SOURCE_DIR) + "/z2brasko/ui/keyboard.zsl";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::regex model("\n  \"([a-z-]+)\" :");
    int models = 0;
    for (std::sregex_iterator m(text.begin(), text.end(), model), end; m != end; ++m) {
        ++models;
        ZSLValue spec = ZGui::readKeyboardMap(ZSLString((*m)[1].str()), "qt", file);
        ASSERT_FALSE(spec.isNull()) << (*m)[1];
        ASSERT_TRUE(spec->isList()) << (*m)[1];
        EXPECT_EQ(spec->asList()->size(), 6) << (*m)[1];
    }
    EXPECT_GE(models, 10);
}
