// ZSL statements and blocks: a block is a value holding statements; loops are
// blocks whose looping is driven by the five hooks of ZSLBlockRep.
#pragma once

#include "ZSLPrepared.h"
#include "ZSLValue.h"

class ZSLBasicInterpreter;
class ZSLEvaluationStatement;
class ZSLReturnStatement;
class ZSLIfThenElseStatement;
class ZSLWhileBlock;
class ZSLDoWhileBlock;
class ZSLBlockRep;

class ZSLStatementRep : public ZSLElementRep {
  public:
    virtual int statementtype() const = 0;
    // The same, asked once: a block asks it of every statement it runs.
    int type() const {
        if (type_ < 0) type_ = static_cast<signed char>(statementtype());
        return type_;
    }
    ZSLReturnStatement asReturnStatement();
    ZSLIfThenElseStatement asIfThenElseStatement();
    ZSLEvaluationStatement asEvaluationStatement();
    // An evaluation of a value that is neither a block nor a declaration:
    // it sets no flag, and its result is dropped.
    bool isPlainEvaluation() const { return plainEvaluation_; }

  protected:
    bool plainEvaluation_ = false;

  private:
    mutable signed char type_ = -1;
};

class ZSLStatement : public ZSLElement {
    ZSL_HANDLE_ACCESS(ZSLStatement, ZSLElement, ZSLStatementRep)
};

class ZSLEvaluationStatementRep : public ZSLStatementRep {
  public:
    explicit ZSLEvaluationStatementRep(const ZSLValue& v);
    void writeText(std::string& out) const override;
    int statementtype() const override { return 0; }
    const ZSLValue& value() const { return value_; }
    bool isBlock() const { return isBlock_; }
    bool isDeclaration() const { return isDeclaration_; }
    ZSLPrepared& prepared() const { return prepared_; }

  private:
    ZSLValue value_;
    bool isBlock_;
    bool isDeclaration_;
    mutable ZSLPrepared prepared_;
};

class ZSLSimpleStatementRep : public ZSLStatementRep {
  public:
    explicit ZSLSimpleStatementRep(int code) : code_(code) {}
    void writeText(std::string& out) const override;
    int statementtype() const override { return code_; }

  private:
    int code_;
};

class ZSLReturnStatementRep : public ZSLStatementRep {
  public:
    explicit ZSLReturnStatementRep(const ZSLValue& v) : value_(v) {}
    void writeText(std::string& out) const override;
    int statementtype() const override { return 3; }
    const ZSLValue& value() const { return value_; }

  private:
    ZSLValue value_;
};

class ZSLIfThenElseStatementRep : public ZSLStatementRep {
  public:
    ZSLIfThenElseStatementRep(const ZSLValue& condition, const ZSLBlock& thenPart,
                              const ZSLBlock& elsePart);
    ~ZSLIfThenElseStatementRep() override;
    void writeText(std::string& out) const override;
    int statementtype() const override { return 4; }
    const ZSLValue& condition() const { return condition_; }
    ZSLBlock thenPart() const;
    ZSLBlock elsePart() const;
    // The part to run, without a handle: the statement holds it for as long
    // as the block that holds the statement runs (null: no else part).
    ZSLBlockRep* part(bool truth) const;
    ZSLPrepared& preparedCondition() const { return preparedCondition_; }

  private:
    ZSLValue condition_;
    mutable ZSLPrepared preparedCondition_;
    ZSLValue thenPart_;
    ZSLValue elsePart_;
};

class ZSLEvaluationStatement : public ZSLStatement {
    ZSL_HANDLE_ACCESS(ZSLEvaluationStatement, ZSLStatement, ZSLEvaluationStatementRep)
    explicit ZSLEvaluationStatement(const ZSLValue& v)
        : ZSLStatement(new ZSLEvaluationStatementRep(v)) {}
};

class ZSLSimpleStatement : public ZSLStatement {
    ZSL_HANDLE_ACCESS(ZSLSimpleStatement, ZSLStatement, ZSLSimpleStatementRep)
    explicit ZSLSimpleStatement(int code) : ZSLStatement(new ZSLSimpleStatementRep(code)) {}
};

class ZSLReturnStatement : public ZSLStatement {
    ZSL_HANDLE_ACCESS(ZSLReturnStatement, ZSLStatement, ZSLReturnStatementRep)
    explicit ZSLReturnStatement(const ZSLValue& v) : ZSLStatement(new ZSLReturnStatementRep(v)) {}
};

class ZSLIfThenElseStatement : public ZSLStatement {
    ZSL_HANDLE_ACCESS(ZSLIfThenElseStatement, ZSLStatement, ZSLIfThenElseStatementRep)
    ZSLIfThenElseStatement(const ZSLValue& condition, const ZSLBlock& thenPart,
                           const ZSLBlock& elsePart);
};

class ZSLBlockRep : public ZSLValueRep {
  public:
    ZSLBlockRep() : ZSLValueRep(ZT_BLOCK) {}
    explicit ZSLBlockRep(const std::vector<ZSLStatement>& statements)
        : ZSLValueRep(ZT_BLOCK), statements_(statements) {}
    void writeText(std::string& out) const override;
    ZSLValueType valuetype() const override { return ZT_BLOCK; }
    virtual int blocktype() const { return 0; }
    virtual bool beginBlock(ZSLBasicInterpreter* scope);
    virtual bool beforePass(ZSLBasicInterpreter* scope);
    virtual bool repeatPass(ZSLBasicInterpreter* scope);
    virtual void handleBreak(bool& breakFlag);
    virtual bool handleContinue(bool& continueFlag, int& index);

