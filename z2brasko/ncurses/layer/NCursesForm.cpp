// Forms and fields: every library call checked and raised as the form
// error, posting that tolerates the state it finds, and the key map that
// lets the front-end feed one key at a time.
#include "NCursesForm.h"

#include <cerrno>
#include <cstdarg>

#include "NCursesAttributes.h"

namespace z2nc {

// Stays null until an application object registers; applyDefaultAttributes then leaves the colours
// alone.
NCursesAttributes* NCursesAttributes::current = nullptr;

namespace {

// Hung on the curses form's single user pointer, so the C hooks can find the C++ object. The
// caller's own user data moves into this record because that pointer is taken.
struct FormRecord {
    void* userData;
    NCursesForm* object;
    const FORM* cursesOwner;
};

FormRecord* recordOf(const FORM* form) {
    return static_cast<FormRecord*>(const_cast<void*>(::form_userptr(form)));
}

// The low byte of an attribute is its character part; the library takes
// attributes only.
chtype attributesOnly(chtype attributes) {
    return attributes & ~static_cast<chtype>(0xff);
}

// ---------------------------------------------------------------- field types

FIELDTYPE* genericFieldType = nullptr;
// Shares the check hooks of the plain type and adds the next and previous choice hooks.
FIELDTYPE* genericChoiceType = nullptr;

// A field using these types carries its field object as the argument.
NCursesFormField* fieldObject(const void* argument) {
    return static_cast<NCursesFormField*>(const_cast<void*>(argument));
}

// The library knows only its generic type, so the check is passed on to the user type held by the
// field object. Without an object or a type the answer is false, and the field counts as invalid.
bool fieldCheckHook(FIELD*, const void* argument) {
    NCursesFormField* field = fieldObject(argument);
    return field && field->fieldType() && field->fieldType()->fieldCheck(*field);
}

bool charCheckHook(int character, const void* argument) {
    NCursesFormField* field = fieldObject(argument);
    return field && field->fieldType() && field->fieldType()->charCheck(character);
}

// The cast finds out whether the user type offers choices at all; if not, false makes the library
// deny the request.
bool nextChoiceHook(FIELD*, const void* argument) {
    NCursesFormField* field = fieldObject(argument);
    auto* type = field ? dynamic_cast<NCursesCustomChoiceType*>(field->fieldType()) : nullptr;
    return type && type->nextChoice(*field);
}

bool previousChoiceHook(FIELD*, const void* argument) {
    NCursesFormField* field = fieldObject(argument);
    auto* type = field ? dynamic_cast<NCursesCustomChoiceType*>(field->fieldType()) : nullptr;
    return type && type->previousChoice(*field);
}

// Picks up the field address that attachTo passes as the extra argument of set_field_type; the
// library then gives it to the check and choice hooks.
void* argumentHook(va_list* arguments) {
    return va_arg(*arguments, NCursesFormField*);
}

// The two curses field types exist before main, shared by every user type.
struct FieldTypeSetUp {
    FieldTypeSetUp() {
        genericFieldType = ::new_fieldtype(fieldCheckHook, charCheckHook);
        genericChoiceType = ::new_fieldtype(fieldCheckHook, charCheckHook);
        // No copy or free hook is registered, since the argument is just the address of a field
        // object that the type does not own.
        if (::set_fieldtype_arg(genericFieldType, argumentHook, nullptr, nullptr) == E_OK &&
            ::set_fieldtype_arg(genericChoiceType, argumentHook, nullptr, nullptr) == E_OK)
            ::set_fieldtype_choice(genericChoiceType, nextChoiceHook, previousChoiceHook);
    }
};
const FieldTypeSetUp fieldTypeSetUp;

// These four hooks are plain functions that the library calls with its own form; each finds the
// C++ object through the form's record and does nothing when there is none.
void formInitHook(FORM* form) {
    if (NCursesForm* object = NCursesForm::objectOf(form)) object->onFormInit();
}
void formTermHook(FORM* form) {
    if (NCursesForm* object = NCursesForm::objectOf(form)) object->onFormTerm();
}
void fieldInitHook(FORM* form) {
    NCursesForm* object = NCursesForm::objectOf(form);
    // A form without fields has no current field, so there is nothing to pass on.
    if (object && object->currentField()) object->onFieldInit(*object->currentField());
}
void fieldTermHook(FORM* form) {
    NCursesForm* object = NCursesForm::objectOf(form);
    if (object && object->currentField()) object->onFieldTerm(*object->currentField());
}

} // namespace

NCursesCustomFieldType::NCursesCustomFieldType() : cursesType(genericFieldType) {}

NCursesCustomChoiceType::NCursesCustomChoiceType() {
    // The base constructor has already chosen the plain type; this replaces it with the one that
    // has choice hooks.
    cursesType = genericChoiceType;
}

void NCursesCustomFieldType::attachTo(NCursesFormField& field) {
    // The library keeps the address of `field` for later checks, so the object must stay in place
    // as long as the type is attached.
    int code = ::set_field_type(field.getField(), cursesType, &field);
    if (code != E_OK) throw NCursesFormException(nullptr, code);
}

// ---------------------------------------------------------------- fields

NCursesFormField::NCursesFormField(int rows, int columns, int firstRow, int firstColumn,
                                   int offscreenRows, int additionalBuffers) {
    // The library explains a refused field through errno; clearing it first keeps an older error
    // from being reported as the cause.
    errno = 0;
    cursesField =
        ::new_field(rows, columns, firstRow, firstColumn, offscreenRows, additionalBuffers);
    // A refused field always raises: an empty object here would end the
    // caller's field array early.
    if (!cursesField) throw NCursesFormException(nullptr, errno ? errno : E_SYSTEM_ERROR);
}

NCursesFormField::NCursesFormField(FIELD* made, NCursesCustomFieldType* type)
    : cursesField(made), typeObject(type) {}

// free_field refuses a field still connected to a form, and that refusal is raised from here.
// Fields must therefore be disconnected before they are deleted, as the form's destructor does.
NCursesFormField::~NCursesFormField() noexcept(false) {
    if (cursesField) checkError(::free_field(cursesField));
}

void NCursesFormField::checkError(int code) const {
    if (code != E_OK) throw NCursesFormException(nullptr, code);
}

// The copy has buffers of its own and keeps the same type object. The caller owns the returned
// object.
NCursesFormField* NCursesFormField::dup(int firstRow, int firstColumn) {
    errno = 0;
    FIELD* made = ::dup_field(cursesField, firstRow, firstColumn);
    if (!made) throw NCursesFormException(nullptr, errno ? errno : E_SYSTEM_ERROR);
    return new NCursesFormField(made, typeObject);
}

// Unlike dup, the new field shares its buffers with this one, so text changed in one appears in
// both. The caller owns the returned object.
NCursesFormField* NCursesFormField::link(int firstRow, int firstColumn) {
    errno = 0;
    FIELD* made = ::link_field(cursesField, firstRow, firstColumn);
    if (!made) throw NCursesFormException(nullptr, errno ? errno : E_SYSTEM_ERROR);
    return new NCursesFormField(made, typeObject);
}

void NCursesFormField::info(int& rows, int& columns, int& firstRow, int& firstColumn,
                            int& offscreenRows, int& additionalBuffers) const {
    checkError(::field_info(cursesField, &rows, &columns, &firstRow, &firstColumn, &offscreenRows,
                            &additionalBuffers));
}

void NCursesFormField::dynamicInfo(int& rows, int& columns, int& maximumGrowth) const {
    checkError(::dynamic_field_info(cursesField, &rows, &columns, &maximumGrowth));
}

void NCursesFormField::setMaximumGrowth(int growth) {
    checkError(::set_max_field(cursesField, growth));
}
// The library moves a field only while it is connected to no form; otherwise the error is raised.
void NCursesFormField::move(int row, int column) {
    checkError(::move_field(cursesField, row, column));
}
void NCursesFormField::setNewPage(bool on) {
    checkError(::set_new_page(cursesField, on));
}
void NCursesFormField::setJustification(int justification) {
    checkError(::set_field_just(cursesField, justification));
}
void NCursesFormField::setForeground(chtype attributes) {
    checkError(::set_field_fore(cursesField, attributesOnly(attributes)));
}
void NCursesFormField::setBackground(chtype attributes) {
    checkError(::set_field_back(cursesField, attributesOnly(attributes)));
}
void NCursesFormField::setPadCharacter(int character) {
    checkError(::set_field_pad(cursesField, character));
}
void NCursesFormField::setOptions(Field_Options options) {
    checkError(::set_field_opts(cursesField, options));
}
void NCursesFormField::optionsOn(Field_Options options) {
    checkError(::field_opts_on(cursesField, options));
}
void NCursesFormField::optionsOff(Field_Options options) {
    checkError(::field_opts_off(cursesField, options));
}
void NCursesFormField::setChanged(bool on) {
    checkError(::set_field_status(cursesField, on));
}
void NCursesFormField::setValue(const char* text, int buffer) {
    checkError(::set_field_buffer(cursesField, buffer, text));
}

char* NCursesFormField::value(int buffer) {
    // Setting the background makes the library copy the text being edited
    // in a posted form's current field into the buffer.
    // A background of 0 set to 0 would change nothing and copy nothing, so
    // the passing value differs from the kept one in either case.
    chtype back = ::field_back(cursesField);
    ::set_field_back(cursesField, back == 0 ? A_STANDOUT : 0);
    ::set_field_back(cursesField, back);
    // The text belongs to the library and must not be freed. It is padded with blanks to the size
    // of the field, so callers that want the bare text must trim it.
    return ::field_buffer(cursesField, buffer);
}

void NCursesFormField::setFieldType(NCursesCustomFieldType& type) {
    // The check hooks look the type up through the field object, so both this pointer and the
    // library's type must be set. `type` is kept by address and has to outlive its use by the
    // field.
    typeObject = &type;
    type.attachTo(*this);
}

// ---------------------------------------------------------------- forms

NCursesForm::NCursesForm(NCursesFormField** fields, NCursesWindow& parent, int lines, int columns,
                         int beginLine, int beginColumn, char origin, bool framed,
                         bool autoDeleteFields)
    : NCursesWindow(parent, lines, columns, beginLine, beginColumn, origin) {
    initForm(fields, framed, autoDeleteFields);
}

NCursesForm::NCursesForm(NCursesFormField** fields, int lines, int columns, int beginLine,
                         int beginColumn, bool framed, bool autoDeleteFields)
    : NCursesWindow(lines, columns, beginLine, beginColumn) {
    initForm(fields, framed, autoDeleteFields);
}

NCursesForm::NCursesForm(NCursesFormField** fields, bool framed, bool autoDeleteFields)
    : NCursesWindow() {
    initForm(fields, framed, autoDeleteFields);
}

// Only the window is made here; initForm is not called, so no fields are taken.
NCursesForm::NCursesForm(int lines, int columns, int beginLine, int beginColumn)
    : NCursesWindow(lines, columns, beginLine, beginColumn) {}

void NCursesForm::raiseFormError(int code) const {
    throw NCursesFormException(this, code);
}

void NCursesForm::checkError(int code) const {
    if (code != E_OK) raiseFormError(code);
}

// Counts up to the first null entry or the first object without a curses field: three fields and a
// null give n 3 and an array of four pointers. Also makes `fields` the current object array, whose
// indexes then match the library's; currentField depends on that. The caller must delete the
// returned array.
FIELD** NCursesForm::buildFieldArray(NCursesFormField** fields) {
    int n = 0;
    while (fields && fields[n] && fields[n]->getField())
        ++n;
    auto** array = new FIELD*[n + 1];
    for (int k = 0; k < n; ++k)
        array[k] = fields[k]->getField();
    array[n] = nullptr;
    fieldObjects = fields;
    return array;
}

void NCursesForm::initForm(NCursesFormField** fields, bool framed, bool autoDeleteFields) {
    if (cursesWin) {
        ::keypad(cursesWin, true);
        ::meta(cursesWin, true);
    }
    withFrame = framed;
    autoDelete = autoDeleteFields;
    cursesForm = nullptr;
    FIELD** array = buildFieldArray(fields);
    // The library keeps this array rather than copying it, so it must live as long as the form
    // uses it.
    cursesForm = ::new_form(array);
    if (!cursesForm) {
        delete[] array;
        raiseFormError(E_SYSTEM_ERROR);
    }
    ::set_form_userptr(cursesForm, new FormRecord{nullptr, this, cursesForm});
    ::set_form_init(cursesForm, formInitHook);
    ::set_form_term(cursesForm, formTermHook);
    ::set_field_init(cursesForm, fieldInitHook);
    ::set_field_term(cursesForm, fieldTermHook);
    int rows = 0;
    int columns = 0;
    // Asks for the smallest area that holds all the fields.
    scale(rows, columns);
    ::set_form_win(cursesForm, cursesWin);
    if (withFrame) {
        // The frame takes one line or column on each side: fields needing 10 rows require a window
        // at least 12 high.
        if (rows > height() - 2 || columns > width() - 2) {
            // The fields go back to the caller free, so they can be deleted.
            abandonForm();
            raiseFormError(E_NO_ROOM);
        }
        subWindow = new NCursesWindow(*this, rows, columns, 1, 1, 'r');
        ::set_form_sub(cursesForm, subWindow->window());
        ownsSubWindow = true;
    } else {
        // The library's own default would draw the fields on the standard
        // screen: the form's window is their window too.
        ::set_form_sub(cursesForm, cursesWin);
        subWindow = nullptr;
        ownsSubWindow = false;
    }
    // Lets the new-line request move on to the next field where the library allows it, so Enter
    // can leave a field.
    checkError(::form_opts_on(cursesForm, O_NL_OVERLOAD));
    applyDefaultAttributes();
}

// Undoes a form built only in part, without touching the field objects. The array is fetched first
// because it cannot be asked for once the form is freed.
void NCursesForm::abandonForm() {
    FIELD** array = ::form_fields(cursesForm);
    delete recordOf(cursesForm);
    ::free_form(cursesForm);
    cursesForm = nullptr;
    delete[] array;
}

NCursesForm::~NCursesForm() noexcept(false) {
    if (!cursesForm) return;
    // The library does not free a posted form, so it is unposted first; one that was not posted is
    // no error. The record is still in place here, so the termination hooks can find the object.
    int code = ::unpost_form(cursesForm);
    if (code != E_OK && code != E_NOT_POSTED) raiseFormError(code);
    delete recordOf(cursesForm);
    ::set_form_userptr(cursesForm, nullptr);
    if (ownsSubWindow) {
        // The library reads the old subwindow while it lets go of it.
        ::set_form_sub(cursesForm, nullptr);
        delete subWindow;
        subWindow = nullptr;
    }
    // Array and count are read before the fields are disconnected, because afterwards the form no
    // longer knows them.
    FIELD** array = ::form_fields(cursesForm);
    int n = ::field_count(cursesForm);
    // Disconnecting is what allows the field objects to be deleted below; free_field would refuse
    // them otherwise.
    checkError(::set_form_fields(cursesForm, nullptr));
    if (autoDelete && fieldObjects) {
        // The range includes the entry that ended the count. With three fields, entries 0 to 3 are
        // deleted; a null last entry is harmless to delete.
        for (int k = 0; k <= n; ++k)
            delete fieldObjects[k];
        delete[] fieldObjects;
    }
    ::free_form(cursesForm);
    delete[] array;
}

void NCursesForm::applyDefaultAttributes() {
    NCursesAttributes* application = NCursesAttributes::current;
    for (int k = 0; k < count(); ++k) {
        NCursesFormField* field = fieldAt(k);
        Field_Options options = field->options();
        // Only a field that is both editable and active gets the input colours and the "_"
        // padding; the others are coloured as labels. The padding is set even without an
        // application object.
        if ((options & O_EDIT) && (options & O_ACTIVE)) {
            if (application) {
                field->setForeground(application->foregroundAttr());
                field->setBackground(application->backgroundAttr());
            }
            field->setPadCharacter('_');
        } else if (application) {
            field->setBackground(application->labelAttr());
        }
    }
    if (!application) return;
    ::wbkgd(cursesWin, application->dialogBackgroundAttr() | ' ');
    // The blank is the character part of the background, the one that fills empty cells.
    if (subWindow) subWindow->bkgd(application->dialogBackgroundAttr() | ' ');
}

int NCursesForm::driver(int request) {
    int code = ::form_driver(cursesForm, request);
    // These three refusals are ordinary results of a user's key and go back to the caller; other
    // errors are raised.
    if (code != E_OK && code != E_INVALID_FIELD && code != E_REQUEST_DENIED &&
        code != E_UNKNOWN_COMMAND)
        raiseFormError(code);
    return code;
}

// Codes 1 to 26 are the control keys, Ctrl-A being 1, so 24 is Ctrl-X and leaves the form. The
// KEY_ codes arrive only because initForm turns the keypad on.
int NCursesForm::mapKey(int key) {
    switch (key) {
    case 1:
        return REQ_BEG_FIELD;
    case 2:
        return REQ_PREV_FIELD;
    case 4:
        return REQ_DOWN_FIELD;
    case 5:
        return REQ_END_FIELD;
    case 6:
        return REQ_NEXT_FIELD;
    case 7:
        return REQ_DEL_WORD;
    case 8:
    case KEY_BACKSPACE:
        return REQ_DEL_PREV;
    case 9:
        return REQ_INS_CHAR;
    case 10:
    case 13:
    case KEY_ENTER:
        return REQ_NEW_LINE;
    case 11:
        return REQ_CLR_EOF;
    case 12:
        return REQ_LEFT_FIELD;
    case 14:
        return REQ_NEXT_CHOICE;
    case 15:
        return REQ_INS_LINE;
    case 16:
        return REQ_PREV_CHOICE;
    case 18:
        return REQ_RIGHT_FIELD;
    case 20:
        return REQ_PREV_WORD;
    case 21:
        return REQ_UP_FIELD;
    case 22:
        return REQ_DEL_CHAR;
    case 23:
        return REQ_NEXT_WORD;
    case 24:
        return exitRequest;
    case 25:
        return REQ_DEL_LINE;
    case KEY_DOWN:
        return REQ_DOWN_CHAR;
    case KEY_UP:
        return REQ_UP_CHAR;
    case KEY_LEFT:
        return REQ_PREV_CHAR;
    case KEY_RIGHT:
        return REQ_NEXT_CHAR;
    case KEY_HOME:
        return REQ_FIRST_FIELD;
    case KEY_CLEAR:
        return REQ_CLR_FIELD;
    case KEY_NPAGE:
        return REQ_NEXT_PAGE;
    case KEY_PPAGE:
        return REQ_PREV_PAGE;
    case KEY_END:
        return REQ_LAST_FIELD;
    default:
        // An unmapped key passes through unchanged, which is how typed characters reach the field
        // as input.
        return key;
    }
}

namespace {
// Turns a driver result into the matching handler call. The handlers get the key as pressed, not
// the request it was mapped to.
void answer(NCursesForm& form, int code, int key) {
    switch (code) {
    case E_OK:
        return;
    case E_REQUEST_DENIED:
        form.onRequestDenied(key);
        return;
    case E_INVALID_FIELD:
        form.onInvalidField(key);
        return;
    case E_UNKNOWN_COMMAND:
        form.onUnhandledRequest(key);
        return;
    default:
        form.checkError(code);
    }
}
} // namespace

// The exit key never reaches the driver and also returns E_OK, so the caller must compare
// `request` with exitRequest to notice it. Posting and unposting stay with the caller.
int NCursesForm::processKey(int key, int& request) {
    request = mapKey(key);
    if (request == exitRequest) return E_OK;
    int code = driver(request);
    answer(*this, code, key);
    return code;
}

// Runs the form by itself until the exit key, then takes it off the window and returns the field
// the cursor was in.
NCursesFormField* NCursesForm::runLoop() {
    post();
    refresh();
    for (;;) {
        int key = ::wgetch(cursesWin);
        int request = mapKey(key);
        if (request == exitRequest) break;
        answer(*this, driver(request), key);
    }
    unpost();
    refresh();
    return currentField();
}

NCursesFormField* NCursesForm::fieldAt(int index) const {
    // Valid indexes run from 0 to count() - 1; others are raised, not answered with null.
    if (index < 0 || index >= count()) raiseFormError(E_BAD_ARGUMENT);
    return fieldObjects[index];
}

NCursesFormField* NCursesForm::currentField() const {
    FIELD* field = ::current_field(cursesForm);
    if (!field || !fieldObjects) return nullptr;
    int index = ::field_index(field);
    // The library's index also fits fieldObjects because buildFieldArray fills both in the same
    // order. A negative index means the field is connected to no form.
    return index < 0 ? nullptr : fieldObjects[index];
}

void NCursesForm::setCurrentField(NCursesFormField& field) {
    checkError(::set_current_field(cursesForm, field.getField()));
}
void NCursesForm::positionCursor() {
    checkError(::pos_form_cursor(cursesForm));
}
void NCursesForm::setOptions(Form_Options options) {
    checkError(::set_form_opts(cursesForm, options));
}
void NCursesForm::optionsOn(Form_Options options) {
    checkError(::form_opts_on(cursesForm, options));
}
void NCursesForm::optionsOff(Form_Options options) {
    checkError(::form_opts_off(cursesForm, options));
}
void NCursesForm::setPage(int page) {
    checkError(::set_form_page(cursesForm, page));
}
void NCursesForm::scale(int& rows, int& columns) const {
    checkError(::scale_form(cursesForm, &rows, &columns));
}

int NCursesForm::post(bool on) {
    int code = on ? ::post_form(cursesForm) : ::unpost_form(cursesForm);
    // Posting a posted form, or unposting one that is not posted, is tolerated; the returned code
    // still tells the caller which case it was.
    if (code != E_OK && code != (on ? E_POSTED : E_NOT_POSTED)) raiseFormError(code);
    return code;
}

void NCursesForm::setFields(NCursesFormField** fields) {
    // buildFieldArray replaces fieldObjects at once, so the earlier array is remembered in case
    // the library refuses the new fields.
    NCursesFormField** previousObjects = fieldObjects;
    FIELD** old = ::form_fields(cursesForm);
    FIELD** array = buildFieldArray(fields);
    // The library refuses this while the form is posted.
    int code = ::set_form_fields(cursesForm, array);
    if (code != E_OK) {
        delete[] array;
        fieldObjects = previousObjects;
        raiseFormError(code);
    }
    // Only the array of curses pointers is freed; the earlier field objects and their array are
    // not deleted here.
    delete[] old;
}

int NCursesForm::setSubWindow(NCursesWindow& window) {
    if (!isDescendant(window)) raiseFormError(-1);
    if (ownsSubWindow) delete subWindow;
    subWindow = &window;
    // This result is returned, not raised, so the caller has to check it.
    return ::set_form_sub(cursesForm, window.window());
}

int NCursesForm::frame(const char*, const char*) {
    if (!withFrame) raiseFormError(-1);
    return border();
}

int NCursesForm::boldFrame(const char*, const char*) {
    if (!withFrame) raiseFormError(-1);
    attrset(A_STANDOUT);
    int code = border();
    // Resets the window to no attributes at all, not to those it had before the call.
    attrset(A_NORMAL);
    return code;
}

void NCursesForm::drawLabels(const char*, const char*) {
    if (!withFrame) raiseFormError(-1);
}

void* NCursesForm::userData() const {
    FormRecord* record = recordOf(cursesForm);
    return record ? record->userData : nullptr;
}

void NCursesForm::setUserData(void* pointer) {
    // Without a record the pointer is silently dropped, and userData answers null.
    if (FormRecord* record = recordOf(cursesForm)) record->userData = pointer;
}

// Answers null for a null form and for one whose record is gone, as after the destructor has
// cleared the user pointer; the hooks rely on this.
NCursesForm* NCursesForm::objectOf(const FORM* form) {
    FormRecord* record = form ? recordOf(form) : nullptr;
    return record ? record->object : nullptr;
}

} // namespace z2nc
