/*
 * Runs parseOptions over a table of argument lists and compares the two option values, the help
 * flag and the string of unknown letters.
 */
#include "Options.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {
struct Case {
    std::vector<std::string> args;
    std::optional<std::string> f, m;
    bool h;
    std::string unknown;
};
} // namespace

TEST(Options, GetoptsRules) {
    // A plain word or a lone "-" ends the options, so the -h after it is not seen. "--" does not:
    // its second dash is read as an unknown letter and parsing goes on. An empty -f value counts
    // as no value, and a repeated option takes the last one.
    const Case cases[] = {
        {{}, {}, {}, false, ""},
        {{"-f", "probe"}, "probe", {}, false, ""},
        {{"-fprobe"}, "probe", {}, false, ""},
        {{"-f", "-h"}, "-h", {}, false, ""}, // the next argument, whatever it looks like
        {{"-f"}, {}, {}, false, ""},
        {{"-x", "-f", "name"}, "name", {}, false, "x"},
        {{"-hf", "name"}, "name", {}, true, ""},
        {{"-xh"}, {}, {}, true, "x"},
        {{"name", "-h"}, {}, {}, false, ""},
        {{"-", "-h"}, {}, {}, false, ""},
        {{"--", "-h"}, {}, {}, true, "-"},
        {{"-m", "secure"}, {}, "secure", false, ""},
        {{"-f", "a", "-f", "b"}, "b", {}, false, ""},
        {{"-f", "", "-m", "x"}, {}, "x", false, ""},
        {{"-f", "a", "rest", "-h"}, "a", {}, false, ""},
    };
    for (const auto& c : cases) {
        Options o = parseOptions(c.args);
        std::string joined;
        for (auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(o.opt_f, c.f);
        EXPECT_EQ(o.opt_m, c.m);
        EXPECT_EQ(o.opt_h, c.h);
        EXPECT_EQ(std::string(o.unknown.begin(), o.unknown.end()), c.unknown);
    }
}
