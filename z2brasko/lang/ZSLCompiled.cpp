// Preparing a definition's body once, and running it (see ZSLCompiled.h).
// Each part of the runner names the part of the usual evaluation it stands
// for; where a check fails, the usual evaluation goes on from there.
#include "ZSLCompiled.h"

#include "ZSLBlock.h"
#include "ZSLDispatch.h"
#include "ZSLInterpreter.h"
#include "ZSLLog.h"
#include "ZSLStackGuard.h"

struct ZSLCompiledBody::Frame {
    const ZSLCompiledBody* body;
    // The frame of the prepared call that made this one, or null; then the
    // scope the call was made from.
    Frame* parent;
    ZSLBasicInterpreter* caller;
    // The call's scope, once something needs it: the parameters are then
    // read from it.
    std::unique_ptr<ZSLBasicInterpreter> scope;
    ZSLCompiledValue slots[maxParameters];
};

namespace {
constexpr int maxDepth = 32;

bool isArithmetic(int code) {
    return code >= DC_PLUS && code <= DC_MOD && code != DC_NEGATE;
}
bool isComparison(int code) {
    return code >= DC_EQUAL && code <= DC_GE;
}

// A block that runs as a plain sequence in the scope given: no loop, no
// declaration of its own.
const ZSLBlockRep* sequenceBlock(const ZSLValue& value) {
    if (value.isNull() || !value->isBlock()) return nullptr;
    const ZSLBlockRep* b = static_cast<ZSLBlockRep*>(value.rep());
    if (b->blocktype() != 0) return nullptr;
    for (const ZSLStatement& s : b->statements())
        if (s->type() == 0 && static_cast<ZSLEvaluationStatementRep*>(s.rep())->isDeclaration())
            return nullptr;
    return b;
}

class Compiler {
  public:
    Compiler(const ZSLDeclTermRep& declaration, std::vector<ZSLCompiledBody::Node>& nodes,
             std::vector<ZSLCompiledBody::Step>& code, std::vector<const ZSLSymbolRep*>& operators)
        : declaration_(declaration), nodes_(nodes), code_(code), operators_(operators) {}

    int expression(const ZSLValue& value, int depth) {
        if (depth > maxDepth) return -1;
        ZSLValueType kind = value->kind();
        if (kind < ZT_SYMBOL) return constant(value);
        if (kind == ZT_SYMBOL) {
            const ZSLSymbolRep* s = static_cast<ZSLSymbolRep*>(value.rep());
            return s->isQuoted() ? constant(value) : parameter(value, s);
        }
        if (kind != ZT_TERM) return -1;
        const ZSLTermRep* t = static_cast<ZSLTermRep*>(value.rep());
        if (t->isQuoted()) return -1;
        int code = zslDispatchCode(t);
        bool op = (isArithmetic(code) || isComparison(code)) && t->size() == 2;
        // && and || are the language's own whatever is defined.
        bool logical = (code == DC_LOGAND || code == DC_LOGOR) && t->size() == 2;
        if (!op && !logical && (code != DC_NONE || t->size() > ZSLCompiledBody::maxParameters))
            return -1;
        ZSLCompiledBody::Node node(op        ? ZSLCompiledBody::Node::Operator
                                   : logical ? ZSLCompiledBody::Node::Logical
                                             : ZSLCompiledBody::Node::Call);
        node.code = static_cast<signed char>(code);
        node.arguments = t->size();
        node.source = &value;
        node.name = t->symbolRep()->internedName();
        for (int i = 0; i < t->size(); ++i)
            if ((node.child[i] = expression(t->at(i), depth + 1)) < 0) return -1;
        if (op) operators_.push_back(t->symbolRep());
        return add(std::move(node));
    }

    // The statements of a block that runs as a sequence, one step after
    // another; false where one is not prepared.
    bool sequence(const ZSLBlockRep* block, int depth) {
        if (!block || depth > maxDepth) return false;
        for (const ZSLStatement& s : block->statements())
            if (!statement(s, depth + 1)) return false;
        return true;
    }

    // The step that ends a body without return.
    void end() { emit(ZSLCompiledBody::Step::End, -1, nullptr); }

