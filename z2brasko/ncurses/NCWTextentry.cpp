// Text entries: the form is made anew at every layout and the edited text
// saved across it; typed multibyte characters go to the wide driver.
#include "NCWTextentry.h"

#include <algorithm>

#include "ZGui.h"
#include "debugStream.h"
#include "labelText.h"

using z2nc::NCursesFormException;
using z2nc::NCursesFormField;

namespace {
void formCheck(int code) {
    if (code != E_OK) throw NCursesFormException(nullptr, code);
}

std::string withoutTrailingBlanks(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The library's default empties a field at the first key typed into it:
// right for an empty entry, but an entry that starts with a text would
// lose it to the first character appended.
void blankOnFirstKey(NCursesFormField& field, const std::string& shown) {
    if (shown.empty())
        field.optionsOn(O_BLANK);
    else
        field.optionsOff(O_BLANK);
}

// The library refuses to change the options of the current field of a
// posted form: the form comes down around such a change and goes up again
// however the change ends.
class Unposted {
  public:
    explicit Unposted(z2nc::NCursesForm& form) : form_(form), posted_(form.unpost() == E_OK) {}
    ~Unposted() {
        if (posted_) form_.post();
    }
    Unposted(const Unposted&) = delete;
    Unposted& operator=(const Unposted&) = delete;

  private:
    z2nc::NCursesForm& form_;
    bool posted_;
};
} // namespace

NCWTextentry::NCWTextentry(ZGui* gui, const ZSLValue& id, NCWidget* parent,
                           const std::string& labelText, const std::string& initialText,
                           bool password, int maximum, int width)
    : NCWFormWidget(gui, id, parent), label(labelText), text(initialText), passwordMode(password),
      maxLength(std::max(maximum, 0)), fieldWidth(std::max(width, 0)) {
    SetSelectable(true);
    typeName = "NCWTextentry";
}

NCWTextentry::~NCWTextentry() {
    win.reset();
}

bool NCWTextentry::InitLayout() {
    if (maxLength) {
        if (fieldWidth == 0 || fieldWidth > maxLength) fieldWidth = maxLength;
    } else if (fieldWidth == 0) {
        fieldWidth = 20;
    }
    // The label field cuts a longer label to the room there is.
    int width = std::max({fieldWidth, std::min(textColumns(label), labelRoom()), 1});
    minSize() = NCSize(2, static_cast<uint32_t>(width));
    return true;
}

bool NCWTextentry::CreateWin() {
    if (!form) {
        const NCRect& in = inner();
        int line = static_cast<int>(in.Pos.L());
        int column = static_cast<int>(in.Pos.C());
        int labelWidth = std::max(static_cast<int>(in.Sze.W()) - column, 1);
        fields = new NCursesFormField*[3]();
        fields[0] = new NCursesFormField(1, labelWidth, line, column);
        fields[1] = new NCursesFormField(1, fieldWidth, line + 1, column);
        fields[2] = new NCursesFormField();
        labelBuffer = printableText(label);
        fields[0]->setValue(labelBuffer.c_str());
        fields[0]->optionsOff(O_ACTIVE | O_EDIT);
        if (passwordMode) fields[1]->optionsOff(O_PUBLIC);
        // A full field refuses the next character: with the library's
        // auto-skip it would wrap round and overwrite the text from the start.
        fields[1]->optionsOff(O_AUTOSKIP);
        if (!enabled) fields[1]->optionsOff(O_ACTIVE);
        if (maxLength == 0 || fieldWidth < maxLength) {
            fields[1]->optionsOff(O_STATIC);
            fields[1]->setMaximumGrowth(maxLength);
        }
        textBuffer = printableText(text);
        blankOnFirstKey(*fields[1], textBuffer);
        fields[1]->setValue(textBuffer.c_str());
        makeForm();
    }
    debugStream << "CreateWin"
                << " " << std::endl;
    debugStream << "CreateWin"
                << "-----" << std::endl;
    return true;
}

std::string NCWTextentry::fieldText() {
    const char* buffer = fields[1]->value();
    std::string shown = buffer ? std::string(buffer) : std::string();
    // A control character is shown as "?"; while the user leaves the text
    // as it was shown, the script reads back what it gave.
    if (withoutTrailingBlanks(shown) == withoutTrailingBlanks(textBuffer)) return text;
    return shown;
}

bool NCWTextentry::Draw() {
    if (!win) return false;
    chtype attributes = win->getbkgd() & A_ATTRIBUTES;
    fields[1]->setBackground(attributes);
    fields[1]->setForeground(attributes);
    form->positionCursor();
    return true;
}

bool NCWTextentry::Redraw() {
    if (!NCWFormWidget::Redraw()) return false;
    toTextEnd();
    return true;
}

void NCWTextentry::toTextEnd() {
    if (!form || !enabled) return;
    form->driver(REQ_END_FIELD);
    form->positionCursor();
}

bool NCWTextentry::feedByte(int byte, wchar_t& character) {
    char c = static_cast<char>(byte);
    size_t n = std::mbrtowc(&character, &c, 1, &pendingState);
    if (n == static_cast<size_t>(-2)) return false;
    if (n == static_cast<size_t>(-1)) {
        pendingState = std::mbstate_t();
        character = L'?';
    }
    return true;
}

bool NCWTextentry::HandleInput(int& key) {
    if (key == 10 || !form) return false;
    // Home and End move within the text, as in the other front-end.
    if (key == KEY_HOME || key == KEY_END) {
        form->driver(key == KEY_HOME ? REQ_BEG_FIELD : REQ_END_FIELD);
        form->positionCursor();
        return true;
    }
    int result;
    if (key >= 0x80 && key <= 0xff) {
        // One byte of a multibyte character: the wide driver takes it whole.
        wchar_t character;
        if (!feedByte(key, character)) return true;
        result = ::form_driver_w(form->getForm(), OK, character);
        if (result != E_OK && result != E_REQUEST_DENIED && result != E_INVALID_FIELD &&
            result != E_UNKNOWN_COMMAND)
            formCheck(result);
        if (result == E_REQUEST_DENIED) form->onRequestDenied(key);
    } else {
        int request = 0;
        result = form->processKey(key, request);
    }
    if (result == E_UNKNOWN_COMMAND) {
        debugStream << "HandleInput"
                    << " "
                    << "*** NCWTextentry::E_UNKNOWN_COMMAND" << std::endl;
        return false;
    }
    return true;
}

ZSLValue NCWTextentry::getValue() {
    if (form) {
        text = withoutTrailingBlanks(fieldText());
    }
    return ZSLString(text);
}

void NCWTextentry::setValue(const ZSLValue& value) {
    std::string wanted = ZGui::getString(value, "");
    debugStream << "setValue"
                << "+++++" << std::endl;
    debugStream << "setValue"
                << " " << this << " " << (passwordMode ? "***" : wanted) << std::endl;
    if (!win) {
        text = wanted;
        return;
    }
    std::string buffer = printableText(wanted);
    debugStream << "setValue"
                << " " << this << " " << (passwordMode ? "***" : buffer) << std::endl;
    debugStream << "setValue"
                << "-----" << std::endl;
    {
        Unposted down(*form);
        blankOnFirstKey(*fields[1], buffer);
        fields[1]->setValue(buffer.c_str());
    }
    // Only a text the field took is the entry's: the script reads back
    // what the user sees.
    text = wanted;
    textBuffer = buffer;
    Draw();
    toTextEnd();
}

void NCWTextentry::setLabel(const ZSLValue& value) {
    label = ZGui::getString(value, "");
    if (!win) return;
    labelBuffer = printableText(label);
    fields[0]->setValue(labelBuffer.c_str());
}

void NCWTextentry::setEnabling(bool on) {
    enabled = on;
    SetSelectable(on);
    if (!form) return;
    {
        Unposted down(*form);
        if (on) {
            fields[1]->optionsOn(O_ACTIVE);
            form->setCurrentField(*fields[1]);
        } else {
            fields[1]->optionsOff(O_ACTIVE);
        }
        form->applyDefaultAttributes();
    }
    Draw();
}
