// The ZSL evaluator: one interpreter object per scope, variables, user
// definitions, and the four hooks through which derived interpreters add
// their own terms and the builtin library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZSLBlock.h"
#include "ZSLCompiled.h"
#include "ZSLDeclaration.h"
#include "ZSLPrepared.h"
#include "ZSLValue.h"

// Counts the changes to the layout of any scope's variable table on this
// thread, so that a remembered place of a variable is known to be current.
extern constinit thread_local uint64_t zslVariableEpoch __attribute__((tls_model("initial-exec")));

struct ZSLVariable {
    ZSLDeclaration declaration;
    ZSLValue value;
    ZSLStatement declaredBy;
};

class ZSLBasicInterpreter {
  public:
    explicit ZSLBasicInterpreter(ZSLBasicInterpreter* parent);
    ZSLBasicInterpreter(const ZSLBasicInterpreter&) = delete;
    ZSLBasicInterpreter& operator=(const ZSLBasicInterpreter&) = delete;
    virtual ~ZSLBasicInterpreter();
    // A scope is made for every block run and definition call; scopes come
    // from the same per-thread free lists as values.
    static void* operator new(size_t size) { return ZSLElementRep::operator new(size); }
    static void operator delete(void* p, size_t size) { ZSLElementRep::operator delete(p, size); }
    static void* operator new(size_t, std::align_val_t) = delete;

    virtual ZSLValue evaluateLocale(const ZSLLocale& locale);
    virtual ZSLBasicInterpreter* newChild() = 0;
    virtual ZSLValue evaluateComponentTerm(const ZSLTerm& term);
    virtual ZSLValue evaluateBuiltin(const ZSLTerm& term);

    ZSLValue evaluate(const ZSLValue& value) {
        // Variables, scalars and terms are what scripts evaluate most; the
        // other kinds are out of line.
        ZSLValueType kind = value->kind();
        if (kind == ZT_SYMBOL) {
            const ZSLSymbolRep* s = static_cast<ZSLSymbolRep*>(value.rep());
            return s->isQuoted() ? value : evaluateSymbol(s);
        }
        if (kind == ZT_TERM) return evaluateTerm(static_cast<const ZSLTerm&>(value));
        if (kind < ZT_SYMBOL) return value;
        return evaluateComposite(value);
    }
    // A statement's value, whose result is dropped: null where evaluating
    // it needed to make no result.
    ZSLValue evaluateStatementValue(const ZSLValue& value);
    // A condition of if or a loop: 1 or 0 for true or false; -1 for any
    // other result, which is left in `result`.
    int evaluateCondition(const ZSLValue& condition, ZSLValue& result);
    // The same with the condition's shape, worked out at the first call.
    int evaluateCondition(const ZSLValue& condition, ZSLValue& result, ZSLPrepared& prepared) {
        int truth = preparedTruth(condition, prepared);
        return truth >= 0 ? truth : evaluateCondition(condition, result);
    }
    // A block's plain evaluation statement, its result dropped: the shape
    // of its value is worked out at the first run.
    __attribute__((always_inline)) void runStatement(const ZSLValue& value, ZSLPrepared& prepared) {
        runStatement(value, zslPrepared(prepared, value, false));
    }
    // The same where the shape has been worked out.
    __attribute__((always_inline)) void runStatement(const ZSLValue& value, const ZSLPrepared& p) {
        if (p.form == ZSLPrepared::IntegerAssign) {
            if (preparedHolds(p) && runPreparedAssign(p)) return;
        } else if (p.form == ZSLPrepared::GrowInPlace) {
            if (preparedHolds(p) && runPreparedGrow(p)) return;
        }
        evaluateStatementValue(value);
    }
    // The integer comparison of a condition, as zslCompareIntegers gives
    // it; -1 where the condition is to be evaluated as usual.
    __attribute__((always_inline)) int preparedTruth(const ZSLValue& condition,
                                                     ZSLPrepared& prepared) {
        return preparedTruth(zslPrepared(prepared, condition, true));
    }
    __attribute__((always_inline)) int preparedTruth(const ZSLPrepared& p) {
        int64_t x, y;
        if (p.form == ZSLPrepared::IntegerComparison && preparedHolds(p) && preparedVariables(p) &&
            integerOf(p.a, p.found.a, x) && integerOf(p.b, p.found.b, y))
            return zslCompareIntegers(p.code, x, y);
        return -1;
    }
    void declareVariable(const ZSLDeclaration& declaration, const ZSLSymbol& name,
                         const ZSLValue& value);
    ZSLValue evaluateDeclare(const ZSLTerm& term, const ZSLStatement& statement);
    bool isLocalVariable(const std::string& name) const;
    bool isVariable(const std::string& name) const;
    ZSLValue variableValue(const std::string& name) const;
    void undeclareVariable(const std::string& name);
    ZSLValue evaluateTerm(const ZSLTerm& term);
    ZSLValue evaluateBlock(const ZSLBlock& block);

