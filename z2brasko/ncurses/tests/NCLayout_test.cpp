// The three layout passes over trees of plain test nodes: required sizes,
// spare space for stretchable children, spacers and frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NCLayout.h"
#include "debugStream.h"
#include "scratch_dir.h"

namespace {
class Node : public NCLayout {
  public:
    explicit Node(NCSize minimum = NCSize(1, 1)) : NCLayout(minimum, NCSize(25, 80)) {}
    Node* add(std::unique_ptr<Node> child) {
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }
    NCLayout* ParentLayout() override { return parent; }
    NCLayout* NextChildLayout(NCLayout* previous) override {
        if (!previous) return children.empty() ? nullptr : children.front().get();
        for (size_t i = 0; i + 1 < children.size(); ++i)
            if (children[i].get() == previous) return children[i + 1].get();
        return nullptr;
    }
    std::string text() {
        std::ostringstream os;
        os << rect();
        return os.str();
    }

    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

// A small tree language: "h" horizontal box, "v" vertical box, "f" framed
// box, "l" a leaf of 1 line by 4 columns, "s" a stretchable leaf, "p" a
// stretchable spacer; a box takes the nodes up to ")".
std::unique_ptr<Node> build(const char*& p) {
    auto node = std::make_unique<Node>();
    char kind = *p++;
    if (kind == 'l' || kind == 's') node->minSize() = NCSize(1, 4);
    node->setStretchable(kind == 's' || kind == 'p');
    node->setSpacer(kind == 'p');
    if (kind == 'h' || kind == 'v' || kind == 'f') {
        node->setHorizontal(kind == 'h');
        node->setFramed(kind == 'f');
        ++p; // "("
        while (*p != ')')
            node->add(build(p));
        ++p;
    }
    return node;
}

// The rectangles of the root (of minimum size rootMin) and its children.
std::string layout(const char* tree, NCSize rootMin = NCSize(1, 1)) {
    const char* p = tree;
    std::unique_ptr<Node> root = build(p);
    root->minSize() = rootMin;
    root->Activate();
    std::string out = root->text();
    for (auto& child : root->children)
        out += " " + child->text();
    return out;
}
} // namespace

TEST(NCGeometry, PairsKeepTheirFloor) {
    EXPECT_EQ(NCSize(0, 80), NCSize(1, 80));
    NCSize size(5, 5);
    size = NCSize(0, 3); // a size never holds 0
    EXPECT_EQ(size, NCSize(1, 3));
    EXPECT_EQ(NCPos(0, 0), NCPos());
    std::ostringstream os;
    os << NCRect{NCPos(0, 0), NCSize(25, 80)};
    EXPECT_EQ(os.str(), "[(0,0)(25-80)]");
}

TEST(NCLayoutPasses, Table) {
    const struct {
        const char* tree;
        NCSize rootMin;
        const char* want;
    } cases[] = {
        // a childless node takes its minimum; a framed one at least 2 by 2
        {"l", NCSize(2, 3), "[(0,0)(2-3)]"},
        {"f()", NCSize(1, 1), "[(0,0)(2-2)]"},
        {"f()", NCSize(3, 1), "[(0,0)(3-2)]"},
        // the only child fills the whole inner area, in both directions
        {"f(l)", NCSize(6, 10), "[(0,0)(6-10)] [(1,1)(4-8)]"},
        {"v(l)", NCSize(5, 9), "[(0,0)(5-9)] [(0,0)(5-9)]"},
        // three stretchable children share 10 spare columns: 3 each, the
        // tenth stays empty
        {"h(sss)", NCSize(1, 22), "[(0,0)(1-22)] [(0,0)(1-7)] [(0,7)(1-7)] [(0,14)(1-7)]"},
        // less spare space than stretchable children: nothing grows
        {"h(sss)", NCSize(1, 14), "[(0,0)(1-14)] [(0,0)(1-4)] [(0,4)(1-4)] [(0,8)(1-4)]"},
        // a spacer adds nothing, gets only what it stretches by, and moves
        // its followers by that
        {"h(lpl)", NCSize(1, 8), "[(0,0)(1-8)] [(0,0)(1-4)] [(0,4)(1-1)] [(0,4)(1-4)]"},
        {"h(lpl)", NCSize(1, 12), "[(0,0)(1-12)] [(0,0)(1-4)] [(0,4)(1-5)] [(0,8)(1-4)]"},
        // children fill the cross axis of their box
        {"v(ll)", NCSize(1, 9), "[(0,0)(2-9)] [(0,0)(1-9)] [(1,0)(1-9)]"},
        // a framed box places its children inside the frame
        {"f(ll)", NCSize(1, 1), "[(0,0)(4-6)] [(1,1)(1-4)] [(2,1)(1-4)]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout(c.tree, c.rootMin), c.want) << c.tree;
}

TEST(NCLayoutPasses, FramedHeightTwoHasInnerHeightOneAndIsLogged) {
    zarntest::ScratchDir dir("nclayout");
    std::string log = dir / "dbg";
    setenv("VA_ROVI_DBG", log.c_str(), 1);
    debugStream.start();
    Node root(NCSize(2, 5));
    root.setFramed(true);
    root.Activate();
    std::ostringstream os;
    os << root.inner();
    EXPECT_EQ(os.str(), "[(1,1)(1-3)]");
    unsetenv("VA_ROVI_DBG");
    debugStream.start(); // closes the file again
    std::ifstream in(log);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(second, "CalcDone NCLayout - [(0,0)(2-5)]");
}