  private:
    bool statement(const ZSLStatement& s, int depth) {
        switch (s->type()) {
        case 0: {
            const ZSLEvaluationStatementRep* e = static_cast<ZSLEvaluationStatementRep*>(s.rep());
            if (e->isBlock()) return sequence(sequenceBlock(e->value()), depth);
            if (e->isDeclaration()) return false;
            int node = expression(e->value(), depth);
            return node >= 0 && emit(ZSLCompiledBody::Step::Evaluate, node, nullptr) >= 0;
        }
        case 3: {
            const ZSLValue& v = static_cast<ZSLReturnStatementRep*>(s.rep())->value();
            int node = v.isNull() ? -1 : expression(v, depth);
            return (v.isNull() || node >= 0) &&
                   emit(ZSLCompiledBody::Step::Return, node, nullptr) >= 0;
        }
        case 4: {
            // The condition's step goes on to the then part or jumps past
            // it, to the else part where there is one.
            const ZSLIfThenElseStatementRep* i = static_cast<ZSLIfThenElseStatementRep*>(s.rep());
            int condition = expression(i->condition(), depth);
            if (condition < 0) return false;
            int test = emit(ZSLCompiledBody::Step::If, condition, &i->condition());
            if (!part(i->part(true), depth)) return false;
            if (!i->part(false)) {
                code_[test].target = here();
                return true;
            }
            int jump = emit(ZSLCompiledBody::Step::Jump, -1, nullptr);
            code_[test].target = here();
            if (!part(i->part(false), depth)) return false;
            code_[jump].target = here();
            return true;
        }
        default:
            // break and continue, which end the body with their message.
            return false;
        }
    }

    bool part(const ZSLBlockRep* block, int depth) {
        return block && sequence(sequenceBlock(ZSLValue(const_cast<ZSLBlockRep*>(block))), depth);
    }

    int emit(ZSLCompiledBody::Step::Op op, int node, const ZSLValue* source) {
        code_.push_back({op, node, -1, source});
        return here() - 1;
    }
    int here() const { return static_cast<int>(code_.size()); }

    int constant(const ZSLValue& value) {
        ZSLCompiledBody::Node node(ZSLCompiledBody::Node::Constant);
        node.constant = ZSLCompiledValue::of(value);
        node.source = &value;
        return add(std::move(node));
    }

    int parameter(const ZSLValue& value, const ZSLSymbolRep* s) {
        // The parameter entered last of a name is the one found.
        for (int i = declaration_.size(); i > 0; --i) {
            if (declaration_.fieldNameId(i - 1) != s->internedName()) continue;
            ZSLCompiledBody::Node node(ZSLCompiledBody::Node::Parameter);
            node.slot = i - 1;
            node.source = &value;
            return add(std::move(node));
        }
        return -1;
    }

    int add(ZSLCompiledBody::Node node) {
        nodes_.push_back(std::move(node));
        return static_cast<int>(nodes_.size()) - 1;
    }

    const ZSLDeclTermRep& declaration_;
    std::vector<ZSLCompiledBody::Node>& nodes_;
    std::vector<ZSLCompiledBody::Step>& code_;
    std::vector<const ZSLSymbolRep*>& operators_;
};
} // namespace

std::unique_ptr<ZSLCompiledBody> ZSLCompiledBody::compile(const ZSLDeclTermRep& declaration,
                                                          const ZSLValue& body,
                                                          ZSLBasicInterpreter* root) {
    if (declaration.size() > maxParameters || body.isNull()) return nullptr;
    for (int i = 0; i < declaration.size(); ++i)
        if (!declaration.fieldDeclaration(i)->isDeclaration()) return nullptr;
    std::unique_ptr<ZSLCompiledBody> c(new ZSLCompiledBody);
    Compiler compiler(declaration, c->nodes_, c->code_, c->operators_);
    c->isBlock_ = body->isBlock();
    if (c->isBlock_) {
        if (!compiler.sequence(sequenceBlock(body), 0)) return nullptr;
        compiler.end();
    } else if ((c->top_ = compiler.expression(body, 0)) < 0) {
        return nullptr;
    }
    c->declaration_ = &declaration;
    c->parameters_ = declaration.size();
    c->root_ = root;
    c->generation_ = &root->definitions_->generation;
    return c;
}

struct ZSLCompiledBody::Runner {
    Frame& f;
    const Node* nodes;

    // Whether the operators of the body are still the builtins'.
    bool plain() const { return f.body->plainAt_ == *f.body->generation_; }

