// Statements and blocks: execution with the loop hooks, and text forms.
#include "ZSLBlock.h"

#include <memory>

#include "ZSLInterpreter.h"
#include "ZSLLog.h"

// ---------------------------------------------------------------- statements

ZSLReturnStatement ZSLStatementRep::asReturnStatement() {
    // The kind is not checked here or in the two casts below. Callers must have seen the matching
    // type() first: 3 for a return, 4 for an if and 0 for an evaluation.
    return ZSLReturnStatement(static_cast<ZSLReturnStatementRep*>(this));
}
ZSLIfThenElseStatement ZSLStatementRep::asIfThenElseStatement() {
    return ZSLIfThenElseStatement(static_cast<ZSLIfThenElseStatementRep*>(this));
}
ZSLEvaluationStatement ZSLStatementRep::asEvaluationStatement() {
    return ZSLEvaluationStatement(static_cast<ZSLEvaluationStatementRep*>(this));
}

// Sorts the statement once, when it is made, so that running it needs no look at the value's kind
// or name.
ZSLEvaluationStatementRep::ZSLEvaluationStatementRep(const ZSLValue& v)
    : value_(v), isBlock_(v->isBlock()),
      isDeclaration_(v->isTerm() && static_cast<ZSLTermRep*>(v.rep())->name() == "%declare") {
    // Plain statements can go straight to runStatement. Blocks can set the loop and return flags,
    // and declarations need the statement itself, so both take the way through executeStatement.
    plainEvaluation_ = !isBlock_ && !isDeclaration_;
}

void ZSLEvaluationStatementRep::writeText(std::string& out) const {
    value_->writeText(out);
    // A block's text ends with its own closing brace and needs no semicolon.
    if (!isBlock_) out += ';';
}

void ZSLSimpleStatementRep::writeText(std::string& out) const {
    if (code_ == 1) out += "break;";
    if (code_ == 2) out += "continue;";
}

void ZSLReturnStatementRep::writeText(std::string& out) const {
    out += "return";
    // A bare return has a null value and is written as "return;".
    if (!value_.isNull()) {
        out += ' ';
        value_->writeText(out);
    }
    out += ';';
}

ZSLIfThenElseStatementRep::ZSLIfThenElseStatementRep(const ZSLValue& condition,
                                                     const ZSLBlock& thenPart,
                                                     const ZSLBlock& elsePart)
    : condition_(condition), thenPart_(thenPart), elsePart_(elsePart) {}
ZSLIfThenElseStatementRep::~ZSLIfThenElseStatementRep() = default;

ZSLBlock ZSLIfThenElseStatementRep::thenPart() const {
    return ZSLBlock(static_cast<ZSLBlockRep*>(thenPart_.rep()));
}
ZSLBlock ZSLIfThenElseStatementRep::elsePart() const {
    return ZSLBlock(static_cast<ZSLBlockRep*>(elsePart_.rep()));
}

void ZSLIfThenElseStatementRep::writeText(std::string& out) const {
    out += "if (";
    condition_->writeText(out);
    out += ") ";
    thenPart_->writeText(out);
    // The then part ends with a newline after its brace, so the else starts on a line of its own.
    if (!elsePart_.isNull()) {
        out += " else ";
        elsePart_->writeText(out);
    }
}

ZSLIfThenElseStatement::ZSLIfThenElseStatement(const ZSLValue& condition, const ZSLBlock& thenPart,
                                               const ZSLBlock& elsePart)
    : ZSLStatement(new ZSLIfThenElseStatementRep(condition, thenPart, elsePart)) {}

// ---------------------------------------------------------------- blocks

ZSLWhileBlock ZSLBlockRep::asWhileBlock() {
    // Unchecked as well: the caller must know that the block is of this kind.
    return ZSLWhileBlock(static_cast<ZSLWhileBlockRep*>(this));
}
ZSLDoWhileBlock ZSLBlockRep::asDoWhileBlock() {
    return ZSLDoWhileBlock(static_cast<ZSLDoWhileBlockRep*>(this));
}

bool ZSLBlockRep::equal(const ZSLBlock&) const {
    ZSL_LOG(5, 7, "Equality for ZSLBlock not yet implemented");
    return false;
}

// The hooks from here to handleContinue make a plain block run once and hand break and continue
// outwards. The loop classes override those that differ, while executeInOwnScope and executePlain
// call them at fixed points.
bool ZSLBlockRep::beginBlock(ZSLBasicInterpreter*) {
    return true;
}
bool ZSLBlockRep::beforePass(ZSLBasicInterpreter*) {
    return true;
}
bool ZSLBlockRep::repeatPass(ZSLBasicInterpreter*) {
    return false;
}
void ZSLBlockRep::handleBreak(bool& breakFlag) {
    breakFlag = true;
}
// Returning false ends the block with the flag still set, so an enclosing loop can act on it. An
// override that returns true must also set the index to go on from.
bool ZSLBlockRep::handleContinue(bool& continueFlag, int&) {
    continueFlag = true;
    return false;
}

