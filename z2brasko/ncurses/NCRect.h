// Positions, sizes and rectangles of the curses widgets: pairs of unsigned
// numbers that never fall below their floor (0 for a position, 1 for a
// size), with the text forms the debug log prints.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>

// Holds two unsigned numbers and raises each to a compile-time floor whenever it is set. The
// position type uses floor 0 and the size type floor 1, so a size never describes an empty area;
// NCSize(0, 12) becomes 1 by 12. The rectangle joins one of each, and the stream operators build
// its text from theirs.
template <uint32_t Floor> class NCPair {
  public:
    NCPair() : first_(Floor), second_(Floor) {}
    NCPair(uint32_t first, uint32_t second)
        : first_(std::max(first, floor_)), second_(std::max(second, floor_)) {}
    NCPair(const NCPair&) = default;
    NCPair& operator=(const NCPair& other) {
        if (this == &other) return *this;
        first_ = std::max(other.first_, floor_);
        second_ = std::max(other.second_, floor_);
        return *this;
    }
    bool operator==(const NCPair& other) const {
        return first_ == other.first_ && second_ == other.second_;
    }

  protected:
    // Must stay declared before the two numbers: members are initialised in declaration order, and
    // the constructor reads this floor while setting them.
    uint32_t floor_ = Floor;
    uint32_t first_;
    uint32_t second_;
};

class NCPos : public NCPair<0> {
  public:
    using NCPair::NCPair;
    uint32_t L() const { return first_; }
    uint32_t C() const { return second_; }
    void setL(uint32_t l) { first_ = std::max(l, floor_); }
    void setC(uint32_t c) { second_ = std::max(c, floor_); }
};

class NCSize : public NCPair<1> {
  public:
    using NCPair::NCPair;
    uint32_t H() const { return first_; }
    uint32_t W() const { return second_; }
    // Only small values are caught: a negative int converted to uint32_t becomes very large and
    // passes the floor.
    void setH(uint32_t h) { first_ = std::max(h, floor_); }
    void setW(uint32_t w) { second_ = std::max(w, floor_); }
};

struct NCRect {
    NCPos Pos;
    NCSize Sze;
    bool operator==(const NCRect& other) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const NCPos& p) {
    return os << "(" << p.L() << "," << p.C() << ")";
}
inline std::ostream& operator<<(std::ostream& os, const NCSize& s) {
    return os << "(" << s.H() << "-" << s.W() << ")";
}
// Position (2,5) with size 3 by 10 prints as [(2,5)(3-10)].
inline std::ostream& operator<<(std::ostream& os, const NCRect& r) {
    return os << "[" << r.Pos << r.Sze << "]";
}