    // Whether a scope made by newChild would hold nothing but the variables
    // declared in it (asked once per scope).
    bool scopesHoldOnlyVariables() const {
        if (plainScopes_ < 0) plainScopes_ = childScopesHoldOnlyVariables() ? 1 : 0;
        return plainScopes_ == 1;
    }

    ZSLBasicInterpreter* parent() const { return parent_; }
    ZSLBasicInterpreter* root() const { return root_; }

  protected:
    // A derived interpreter answers true when its evaluateComponentTerm
    // never handles a term named like an operator, a special form or a
    // builtin ("%plus", "%assign", "list", "add", "size" ...) and its
    // evaluateBuiltin is ZSLInterpreter's for them.  Such terms then skip
    // the component hook and take the same shortcuts as in a plain
    // ZSLInterpreter (integer operators, assignment to a variable, add).
    // Asked once per scope.
    virtual bool keepsFastPaths() const { return false; }
    // A derived interpreter answers true when the scopes its newChild makes
    // hold nothing of their own but their variables: no state that a term
    // evaluated in them sets and that their end releases or reports.  A
    // block that declares no variable then runs in the scope that runs it,
    // since its own scope would stay empty and end without effect.
    virtual bool childScopesHoldOnlyVariables() const;

    ZSLValue evaluateLogical(const ZSLValue& left, const ZSLValue& right, bool isAnd);
    // One && or || whose left operand has been evaluated.
    ZSLValue logicalStep(const ZSLValue& left, const ZSLValue& right, bool isAnd);
    ZSLValue evaluateAssign(const ZSLTerm& term);
    void assignVariable(const ZSLValue& target, ZSLValue value);
    ZSLValue evaluateDefine(const ZSLTerm& term);
    ZSLValue callDefinition(const ZSLTerm& term, ZSLBasicInterpreter* caller);
    // The same for a term of n evaluated arguments, asked of the root.
    ZSLValue callWithArguments(const ZSLTermRep* t, const ZSLValue* arguments, int n,
                               ZSLBasicInterpreter* caller);
    ZSLValue evaluateListDeclaration(const ZSLTerm& term);
    ZSLValue evaluateDebug(const ZSLTerm& term);
    ZSLValue dumpDefinitions(const ZSLTerm& term);