// Runs the statements by index and lets the hooks decide about passes, break and continue. A null
// result means that no return with a value has been met, and it becomes void at the end.
ZSLValue ZSLBlockRep::executeInOwnScope(ZSLBasicInterpreter* interpreter, bool& breakFlag,
                                        bool& continueFlag, bool& returnFlag) {
    breakFlag = continueFlag = returnFlag = false;
    ZSLValue result{ZSLNull()};
    int index = 0;
    // A block that declares nothing leaves its own scope empty; where the
    // interpreter's scopes hold nothing else, it runs in the scope given.
    std::unique_ptr<ZSLBasicInterpreter> own;
    ZSLBasicInterpreter* scope = interpreter;
    if (declares() || !interpreter->scopesHoldOnlyVariables()) {
        // The scope is made once and serves all passes, so a variable declared in a loop body is
        // still there when its declaration runs again.
        own.reset(interpreter->newChild());
        scope = own.get();
    }
    // Plain statements cannot break, continue or return, so the flags stay false and the result is
    // void.
    if (allPlain()) {
        executePlain(scope);
        own.reset();
        return ZSLVoid();
    }
    if (beginBlock(scope)) {
        for (;;) {
            if (!result.isNull()) break;
            // The test before a pass is tied to index 0. A loop that goes back to the first
            // statement gets it again, and statements further on do not.
            if (index == 0 && !beforePass(scope)) break;
            // Plain evaluations, most of what a loop runs, one after another.
            while (index < size() && statements_[index]->isPlainEvaluation()) {
                const ZSLEvaluationStatementRep* e =
                    static_cast<ZSLEvaluationStatementRep*>(statements_[index].rep());
                scope->runStatement(e->value(), e->prepared());
                ++index;
            }
            if (index >= size()) {
                // A while loop agrees at once, because its condition is tested at index 0. A do
                // loop tests its condition here, and a plain block declines and ends.
                if (repeatPass(scope)) {
                    index = 0;
                    continue;
                }
                break;
            }
            // Whoever runs a block holds a handle on it, and a block's
            // statements never change, so a reference is enough.
            const ZSLStatement& s = statements_[index];
            int kind = s->type();
            if (kind == 1) {
                handleBreak(breakFlag);
                break;
            }
            if (kind == 2) {
                if (handleContinue(continueFlag, index)) continue;
                break;
            }
            if (kind == 3) {
                returnFlag = true;
                const ZSLValue& v = static_cast<ZSLReturnStatementRep*>(s.rep())->value();
                // The value is evaluated while the block's own scope is still alive, since it may
                // name variables declared there.
                if (!v.isNull()) result = scope->evaluate(v);
                break;
            }
            result = executeStatement(s, scope, breakFlag, continueFlag, returnFlag);
            if (returnFlag) break;
            // Only a return gives a block its value, so what an ordinary statement yields is
            // dropped.
            result = ZSLValue(ZSLNull());
            // The break came from a nested block. For a break inside an if inside a while, the
            // if's block leaves the flag set, the while's handleBreak clears it, and the code
            // around the loop sees no break.
            if (breakFlag) {
                handleBreak(breakFlag);
                break;
            }
            if (continueFlag) {
                if (handleContinue(continueFlag, index)) continue;
                break;
            }
            ++index;
        }
    }
    // The block's variables go before the result is handed on.
    own.reset();
    if (result.isNull()) return ZSLVoid();
    return result;
}

// Runs the statements once in the scope given, with no scope of its own and no loop hooks. A
// declaration lands in that scope, and break and continue are left to the caller through the
// flags.
ZSLValue ZSLBlockRep::executeSequence(ZSLBasicInterpreter* scope, bool& breakFlag,
                                      bool& continueFlag, bool& returnFlag) {
    breakFlag = continueFlag = returnFlag = false;
    for (const ZSLStatement& s : statements_) {
        const ZSLStatementRep* r = s.rep();
        if (r->isPlainEvaluation()) {
            const ZSLEvaluationStatementRep* e = static_cast<const ZSLEvaluationStatementRep*>(r);
            scope->runStatement(e->value(), e->prepared());
            continue;
        }
        int kind = r->type();
        if (kind == 1 || kind == 2) {
            (kind == 1 ? breakFlag : continueFlag) = true;
            return ZSLVoid();
        }
        ZSLValue result{ZSLNull()};
        if (kind == 3) {
            returnFlag = true;
            const ZSLValue& v = static_cast<const ZSLReturnStatementRep*>(r)->value();
            if (!v.isNull()) result = scope->evaluate(v);
        } else {
            result = executeStatement(s, scope, breakFlag, continueFlag, returnFlag);
        }
        // A bare return gives void like falling off the end, and returnFlag is what tells the two
        // apart.
        if (returnFlag) return result.isNull() ? ZSLValue(ZSLVoid()) : result;
        if (breakFlag || continueFlag) return ZSLVoid();
    }
    return ZSLVoid();
}