    // The call's scope, made where it is not yet, with those of the
    // prepared calls it runs in: the usual evaluation is about to see them.
    ZSLBasicInterpreter* scope() {
        if (f.scope) return f.scope.get();
        std::vector<Frame*> chain;
        for (Frame* x = &f; x && !x->scope; x = x->parent)
            chain.push_back(x);
        for (size_t i = chain.size(); i > 0; --i) {
            Frame* x = chain[i - 1];
            ZSLBasicInterpreter* parent = x->parent ? x->parent->scope.get() : x->caller;
            ZSLValue arguments[maxParameters] = {ZSLNull(), ZSLNull(), ZSLNull(), ZSLNull()};
            int n = x->body->parameters_;
            for (int k = 0; k < n; ++k)
                arguments[k] = x->slots[k].value();
            x->scope.reset(parent->newChild());
            x->scope->enterParameters(*x->body->declaration_, arguments, n);
        }
        return f.scope.get();
    }

    // The integer of a constant or a parameter read from its slot: no
    // effect, so that where this gives up the node is evaluated as usual.
    __attribute__((always_inline)) bool leaf(const Node& node, int64_t& x) const {
        if (node.kind == Node::Constant) {
            x = node.constant.integer;
            return node.constant.isInteger();
        }
        if (node.kind != Node::Parameter || f.scope) return false;
        const ZSLCompiledValue& slot = f.slots[node.slot];
        x = slot.integer;
        return slot.isInteger();
    }

    // The same for those and for an integer operator on two of them.
    __attribute__((always_inline)) bool quick(int index, int64_t& x) const {
        const Node& node = nodes[index];
        if (node.kind != Node::Operator) return leaf(node, x);
        int64_t a, b;
        return !isComparison(node.code) && leaf(nodes[node.child[0]], a) &&
               leaf(nodes[node.child[1]], b) && plain() && zslIntegerArithmetic(node.code, a, b, x);
    }

    ZSLCompiledValue value(int index) {
        int64_t x;
        ZSLCompiledValue v;
        if (evaluate(index, x, v)) return ZSLCompiledValue::of(x);
        return v;
    }

    // Evaluates a node: true with its integer in x, false with its value in
    // v.  Integers go from node to node without their boxes.
    __attribute__((always_inline)) bool evaluate(int index, int64_t& x, ZSLCompiledValue& v) {
        if (quick(index, x)) return true;
        const Node& node = nodes[index];
        if (node.kind == Node::Call) return call(node, x, v);
        return evaluateOther(node, x, v);
    }

    __attribute__((noinline)) bool evaluateOther(const Node& node, int64_t& x,
                                                 ZSLCompiledValue& v) {
        switch (node.kind) {
        case Node::Constant:
            v = node.constant;
            return false;
        case Node::Parameter:
            v = f.scope ? ZSLCompiledValue::of(f.scope->evaluate(*node.source))
                        : f.slots[node.slot];
            break;
        case Node::Logical:
            logical(node, v);
            return false;
        default:
            if (operation(node, x, v)) return true;
            break;
        }
        if (!v.isInteger()) return false;
        x = v.integer;
        return true;
    }

    // evaluateLogical and logicalStep: a chain nested to the left gives
    // what its steps one after another give.
    void logical(const Node& node, ZSLCompiledValue& v) {
        bool isAnd = node.code == DC_LOGAND;
        const char* op = isAnd ? "&&" : "||";
        ZSLValue l = value(node.child[0]).value();
        if (!l->isBoolean()) {
            ZSL_LOG(3, 29, "Logical operator %s not allowed with non boolean argument %s", op,
                    zslLogText(l).c_str());
            v = ZSLCompiledValue::other(ZSLVoid());
            return;
        }
        bool lv = static_cast<ZSLBooleanRep*>(l.rep())->value();
        if (isAnd != lv) {
            v = ZSLCompiledValue::other(ZSLBoolean(lv));
            return;
        }
        ZSLValue r = value(node.child[1]).value();
        if (r->isBoolean()) {
            v = ZSLCompiledValue::other(std::move(r));
            return;
        }
        ZSL_LOG(3, 29, "Logical operator %s not allowed with non boolean argument %s", op,
                zslLogText(r).c_str());
        v = ZSLCompiledValue::other(ZSLVoid());
    }