    void add(const ZSLStatement& s) {
        statements_.push_back(s);
        allPlain_ = -1;
        declares_ = -1;
        sequence_ = -1;
    }
    const ZSLStatement& statement(int n) const { return statements_[n]; }
    int size() const { return static_cast<int>(statements_.size()); }
    const std::vector<ZSLStatement>& statements() const { return statements_; }
    ZSLWhileBlock asWhileBlock();
    ZSLDoWhileBlock asDoWhileBlock();
    bool equal(const ZSLBlock& other) const;
    // Runs the block (defined with the interpreter, whose scope it asks).
    inline ZSLValue execute(ZSLBasicInterpreter* interpreter, bool& breakFlag, bool& continueFlag,
                            bool& returnFlag);
    ZSLValue executeStatement(const ZSLStatement& statement, ZSLBasicInterpreter* scope,
                              bool& breakFlag, bool& continueFlag, bool& returnFlag);

  protected:
    void writeStatements(std::string& out) const;

  private:
    // Whether the block is neither a loop nor declares a variable, so that
    // in a scope that holds nothing but variables it runs as a plain
    // sequence of statements in the scope given.
    bool runsAsSequence() const {
        if (sequence_ < 0) sequence_ = blocktype() == 0 && !declares() ? 1 : 0;
        return sequence_ == 1;
    }
    // Runs such a block: the hooks of a plain block neither repeat nor
    // stop it, and a break or continue ends it with its flag set.
    ZSLValue executeSequence(ZSLBasicInterpreter* scope, bool& breakFlag, bool& continueFlag,
                             bool& returnFlag);
    // Runs any other block, in a scope of its own where it needs one.
    ZSLValue executeInOwnScope(ZSLBasicInterpreter* interpreter, bool& breakFlag,
                               bool& continueFlag, bool& returnFlag);
    // Runs a block whose statements are all plain evaluations: no statement
    // sets a flag or gives a result, so only the hooks decide the passes.
    void executePlain(ZSLBasicInterpreter* scope);
    // Whether every statement is a plain evaluation; their shapes are then
    // worked out at once.
    bool allPlain() const {
        if (allPlain_ < 0) findPlain();
        return allPlain_ == 1;
    }
    void findPlain() const;
    // Whether a statement of the block itself declares a variable.
    bool declares() const {
        if (declares_ < 0) findDeclarations();
        return declares_ == 1;
    }
    void findDeclarations() const;

    std::vector<ZSLStatement> statements_;
    mutable signed char allPlain_ = -1;
    mutable signed char declares_ = -1;
    mutable signed char sequence_ = -1;
};

inline ZSLBlockRep* ZSLIfThenElseStatementRep::part(bool truth) const {
    return static_cast<ZSLBlockRep*>(truth ? thenPart_.rep() : elsePart_.rep());
}

class ZSLWhileBlockRep : public ZSLBlockRep {
  public:
    ZSLWhileBlockRep(const ZSLBlock& body, const ZSLValue& condition);
    void writeText(std::string& out) const override;
    int blocktype() const override { return 1; }
    bool beforePass(ZSLBasicInterpreter* scope) override;
    bool repeatPass(ZSLBasicInterpreter* scope) override;
    void handleBreak(bool& breakFlag) override;
    bool handleContinue(bool& continueFlag, int& index) override;
    const ZSLValue& condition() const { return condition_; }
    // The condition's truth where its shape is an integer comparison that
    // holds in this scope; -1 where beforePass must evaluate it.
    int preparedTruth(ZSLBasicInterpreter* scope, const ZSLPrepared& prepared);
    const ZSLPrepared& preparedCondition() {
        return zslPrepared(preparedCondition_, condition_, true);
    }

  private:
    ZSLValue condition_;
    ZSLPrepared preparedCondition_;
};

class ZSLDoWhileBlockRep : public ZSLBlockRep {
  public:
    ZSLDoWhileBlockRep(const ZSLBlock& body, const ZSLValue& condition, bool isRepeatUntil);
    void writeText(std::string& out) const override;
    int blocktype() const override { return 2; }
    bool repeatPass(ZSLBasicInterpreter* scope) override;
    void handleBreak(bool& breakFlag) override;
    bool handleContinue(bool& continueFlag, int& index) override;
    bool isRepeatUntil() const { return isRepeatUntil_; }
    const ZSLValue& condition() const { return condition_; }

  private:
    bool isRepeatUntil_;
    ZSLValue condition_;
    ZSLPrepared preparedCondition_;
};

class ZSLBlock : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLBlock, ZSLValue, ZSLBlockRep)
    ZSLBlock() : ZSLValue(new ZSLBlockRep()) {}
};

class ZSLWhileBlock : public ZSLBlock {
    ZSL_HANDLE_ACCESS(ZSLWhileBlock, ZSLBlock, ZSLWhileBlockRep)
    ZSLWhileBlock(const ZSLBlock& body, const ZSLValue& condition)
        : ZSLBlock(new ZSLWhileBlockRep(body, condition)) {}
};

class ZSLDoWhileBlock : public ZSLBlock {
    ZSL_HANDLE_ACCESS(ZSLDoWhileBlock, ZSLBlock, ZSLDoWhileBlockRep)
    ZSLDoWhileBlock(const ZSLBlock& body, const ZSLValue& condition, bool isRepeatUntil)
        : ZSLBlock(new ZSLDoWhileBlockRep(body, condition, isRepeatUntil)) {}
};