// Looks at the block's own statements and not into nested blocks, which decide about a scope for
// themselves when they run.
void ZSLBlockRep::findDeclarations() const {
    declares_ = 0;
    for (const ZSLStatement& s : statements_)
        if (s->type() == 0 && static_cast<ZSLEvaluationStatementRep*>(s.rep())->isDeclaration())
            declares_ = 1;
}

// An empty block counts as plain. When all statements are plain, their prepared forms are set up
// here, before executePlain uses them.
void ZSLBlockRep::findPlain() const {
    allPlain_ = 1;
    for (const ZSLStatement& s : statements_)
        if (!s->isPlainEvaluation()) allPlain_ = 0;
    if (allPlain_ == 0) return;
    for (const ZSLStatement& s : statements_) {
        const ZSLEvaluationStatementRep* e = static_cast<ZSLEvaluationStatementRep*>(s.rep());
        zslPrepared(e->prepared(), e->value(), false);
    }
}

// Needs findPlain to have found the block plain: every statement is cast to an evaluation without
// a check. No flags are passed, as nothing in such a block can set them.
void ZSLBlockRep::executePlain(ZSLBasicInterpreter* scope) {
    if (!beginBlock(scope)) return;
    const ZSLStatement* first = statements_.data();
    const ZSLStatement* end = first + statements_.size();
    if (blocktype() == 1) {
        // A while loop tests before every pass and goes on after it.
        ZSLWhileBlockRep* loop = static_cast<ZSLWhileBlockRep*>(this);
        const ZSLPrepared& condition = loop->preparedCondition();
        for (;;) {
            int truth = loop->preparedTruth(scope, condition);
            // Zero ends the loop and a positive answer starts the pass. A negative one means that
            // the prepared form could not decide, so beforePass evaluates the condition in full
            // and logs a value that is no boolean.
            if (truth == 0 || (truth < 0 && !loop->beforePass(scope))) return;
            for (const ZSLStatement* s = first; s != end; ++s) {
                const ZSLEvaluationStatementRep* e =
                    static_cast<ZSLEvaluationStatementRep*>(s->rep());
                // The prepared form is handed over as read-only, since findPlain has already set
                // it up.
                scope->runStatement(e->value(), static_cast<const ZSLPrepared&>(e->prepared()));
            }
        }
    }
    // For the other kinds the hooks decide: a plain block makes one pass, and a do loop tests its
    // condition after each.
    do {
        if (!beforePass(scope)) return;
        for (const ZSLStatement* s = first; s != end; ++s) {
            const ZSLEvaluationStatementRep* e = static_cast<ZSLEvaluationStatementRep*>(s->rep());
            scope->runStatement(e->value(), static_cast<const ZSLPrepared&>(e->prepared()));
        }
    } while (repeatPass(scope));
}

// Handles evaluations and ifs, kinds 0 and 4. Callers must deal with break, continue and return
// themselves, or they end up in the default branch as unknown.
ZSLValue ZSLBlockRep::executeStatement(const ZSLStatement& statement, ZSLBasicInterpreter* scope,
                                       bool& breakFlag, bool& continueFlag, bool& returnFlag) {
    switch (statement->type()) {
    case 0: {
        const ZSLEvaluationStatementRep* s =
            static_cast<ZSLEvaluationStatementRep*>(statement.rep());
        // The nested block gets the caller's own flags, which is how its break, continue or return
        // travels outwards.
        if (s->isBlock())
            return static_cast<ZSLBlockRep*>(s->value().rep())
                ->execute(scope, breakFlag, continueFlag, returnFlag);
        // The statement goes along so that evaluateDeclare can tell a repeated run from a second
        // declaration of the same name.
        if (s->isDeclaration())
            return scope->evaluateDeclare(static_cast<const ZSLTerm&>(s->value()), statement);
        return scope->evaluateStatementValue(s->value());
    }
    case 4: {
        const ZSLIfThenElseStatementRep* s =
            static_cast<ZSLIfThenElseStatementRep*>(statement.rep());
        ZSLValue c{ZSLNull()};
        // The answer is 1 for true, 0 for false and negative for anything else, in which case c
        // holds the value for the message.
        int truth = scope->evaluateCondition(s->condition(), c, s->preparedCondition());
        ZSLBlockRep* part = nullptr;
        if (truth >= 0) {
            part = s->part(truth != 0);
        } else {
            ZSL_LOG(3, 27,
                    "condition %s in if statement evaluates to %s, but only true and false are "
                    "allowed",
                    zslLogText(s->condition()).c_str(), zslLogText(c).c_str());
            // A condition that is no boolean is logged and then treated as false, so the else part
            // runs if there is one.
            part = s->part(false);
        }
        if (!part) return ZSLValue(ZSLNull());
        return part->execute(scope, breakFlag, continueFlag, returnFlag);
    }
    default:
        ZSL_LOG(5, 24, "Unknown statement type");
        return ZSLValue(ZSLNull());
    }
}