    // evaluateArguments and combineArguments.
    bool operation(const Node& node, int64_t& x, ZSLCompiledValue& v) {
        int64_t a, b;
        ZSLCompiledValue va, vb;
        bool ia = evaluate(node.child[0], a, va);
        bool ib = evaluate(node.child[1], b, vb);
        if (ia && ib && plain()) {
            if (!isComparison(node.code) && zslIntegerArithmetic(node.code, a, b, x)) return true;
            if (isComparison(node.code)) {
                v = ZSLCompiledValue::other(ZSLBoolean(zslCompareIntegers(node.code, a, b)));
                return false;
            }
        }
        return operationAsUsual(node, ia, a, va, ib, b, vb, x, v);
    }

    __attribute__((noinline)) bool operationAsUsual(const Node& node, bool ia, int64_t a,
                                                    const ZSLCompiledValue& va, bool ib, int64_t b,
                                                    const ZSLCompiledValue& vb, int64_t& x,
                                                    ZSLCompiledValue& v) {
        const ZSLTermRep* t = static_cast<ZSLTermRep*>(node.source->rep());
        v = ZSLCompiledValue::of(
            scope()->combineArguments(t, node.code, ia ? ZSLValue(ZSLInteger(a)) : va.value(),
                                      ib ? ZSLValue(ZSLInteger(b)) : vb.value()));
        if (!v.isInteger()) return false;
        x = v.integer;
        return true;
    }

    // evaluateCall, and callWithArguments where the definition it would
    // choose is prepared too.
    bool call(const Node& node, int64_t& x, ZSLCompiledValue& v) {
        // The arguments go straight into the slots of the call they are for.
        Frame callee{node.target, &f, nullptr, nullptr, {}};
        ZSLCompiledValue* arguments = callee.slots;
        bool integers = true;
        int n = node.arguments;
        for (int i = 0; i < n; ++i) {
            int64_t a;
            if (evaluate(node.child[i], a, arguments[i]))
                arguments[i].integer = a;
            else
                integers = false;
        }
        if (node.resolvedAt != *f.body->generation_) resolve(node);
        if (!node.target || !integers || !zslStackHasRoom())
            return callAsUsual(node, arguments, x, v);
        ZSLRecursionFrame recursion(node.name);
        callee.body = node.target;
        return node.target->runFrame(callee, x, v);
    }

    __attribute__((noinline)) bool callAsUsual(const Node& node, const ZSLCompiledValue* arguments,
                                               int64_t& x, ZSLCompiledValue& v) {
        const ZSLTermRep* t = static_cast<ZSLTermRep*>(node.source->rep());
        int n = node.arguments;
        ZSLValue boxed[maxParameters] = {ZSLNull(), ZSLNull(), ZSLNull(), ZSLNull()};
        bool integers = true;
        for (int i = 0; i < n; ++i) {
            boxed[i] = arguments[i].value();
            integers = integers && arguments[i].isInteger();
        }
        if (node.target && integers) {
            // What callWithArguments does when the stack is used up.
            zslStackUsedUp(ZSLBasicInterpreter::evaluatedTerm(t, boxed, n));
            v = ZSLCompiledValue::other(ZSLVoid());
            return false;
        }
        ZSLBasicInterpreter* s = scope();
        ZSLValue result{ZSLNull()};
        if (s->hasDefinition(t->symbolRep()))
            result = f.body->root_->callWithArguments(t, boxed, n, s);
        if (result.isNull())
            result =
                s->evaluateUndefined(ZSLBasicInterpreter::evaluatedTerm(t, boxed, n), node.code);
        v = ZSLCompiledValue::of(std::move(result));
        if (!v.isInteger()) return false;
        x = v.integer;
        return true;
    }

    // Which definition a call of integer arguments reaches, where the
    // declarations decide it by the arguments' kinds alone.
    __attribute__((noinline)) void resolve(const Node& node) const {
        const ZSLTermRep* t = static_cast<ZSLTermRep*>(node.source->rep());
        node.resolvedAt = *f.body->generation_;
        node.target = nullptr;
        ZSLBasicInterpreter* root = f.body->root_;
        const ZSLBasicInterpreter::DefinitionTable& table = *root->definitions_;
        auto [first, end] = table.entries.equal_range(t->name());
        for (auto it = first; it != end; ++it) {
            int taken = takesIntegers(*it->second.declaration.rep(), node.arguments);
            if (taken < 0) return;
            if (taken == 0) continue;
            node.target = ZSLBasicInterpreter::compiledBody(it->second, root);
            return;
        }
    }