  private:
    friend class ZSLCompiledBody;
    friend struct ZSLCompiledBody::Runner;
    struct Definition {
        ZSLDeclTerm declaration;
        ZSLValue body;
        // The body prepared for its calls, made at the first (null where it
        // is not prepared).
        mutable std::unique_ptr<ZSLCompiledBody> compiled;
        mutable bool compileTried = false;
    };
    using Definitions = std::multimap<std::string, Definition>;
    // The user definitions, which only the root holds: made at the first
    // define, so that the scope of every block and call stays small.
    struct DefinitionTable {
        // Name order, several entries per name.
        Definitions entries;
        // By interned name: whether entries has one, so that terms of other
        // names skip the table.
        std::vector<unsigned char> definedNames;
        // The entries of the name called last (by interned name), kept until
        // the next definition: recursive calls ask for the same name.
        int calledName = -1;
        Definitions::const_iterator calledFirst, calledEnd;
        // Counts the definitions made: what a prepared body found out about
        // the definitions holds while it is unchanged.
        uint64_t generation = 1;
    };
    static const ZSLCompiledBody* compiledBody(const Definition& d, ZSLBasicInterpreter* root) {
        if (!d.compileTried) {
            d.compileTried = true;
            d.compiled = ZSLCompiledBody::compile(*d.declaration.rep(), d.body, root);
        }
        return d.compiled.get();
    }
    struct Slot {
        int name;
        ZSLVariable variable;
        Slot(int n, ZSLVariable v) : name(n), variable(std::move(v)) {}
        // A parameter, made in its place.
        Slot(int n, ZSLDeclaration declaration, const ZSLValue& value)
            : name(n), variable{std::move(declaration), value, ZSLStatement(ZSLNull())} {}
    };
    // A scope's table comes from the free lists the scope itself comes from:
    // a definition call enters its parameters into a fresh one.
    template <class T> struct PoolAllocator {
        using value_type = T;
        PoolAllocator() = default;
        template <class U> PoolAllocator(const PoolAllocator<U>&) {}
        T* allocate(size_t n) {
            return static_cast<T*>(ZSLElementRep::operator new(n * sizeof(T)));
        }
        void deallocate(T* p, size_t n) { ZSLElementRep::operator delete(p, n * sizeof(T)); }
        bool operator==(const PoolAllocator&) const { return true; }
    };

