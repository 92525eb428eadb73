// ZSL declarations: values that describe which values are acceptable.
#pragma once

#include "ZSLValue.h"

class ZSLDeclStruct;
class ZSLDeclTerm;

class ZSLDeclarationRep : public ZSLValueRep {
  public:
    ZSLDeclarationRep() : ZSLValueRep(ZT_DECLARATION) {}
    ZSLValueType valuetype() const override { return ZT_DECLARATION; }
    virtual bool allowsValue(const ZSLValue& v) const = 0;
    virtual bool isDeclStruct() const { return false; }
    virtual bool isDeclTerm() const { return false; }
    // Whether the declaration looks at a value's kind alone ("any" and the
    // plain types), so that a value keeps being allowed while it grows.
    // Asked at every in-place add, so it is a field.
    bool looksAtKindOnly() const { return kindOnly_; }
    // Whether it allows every integer, asked once: integer variables are
    // assigned in every pass of a loop.
    bool allowsAnyInteger() const {
        if (anyInteger_ < 0) anyInteger_ = looksAtKindOnly() && allowsValue(ZSLInteger(int64_t(0)));
        return anyInteger_ == 1;
    }
    ZSLDeclStruct asDeclStruct();
    ZSLDeclTerm asDeclTerm();
    bool equal(const ZSLDeclaration& other) const;

  protected:
    explicit ZSLDeclarationRep(bool kindOnly) : ZSLValueRep(ZT_DECLARATION), kindOnly_(kindOnly) {}

  private:
    bool kindOnly_ = false;
    mutable signed char anyInteger_ = -1;
};

class ZSLDeclaration : public ZSLValue {
    ZSL_HANDLE_ACCESS(ZSLDeclaration, ZSLValue, ZSLDeclarationRep)
};

class ZSLDeclAnyRep : public ZSLDeclarationRep {
  public:
    ZSLDeclAnyRep() : ZSLDeclarationRep(true) {}
    void writeText(std::string& out) const override;
    bool allowsValue(const ZSLValue& v) const override;
};

class ZSLDeclTypeRep : public ZSLDeclarationRep {
  public:
    explicit ZSLDeclTypeRep(int type) : ZSLDeclarationRep(true), type_(type) {}
    void writeText(std::string& out) const override;
    bool allowsValue(const ZSLValue& v) const override;
    int type() const { return type_; }

  private:
    int type_;
};

class ZSLDeclListRep : public ZSLDeclarationRep {
  public:
    explicit ZSLDeclListRep(const ZSLDeclaration& element) : element_(element) {}
    void writeText(std::string& out) const override;
    bool allowsValue(const ZSLValue& v) const override;
    const ZSLDeclaration& element() const { return element_; }

  private:
    ZSLDeclaration element_;
};

class ZSLDeclStructRep : public ZSLDeclarationRep {
  public:
    ZSLDeclStructRep() {
        declarations_.reserve(16);
        names_.reserve(16);
    }
    void writeText(std::string& out) const override;
    bool allowsValue(const ZSLValue& v) const override;
    bool isDeclStruct() const override { return true; }
    bool add(const ZSLSymbol& name, const ZSLValue& declaration);
    int size() const { return static_cast<int>(names_.size()); }
    const std::string& fieldName(int i) const { return names_[i]; }
    int fieldNameId(int i) const { return nameIds_[i]; }
    // Unchecked, like every downcast: a field straight from the parser may
    // still be an expression.
    ZSLDeclaration fieldDeclaration(int i) const {
        return static_cast<const ZSLDeclaration&>(declarations_[i]);
    }

  protected:
    bool allowsElements(const ZSLListRep& list) const;
    // The same for n values one after another.
    bool allowsFields(const ZSLValue* values, int n) const;
    void writeFields(std::string& out) const;

  private:
    // Held as plain values: a field straight from the parser may still be
    // an expression (list(integer)) that only evaluation turns into a
    // declaration.
    std::vector<ZSLValue> declarations_;
    std::vector<std::string> names_;
    std::vector<int> nameIds_;
};

class ZSLDeclTermRep : public ZSLDeclStructRep {
  public:
    explicit ZSLDeclTermRep(const ZSLSymbol& symbol);
    void writeText(std::string& out) const override;
    bool allowsValue(const ZSLValue& v) const override;
    bool isDeclTerm() const override { return true; }
    // Whether it allows a term of the interned name and the arguments
    // given, as allowsValue would the term made of them.
    bool allowsCall(int name, const ZSLValue* arguments, int n) const;
    ZSLSymbol symbol() const;

  private:
    ZSLValue symbol_;
};

class ZSLDeclAndOrRep : public ZSLDeclarationRep {
  public:
    ZSLDeclAndOrRep(const ZSLDeclaration& first, const ZSLDeclaration& second, bool isAnd)
        : first_(first), second_(second), isAnd_(isAnd) {}
    void writeText(std::string& out) const override;
    bool allowsValue(const ZSLValue& v) const override;
    bool isAnd() const { return isAnd_; }
    const ZSLDeclaration& first() const { return first_; }
    const ZSLDeclaration& second() const { return second_; }

  private:
    ZSLDeclaration first_;
    ZSLDeclaration second_;
    bool isAnd_;
};

class ZSLDeclAny : public ZSLDeclaration {
    ZSL_HANDLE_ACCESS(ZSLDeclAny, ZSLDeclaration, ZSLDeclAnyRep)
    ZSLDeclAny() : ZSLDeclaration(new ZSLDeclAnyRep()) {}
};

class ZSLDeclType : public ZSLDeclaration {
    ZSL_HANDLE_ACCESS(ZSLDeclType, ZSLDeclaration, ZSLDeclTypeRep)
    explicit ZSLDeclType(int type) : ZSLDeclaration(new ZSLDeclTypeRep(type)) {}
};

class ZSLDeclList : public ZSLDeclaration {
    ZSL_HANDLE_ACCESS(ZSLDeclList, ZSLDeclaration, ZSLDeclListRep)
    explicit ZSLDeclList(const ZSLDeclaration& element)
        : ZSLDeclaration(new ZSLDeclListRep(element)) {}
};

class ZSLDeclStruct : public ZSLDeclaration {
    ZSL_HANDLE_ACCESS(ZSLDeclStruct, ZSLDeclaration, ZSLDeclStructRep)
    ZSLDeclStruct() : ZSLDeclaration(new ZSLDeclStructRep()) {}
};

class ZSLDeclTerm : public ZSLDeclStruct {
    ZSL_HANDLE_ACCESS(ZSLDeclTerm, ZSLDeclStruct, ZSLDeclTermRep)
    explicit ZSLDeclTerm(const ZSLSymbol& symbol) : ZSLDeclStruct(new ZSLDeclTermRep(symbol)) {}
};

class ZSLDeclAndOr : public ZSLDeclaration {
    ZSL_HANDLE_ACCESS(ZSLDeclAndOr, ZSLDeclaration, ZSLDeclAndOrRep)
    ZSLDeclAndOr(const ZSLDeclaration& first, const ZSLDeclaration& second, bool isAnd)
        : ZSLDeclaration(new ZSLDeclAndOrRep(first, second, isAnd)) {}
};