void ZSLBlockRep::writeStatements(std::string& out) const {
    out += "{\n";
    for (const ZSLStatement& s : statements_) {
        out += "  ";
        s->writeText(out);
        out += '\n';
    }
    out += "}\n";
}

void ZSLBlockRep::writeText(std::string& out) const {
    writeStatements(out);
}

// ---------------------------------------------------------------- loops

ZSLWhileBlockRep::ZSLWhileBlockRep(const ZSLBlock& body, const ZSLValue& condition)
    : ZSLBlockRep(body->statements()), condition_(condition) {}

// A condition that is no boolean is logged and ends the loop, just as false does.
bool ZSLWhileBlockRep::beforePass(ZSLBasicInterpreter* scope) {
    ZSLValue c{ZSLNull()};
    int truth = scope->evaluateCondition(condition_, c, preparedCondition_);
    if (truth >= 0) return truth == 1;
    ZSL_LOG(3, 22, "Error in while condition: %s does evaluate to %s, not to a boolean value",
            zslLogText(condition_).c_str(), zslLogText(c).c_str());
    return false;
}
__attribute__((always_inline)) inline int
ZSLWhileBlockRep::preparedTruth(ZSLBasicInterpreter* scope, const ZSLPrepared& prepared) {
    return scope->preparedTruth(prepared);
}

// Agreeing here sends the runner back to index 0, where beforePass tests the condition.
bool ZSLWhileBlockRep::repeatPass(ZSLBasicInterpreter*) {
    return true;
}
// Clearing the flag makes the break end this loop alone. Left set, it would also end the loop
// around it.
void ZSLWhileBlockRep::handleBreak(bool& breakFlag) {
    breakFlag = false;
}
// Index 0 skips the rest of the body and brings the condition test before the next pass.
bool ZSLWhileBlockRep::handleContinue(bool& continueFlag, int& index) {
    continueFlag = false;
    index = 0;
    return true;
}

void ZSLWhileBlockRep::writeText(std::string& out) const {
    out += "while (";
    condition_->writeText(out);
    out += ") ";
    writeStatements(out);
}

ZSLDoWhileBlockRep::ZSLDoWhileBlockRep(const ZSLBlock& body, const ZSLValue& condition,
                                       bool isRepeatUntil)
    : ZSLBlockRep(body->statements()), isRepeatUntil_(isRepeatUntil), condition_(condition) {}

// An until loop goes on while its condition is false, a do ... while loop while it is true. For a
// true condition truth is 1, so the first stops and the second repeats. A value that is no boolean
// ends both.
bool ZSLDoWhileBlockRep::repeatPass(ZSLBasicInterpreter* scope) {
    ZSLValue c{ZSLNull()};
    int truth = scope->evaluateCondition(condition_, c, preparedCondition_);
    if (truth >= 0) return isRepeatUntil_ ? truth == 0 : truth == 1;
    ZSL_LOG(3, 23, "Error in %s condition: %s does evaluate to %s, not to a boolean value",
            isRepeatUntil_ ? "until" : "do ... while", zslLogText(condition_).c_str(),
            zslLogText(c).c_str());
    return false;
}
void ZSLDoWhileBlockRep::handleBreak(bool& breakFlag) {
    breakFlag = false;
}
bool ZSLDoWhileBlockRep::handleContinue(bool& continueFlag, int& index) {
    continueFlag = false;
    index = 0;
    return true;
}

void ZSLDoWhileBlockRep::writeText(std::string& out) const {
    out += isRepeatUntil_ ? "repeat " : "do ";
    writeStatements(out);
    // The body's text ends with a newline, so the condition stands on the line below the closing
    // brace.
    out += isRepeatUntil_ ? " until (" : " while (";
    condition_->writeText(out);
    out += ");\n";
}