    ZSLValue evaluateSymbol(const ZSLSymbolRep* symbol) {
        if (ZSLVariable* v = findVariable(symbol)) return v->value;
        return undeclaredVariable(symbol);
    }
    ZSLValue undeclaredVariable(const ZSLSymbolRep* symbol);
    bool takesShortcut(const ZSLTermRep* t) const {
        return t->size() == 2 && !t->isQuoted() && hooksArePlain() &&
               !hasDefinition(t->symbolRep());
    }
    bool hasDefinition(const ZSLSymbolRep* name) const {
        const DefinitionTable* table = root_->definitions_.get();
        if (!table) return false;
        size_t id = static_cast<size_t>(name->internedName());
        const std::vector<unsigned char>& defined = table->definedNames;
        return id < defined.size() && defined[id];
    }
    ZSLValue evaluateArguments(const ZSLTermRep* t, int code);
    ZSLValue combineArguments(const ZSLTermRep* t, int code, ZSLValue a, ZSLValue b);
    ZSLValue evaluateChain(const ZSLTermRep* top);
    bool assignInPlace(const ZSLValue& target, const ZSLValue& value);
    // What a constant or a variable evaluates to, without copying it; null
    // for any other argument, whose evaluation may have effects (and for an
    // undeclared name, whose evaluation logs).
    const ZSLValue* inertArgument(const ZSLValue& argument) const;
    // The variable of the first operand, where it is one, goes to *first.
    bool integerArguments(const ZSLTermRep* t, int64_t& x, int64_t& y,
                          ZSLVariable** first = nullptr) const;
    ZSLValue assignArguments(const ZSLTermRep* t, bool& assigned);
    bool assignInteger(const ZSLValue& target, const ZSLValue& value);
    // Stores the integer result of an assignment in the variable it would
    // find (null: none).  Where only the variable holds its integer, the new
    // integer may take the old one's place, as no one else can see the
    // change.
    __attribute__((always_inline)) void storeInteger(const ZSLValue& target, ZSLVariable* v,
                                                     int64_t r) {
        if (v && v->value->isInteger() && v->value->referenceCount() == 1) {
            ZSLIntegerRep* held = static_cast<ZSLIntegerRep*>(v->value.rep());
            int64_t before = held->value();
            held->replaceValue(r);
            if (v->declaration->allowsAnyInteger() || v->declaration->allowsValue(v->value)) return;
            held->replaceValue(before);
        } else if (v && v->declaration->allowsAnyInteger()) {
            // Another holder sees the old integer: the variable takes a new one.
            v->value = ZSLInteger(r);
            return;
        }
        storeNewInteger(target, v, r);
    }
    void storeNewInteger(const ZSLValue& target, ZSLVariable* v, int64_t r);
    // Whether a prepared shape may be run as such in this scope: no hook
    // and no user definition can see its terms.
    bool preparedHolds(const ZSLPrepared& p) const {
        if (!hooksArePlain()) return false;
        if (!root_->definitions_) return true;
        return !(p.assign && hasDefinition(p.assign)) && !hasDefinition(p.op);
    }
    bool preparedInteger(const ZSLPrepared::Operand& o, int64_t& n, ZSLVariable** found) const {
        if (!o.variable) {
            n = o.integer;
            return true;
        }
        ZSLVariable* v = findVariable(o.variable);
        if (!v) return false;
        if (found) *found = v;
        const ZSLValueRep* r = v->value.rep();
        if (r->kind() != ZT_INTEGER) return false;
        n = static_cast<const ZSLIntegerRep*>(r)->value();
        return true;
    }
    // What an operand of add evaluates to, without copying it; null for an
    // undeclared name, whose evaluation logs.
    const ZSLValue* preparedValue(const ZSLPrepared::Operand& o) const {
        if (!o.variable) return o.constant;
        ZSLVariable* v = findVariable(o.variable);
        return v ? &v->value : nullptr;
    }
    // The variables of an integer form's operands and target, found once
    // for as long as the scope and the variable epoch stay the same; false
    // where one is undeclared.
    __attribute__((always_inline)) bool preparedVariables(const ZSLPrepared& p) const {
        const ZSLPrepared::Found& f = p.found;
        return (f.scope == serial_ && f.epoch == zslVariableEpoch) || findPrepared(p);
    }
    bool findPrepared(const ZSLPrepared& p) const;
    static bool integerOf(const ZSLPrepared::Operand& o, void* variable, int64_t& n) {
        if (!o.variable) {
            n = o.integer;
            return true;
        }
        const ZSLValueRep* r = static_cast<ZSLVariable*>(variable)->value.rep();
        if (r->kind() != ZT_INTEGER) return false;
        n = static_cast<const ZSLIntegerRep*>(r)->value();
        return true;
    }
    __attribute__((always_inline)) bool runPreparedAssign(const ZSLPrepared& p) {
        int64_t x, y, r;
        if (!preparedVariables(p) || !integerOf(p.a, p.found.a, x) ||
            !integerOf(p.b, p.found.b, y) || !zslIntegerArithmetic(p.code, x, y, r))
            return false;
        storeInteger(*p.targetValue, static_cast<ZSLVariable*>(p.found.target), r);
        return true;
    }
    __attribute__((always_inline)) bool runPreparedGrow(const ZSLPrepared& p) {
        // What assignInPlace does where its arguments are constants and
        // variables and the variable alone holds its value.
        ZSLVariable* v = findVariable(p.grown);
        if (!v || v->value->referenceCount() != 1) return false;
        ZSLValueType kind = v->value->kind();
        bool fits = p.arguments == 3 ? kind == ZT_MAP : kind == ZT_LIST || kind == ZT_TERM;
        if (!fits || !v->declaration->looksAtKindOnly()) return false;
        const ZSLValueRep* grown = v->value.rep();
        const ZSLValue* key = preparedValue(p.a);
        if (!key || key->rep() == grown) return false;
        if (p.arguments == 2) {
            static_cast<ZSLListRep*>(v->value.rep())->add(*key);
            return true;
        }
        const ZSLValue* element = preparedValue(p.b);
        if (!element || element->rep() == grown) return false;
        static_cast<ZSLMapRep*>(v->value.rep())->add(*key, *element);
        return true;
    }
    ZSLValue evaluateEvaluated(const ZSLTerm& evaluated, int code);
    // What evaluateEvaluated gives where no user definition takes the term.
    ZSLValue evaluateUndefined(const ZSLTerm& evaluated, int code);
    // Terms of a defined name with up to this many arguments are called
    // without making the evaluated term first.
    static constexpr int maxCallArguments = 4;
    ZSLValue evaluateCall(const ZSLTermRep* t, int code);
    // Any other term: its arguments evaluated into a term that the user
    // definitions, the hooks and the builtins are asked in turn.
    ZSLValue evaluateInGeneral(const ZSLTermRep* t, int code);
    static ZSLTerm evaluatedTerm(const ZSLTermRep* t, const ZSLValue* arguments, int n);
    void enterParameters(const ZSLDeclTermRep& declaration, const ZSLValue* arguments, int n);
    bool hooksArePlain() const {
        if (plainHooks_ < 0) findHooks();
        return plainHooks_ == 1;
    }
    void findHooks() const;
    ZSLValue evaluateComposite(const ZSLValue& value);
    ZSLValue evaluateDeclarationValue(const ZSLValue& value);
    ZSLVariable* findLocal(int name) const {
        for (size_t i = variables_.size(); i > 0; --i)
            if (variables_[i - 1].name == name)
                return const_cast<ZSLVariable*>(&variables_[i - 1].variable);
        return nullptr;
    }
    ZSLVariable* findVariable(int name) const {
        for (const ZSLBasicInterpreter* scope = this; scope; scope = scope->parent_)
            if (ZSLVariable* v = scope->findLocal(name)) return v;
        return nullptr;
    }
    // The same for a symbol, remembering the place on it: a loop looks up
    // the same names in the same scope over and over.  A scope's serial is
    // never given to another, the scopes searched outlive the one the search
    // began in, and a table moves its records only where the epoch changes,
    // so the record found stays where it is while the epoch is unchanged.
    ZSLVariable* findVariable(const ZSLSymbolRep* symbol) const {
        const ZSLSymbolRep::VariableCache& c = symbol->variableCache;
        if (c.scope == serial_ && c.epoch == zslVariableEpoch)
            return static_cast<ZSLVariable*>(c.variable);
        return searchVariable(symbol);
    }
    ZSLVariable* searchVariable(const ZSLSymbolRep* symbol) const;
    void enterVariable(int name, ZSLVariable variable);
    void removeVariable(int name);

