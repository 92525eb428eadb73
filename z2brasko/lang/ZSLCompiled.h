// A definition's body prepared once for all its calls: a small tree whose
// parameters sit in numbered slots, integers without their boxes, the
// builtin behind each operator chosen, and each call of a defined name
// going to the body of the definition that would be chosen.  Only bodies
// made of what the rules fix are prepared: if and return, plain blocks (no
// loop, no declaration), constants, the parameters, the integer operators,
// && and ||, and calls of names that are neither special forms nor
// builtins.  Whatever may differ from one run to the next is checked as it
// is reached (a new definition of any name bumps the table's generation;
// the kinds of the values reached), and where a check fails, the rest is
// handed to the usual evaluation with exactly the values evaluated so far.
// The usual evaluation needs the call's scope, and a scope's parent: the
// scopes of the calls running at that moment are then made (materialized)
// with their parameters' values, and from then on the call reads its
// parameters from its scope.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZSLDeclaration.h"
#include "ZSLValue.h"

class ZSLBasicInterpreter;

// A value while a prepared body runs: an integer without its box, or any
// other value.
struct ZSLCompiledValue {
    int64_t integer = 0;
    // Null for an integer.
    ZSLValue boxed{ZSLNull()};
    bool isInteger() const { return boxed.isNull(); }
    ZSLValue value() const { return isInteger() ? ZSLValue(ZSLInteger(integer)) : boxed; }
    static ZSLCompiledValue of(int64_t n) {
        ZSLCompiledValue v;
        v.integer = n;
        return v;
    }
    // A value known to be no integer (void, a boolean).
    static ZSLCompiledValue other(ZSLValue value) {
        ZSLCompiledValue v;
        v.boxed = std::move(value);
        return v;
    }
    static ZSLCompiledValue of(ZSLValue value) {
        ZSLCompiledValue v;
        if (value->isInteger())
            v.integer = static_cast<ZSLIntegerRep*>(value.rep())->value();
        else
            v.boxed = std::move(value);
        return v;
    }
};

class ZSLCompiledBody {
  public:
    // Parameters and arguments of a call that is prepared.
    static constexpr int maxParameters = 4;

    // Null where the body holds anything that is not prepared.
    // The root holds the definition.
    static std::unique_ptr<ZSLCompiledBody>
    compile(const ZSLDeclTermRep& declaration, const ZSLValue& body, ZSLBasicInterpreter* root);

    // Runs the body for a call made from the scope `caller`, as
    // callWithArguments would run it in a new child scope of the caller.
    ZSLValue run(ZSLBasicInterpreter* caller, const ZSLValue* arguments, int n) const;

    struct Node;
    struct Step;
    struct Frame;
    struct Runner;

  private:
    ZSLCompiledBody() = default;
    // True with the result's integer in x, false with the result in v.
    __attribute__((always_inline)) inline bool runFrame(Frame& frame, int64_t& x,
                                                        ZSLCompiledValue& v) const;

    std::vector<Node> nodes_;
    // A block's statements as steps; a value's node.
    std::vector<Step> code_;
    int top_ = -1;
    // The body as written is a block (run as a sequence of statements) or a
    // value (evaluated).
    bool isBlock_ = false;
    const ZSLDeclTermRep* declaration_ = nullptr;
    int parameters_ = 0;
    ZSLBasicInterpreter* root_ = nullptr;
    // The root's count of definitions made.
    const uint64_t* generation_ = nullptr;
    // The operator names of the body, each of which a definition could take.
    std::vector<const ZSLSymbolRep*> operators_;
    // The generation of the definitions at which none of the operators had a
    // definition (0: not so at the last check).
    mutable uint64_t plainAt_ = 0;
};

struct ZSLCompiledBody::Node {
    // Logical: && and ||.
    enum Kind : unsigned char { Constant, Parameter, Operator, Logical, Call };
    explicit Node(Kind k) : kind(k) {}
    Kind kind;
    signed char code = 0;
    int arguments = 0;
    // A call's interned name.
    int name = -1;
    // Children: the operands, the call's arguments.
    int child[maxParameters] = {-1, -1, -1, -1};
    int slot = -1;
    ZSLCompiledValue constant;
    // The value as written: the parameter's name, the operator's or call's
    // term.
    const ZSLValue* source = nullptr;
    // For a call: the definition it reaches with integer arguments, found at
    // the generation `resolvedAt` (null target: the usual evaluation).
    mutable uint64_t resolvedAt = 0;
    mutable const ZSLCompiledBody* target = nullptr;
};

// A statement of a block, the blocks it holds laid out one after another.
struct ZSLCompiledBody::Step {
    enum Op : unsigned char {
        // Evaluates the node, dropping its result.
        Evaluate,
        // Goes on where the node (the condition) is true, else to target.
        If,
        Jump,
        // Ends with the node's value (-1: void).
        Return,
        // The end of the body, without return.
        End
    };
    Op op;
    int node;
    int target;
    // An if's condition as written.
    const ZSLValue* source;
};
