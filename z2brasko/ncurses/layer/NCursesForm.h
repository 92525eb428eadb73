// Curses forms and their fields: a form bound to a window of the layer,
// driven one key at a time by the front-end's own key loop, and user field
// types whose checks are virtual operations.
#pragma once

#include "NCursesWindow.h"

#include <ncursesw/form.h>

namespace z2nc {

// Puts objects around the form library's FIELD and FORM pointers, with small getters that ask the
// library directly instead of keeping copies of its state. A field can carry a custom type object,
// whose virtual checks judge a single character or the whole field. Fields are handed to a form as
// an array of pointers that an empty field ends. From there a key becomes a request through
// mapKey, requests go to driver, and virtual handlers let a derived form react to fields being
// entered or left and to requests that fail.
class NCursesFormField;

class NCursesCustomFieldType {
  public:
    NCursesCustomFieldType();
    virtual ~NCursesCustomFieldType() = default;
    virtual void attachTo(NCursesFormField& field);
    virtual bool fieldCheck(NCursesFormField& field) = 0;
    // Sees one character without its field, so a rule that depends on the rest of the text belongs
    // in fieldCheck.
    virtual bool charCheck(int character) = 0;

  protected:
    // Has no initializer here, so a constructor must set it before anything reads it; derived
    // types can reach it directly.
    FIELDTYPE* cursesType;
};

// Still abstract: a concrete choice type must supply the two checks of its base as well as both
// steps through the choices.
class NCursesCustomChoiceType : public NCursesCustomFieldType {
  public:
    NCursesCustomChoiceType();
    virtual bool nextChoice(NCursesFormField& field) = 0;
    virtual bool previousChoice(NCursesFormField& field) = 0;
};

class NCursesFormField {
  public:
    // The empty field that ends a field array.
    NCursesFormField() = default;
    NCursesFormField(int rows, int columns, int firstRow, int firstColumn, int offscreenRows = 0,
                     int additionalBuffers = 0);
    // Copying is ruled out because two objects would then hold the same FIELD pointer.
    NCursesFormField(const NCursesFormField&) = delete;
    NCursesFormField& operator=(const NCursesFormField&) = delete;
    // May throw, so a field destroyed while another exception is unwinding can bring the program
    // down.
    virtual ~NCursesFormField() noexcept(false);

    NCursesFormField* dup(int firstRow, int firstColumn);
    NCursesFormField* link(int firstRow, int firstColumn);
    // Null for a default-constructed field, the mark by which the end of an array can be
    // recognised.
    FIELD* getField() const { return cursesField; }
    void info(int& rows, int& columns, int& firstRow, int& firstColumn, int& offscreenRows,
              int& additionalBuffers) const;
    void dynamicInfo(int& rows, int& columns, int& maximumGrowth) const;
    void setMaximumGrowth(int growth);
    void move(int row, int column);
    void setNewPage(bool on);
    bool isNewPage() const { return ::new_page(cursesField); }
    void setJustification(int justification);
    int justification() const { return ::field_just(cursesField); }
    void setForeground(chtype attributes);
    chtype fore() const { return ::field_fore(cursesField); }
    void setBackground(chtype attributes);
    chtype back() const { return ::field_back(cursesField); }
    void setPadCharacter(int character);
    int padCharacter() const { return ::field_pad(cursesField); }
    Field_Options options() const { return ::field_opts(cursesField); }
    void setOptions(Field_Options options);
    void optionsOn(Field_Options options);
    void optionsOff(Field_Options options);
    void setChanged(bool on);
    // The library raises this flag when buffer 0 changes, and it stays up until someone clears it.
    bool changed() const { return ::field_status(cursesField); }
    int index() const { return ::field_index(cursesField); }
    void setValue(const char* text, int buffer = 0);
    // The buffer's text, brought up to date with what is being typed.
    char* value(int buffer = 0);
    void setFieldType(NCursesCustomFieldType& type);
    NCursesCustomFieldType* fieldType() const { return typeObject; }

