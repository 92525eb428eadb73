// The one-line question (see zPelLineEditQuery.h).
#include "zPelLineEditQuery.h"

#include "zPelAttributes.h"

zPelLineEditQuery::zPelLineEditQuery(const xWidgetResInfo* path, const char* label,
                                     const char* text, QWidget* parent, const char* name,
                                     const char* tag, xDefaults* defaults)
    : xLineEditQuery(path, label, text, parent, name, tag, defaults) {}

zPelLineEditQuery::~zPelLineEditQuery() = default;

const char* zPelLineEditQuery::text() {
    // The member holds the bytes behind the returned pointer; a local array would leave it
    // dangling. The flags turn mIRC codes on and CTCP2 codes off, the pair gotKeyboardInput takes
    // from its check boxes.
    translated_ = translateEscapes(QByteArray(xLineEditQuery::text()), true, false);
    return translated_.constData();
}