    ZSLBasicInterpreter* parent_;
    ZSLBasicInterpreter* root_;
    uint64_t serial_;
    // Scopes hold few variables, so a flat table of interned names searched
    // from the end is faster than a tree; its order is not observable.  The
    // records live in the table: a pointer to one is trusted only while the
    // variable epoch is unchanged (see findVariable).
    std::vector<Slot, PoolAllocator<Slot>> variables_;
    std::unique_ptr<DefinitionTable> definitions_;
    // Whether this object's hooks leave the shortcut terms to the builtins
    // (-1: not asked yet).
    mutable signed char plainHooks_ = -1;
    // Whether scopesHoldOnlyVariables (-1: not asked yet).
    mutable signed char plainScopes_ = -1;
};

class ZSLInterpreter : public ZSLBasicInterpreter {
  public:
    explicit ZSLInterpreter(ZSLBasicInterpreter* parent) : ZSLBasicInterpreter(parent) {}
    ~ZSLInterpreter() override = default;
    ZSLBasicInterpreter* newChild() override { return new ZSLInterpreter(this); }
    ZSLValue evaluateBuiltin(const ZSLTerm& term) override;
};

inline ZSLValue ZSLBlockRep::execute(ZSLBasicInterpreter* interpreter, bool& breakFlag,
                                     bool& continueFlag, bool& returnFlag) {
    if (runsAsSequence() && interpreter->scopesHoldOnlyVariables())
        return executeSequence(interpreter, breakFlag, continueFlag, returnFlag);
    return executeInOwnScope(interpreter, breakFlag, continueFlag, returnFlag);
}