  private:
    // Wraps a FIELD that already exists rather than asking for a new one from sizes; private, so
    // outside code can't hand in a pointer of its own.
    explicit NCursesFormField(FIELD* made, NCursesCustomFieldType* type);
    void checkError(int code) const;

    FIELD* cursesField = nullptr;
    NCursesCustomFieldType* typeObject = nullptr;
};

class NCursesForm : public NCursesWindow {
  public:
    // Leaves runLoop; mapKey's answer for Ctrl-X.
    static constexpr int exitRequest = MAX_COMMAND + 1;

    NCursesForm(NCursesFormField** fields, NCursesWindow& parent, int lines, int columns,
                int beginLine, int beginColumn, char origin, bool framed = false,
                bool autoDelete = false);
    NCursesForm(NCursesFormField** fields, int lines, int columns, int beginLine, int beginColumn,
                bool framed = false, bool autoDelete = false);
    NCursesForm(NCursesFormField** fields, bool framed = false, bool autoDelete = false);
    ~NCursesForm() noexcept(false) override;

    virtual int driver(int request);
    virtual void applyDefaultAttributes();
    virtual void onFormInit() {}
    virtual void onFormTerm() {}
    virtual void onFieldInit(NCursesFormField&) {}
    virtual void onFieldTerm(NCursesFormField&) {}
    virtual int mapKey(int key);
    virtual NCursesFormField* runLoop();
    virtual void onRequestDenied(int) { ::beep(); }
    virtual void onInvalidField(int) { ::beep(); }
    virtual void onUnhandledRequest(int) { ::beep(); }

    // Hands the mapped request back through the reference, so the caller's own loop can compare it
    // with exitRequest and stop.
    int processKey(int key, int& request);
    NCursesFormField* fieldAt(int index) const;
    NCursesFormField* currentField() const;
    int count() const { return ::field_count(cursesForm); }
    void setCurrentField(NCursesFormField& field);
    void positionCursor();
    bool dataBehind() const { return ::data_behind(cursesForm); }
    bool dataAhead() const { return ::data_ahead(cursesForm); }
    Form_Options options() const { return ::form_opts(cursesForm); }
    void setOptions(Form_Options options);
    void optionsOn(Form_Options options);
    void optionsOff(Form_Options options);
    int page() const { return ::form_page(cursesForm); }
    void setPage(int page);
    void scale(int& rows, int& columns) const;
    int post(bool on = true);
    int unpost() { return post(false); }
    void setFields(NCursesFormField** fields);
    int setSubWindow(NCursesWindow& window);
    int frame(const char* title = nullptr, const char* bottomTitle = nullptr);
    int boldFrame(const char* title = nullptr, const char* bottomTitle = nullptr);
    void drawLabels(const char* top, const char* bottom);
    void checkError(int code) const;
    void* userData() const;
    void setUserData(void* pointer);
    // Static because a library hook is handed a FORM pointer and has to find the object from it.
    static NCursesForm* objectOf(const FORM* form);
    FORM* getForm() const { return cursesForm; }

  protected:
    // For derived classes, which call initForm themselves.
    NCursesForm(int lines, int columns, int beginLine, int beginColumn);
    // A derived class that uses the short constructor must call this before the getters, since
    // cursesForm is null until a form has been made.
    void initForm(NCursesFormField** fields, bool framed, bool autoDelete);

  private:
    FIELD** buildFieldArray(NCursesFormField** fields);
    [[noreturn]] void raiseFormError(int code) const;
    // Frees the curses form of a construction that fails.
    void abandonForm();

    FORM* cursesForm = nullptr;
    NCursesWindow* subWindow = nullptr;
    bool ownsSubWindow = false;
    bool withFrame = false;
    bool autoDelete = false;
    NCursesFormField** fieldObjects = nullptr;
};

} // namespace z2nc