    // 1 where a declaration takes every call of n integers, 0 where it takes
    // none, -1 where that depends on their values.
    static int takesIntegers(const ZSLDeclTermRep& declaration, int n) {
        if (declaration.size() != n) return 0;
        for (int i = 0; i < n; ++i) {
            ZSLValue field = declaration.fieldDeclaration(i);
            if (!field->isDeclaration()) return 0;
            const ZSLDeclarationRep* d = static_cast<ZSLDeclarationRep*>(field.rep());
            if (!d->looksAtKindOnly()) return -1;
            if (!d->allowsAnyInteger()) return 0;
        }
        return 1;
    }

    // evaluateCondition, where the condition is to give true or false: 1
    // or 0; where it gives anything else, the message.
    __attribute__((always_inline)) int truth(const Step& step) {
        const Node& node = nodes[step.node];
        int64_t x, y;
        if (node.kind == Node::Operator && isComparison(node.code) && quick(node.child[0], x) &&
            quick(node.child[1], y) && plain())
            return zslCompareIntegers(node.code, x, y);
        return truthAsUsual(step);
    }

    __attribute__((noinline)) int truthAsUsual(const Step& step) {
        const Node& node = nodes[step.node];
        ZSLValue result{ZSLNull()};
        if (node.kind == Node::Operator && isComparison(node.code)) {
            int64_t x, y;
            ZSLCompiledValue a, b;
            bool ia = evaluate(node.child[0], x, a);
            bool ib = evaluate(node.child[1], y, b);
            if (ia && ib && plain()) return zslCompareIntegers(node.code, x, y);
            if (ia) a.integer = x;
            if (ib) b.integer = y;
            const ZSLTermRep* t = static_cast<ZSLTermRep*>(node.source->rep());
            ZSLBasicInterpreter* s = scope();
            if (!s->hasDefinition(t->symbolRep()) && a.isInteger() && b.isInteger())
                return zslCompareIntegers(node.code, a.integer, b.integer);
            ZSLTerm evaluated(new ZSLTermRep(t->symbolRep()));
            evaluated->add(a.value());
            evaluated->add(b.value());
            result = s->evaluateEvaluated(evaluated, node.code);
        } else {
            result = value(step.node).value();
        }
        if (result->isBoolean()) return static_cast<ZSLBooleanRep*>(result.rep())->value() ? 1 : 0;
        ZSL_LOG(3, 27,
                "condition %s in if statement evaluates to %s, but only true and false are "
                "allowed",
                zslLogText(*step.source).c_str(), zslLogText(result).c_str());
        return 0;
    }

    // executeSequence and executeStatement over the steps: the result of
    // the return that ends them, in x (true) or v (false).
    bool steps(const Step* code, int64_t& x, ZSLCompiledValue& v) {
        for (const Step* s = code;;) {
            switch (s->op) {
            case Step::Evaluate:
                // Its result is dropped.
                evaluate(s->node, x, v);
                v = ZSLCompiledValue();
                ++s;
                break;
            case Step::If:
                s = truth(*s) ? s + 1 : code + s->target;
                break;
            case Step::Jump:
                s = code + s->target;
                break;
            case Step::Return:
                if (s->node >= 0) return evaluate(s->node, x, v);
                [[fallthrough]];
            default:
                v = ZSLCompiledValue::other(ZSLVoid());
                return false;
            }
        }
    }
};

inline bool ZSLCompiledBody::runFrame(Frame& frame, int64_t& x, ZSLCompiledValue& v) const {
    if (plainAt_ != *generation_) {
        plainAt_ = *generation_;
        for (const ZSLSymbolRep* op : operators_)
            if (root_->hasDefinition(op)) plainAt_ = 0;
    }
    Runner runner{frame, nodes_.data()};
    if (!isBlock_) return runner.evaluate(top_, x, v);
    return runner.steps(code_.data(), x, v);
}

ZSLValue ZSLCompiledBody::run(ZSLBasicInterpreter* caller, const ZSLValue* arguments, int n) const {
    Frame frame{this, nullptr, caller, nullptr, {}};
    for (int i = 0; i < n; ++i)
        frame.slots[i] = ZSLCompiledValue::of(arguments[i]);
    int64_t x;
    ZSLCompiledValue v;
    if (runFrame(frame, x, v)) return ZSLInteger(x);
    return v.boxed;
}
