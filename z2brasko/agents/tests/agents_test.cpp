// Every agent component built into the program: the broker makes it by its
// name, byte for byte, and it reports that name as a server.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "Z2Component.h"

namespace {
TEST(AgentComponents, MadeByExactNameAndReportTheirName) {
    for (const std::string& name : {std::string("anyagent"), std::string("ag_xf86config")}) {
        std::unique_ptr<Z2Component> c(createServer(name.c_str()));
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->name(), name);
        EXPECT_TRUE(c->isServer()) << name;
        EXPECT_FALSE(createClient(name.c_str())) << name << " is no client";
        for (const std::string& other : {name + " ", " " + name, name.substr(0, name.size() - 1)}) {
            std::unique_ptr<Z2Component> none(createServer(other.c_str()));
            EXPECT_FALSE(none) << '"' << other << '"';
        }
        std::string upper = name;
        for (char& ch : upper)
            ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        EXPECT_FALSE(std::unique_ptr<Z2Component>(createServer(upper.c_str()))) << upper;
    }
}
} // namespace
