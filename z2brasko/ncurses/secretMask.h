// What the debug log shows in place of a password: "***" for the text of
// every Password term and for every value under a password entry's id.
#pragma once

#include "ZSLValue.h"

class NCDialog;
class ZWidget;

// A copy of the value in which the text of every Password term is "***".
ZSLValue maskedTerm(const ZSLValue& value);

// True for a password entry.
bool isSecretWidget(const ZWidget* widget);

// A copy of a map of id paths to values in which the value of every
// password entry of the dialog is "***"; any other value unchanged.
ZSLValue maskedValues(NCDialog* dialog, const ZSLValue& values);
