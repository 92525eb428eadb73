// The main window's configurable keys: the table of descriptions, action
// names and default keys, and the actions that carry them.
#pragma once

#include <vector>

class KActionCollection;
class QObject;

struct keyBinding {
    const char* description; // shown in the key-binding dialog, translated
    const char* actionName;  // the name the user's bindings are stored under
    const char* defaultKey;  // portable key text, empty for none
    const char* slot;        // the receiver's slot, without arguments
};

const std::vector<keyBinding>& keyBindingTable();

// One action per entry in table order, each calling its slot on `receiver`;
// then the user's own bindings replace the defaults.
void insertKeyBindings(KActionCollection& actions, QObject* receiver);
