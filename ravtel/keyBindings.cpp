// "toggle all Menus" has no default key: T reaches "show info", which has no
// other way in, while the menus stay reachable from their item and the
// middle button.
#include "keyBindings.h"

#include <KActionCollection>
#include <KLocalizedString>
#include <QAction>
#include <QKeySequence>

// Turns one static table into the main window's keyboard actions. insertKeyBindings walks the
// rows, registers an action for each, gives it a default shortcut where the row has one, and ties
// its trigger to a slot called by name on the receiver. Saved shortcuts are read last, so they win
// over the defaults. Slot names are plain strings, so a misspelt one compiles and shows up only
// when the action is triggered.
const std::vector<keyBinding>& keyBindingTable() {
    static const std::vector<keyBinding> table{
        {"program up", "program up", "Up", "channelDownSLOT"},
        {"program down", "program down", "Down", "channelUpSLOT"},
        {"volume up", "volume up", "Right", "volumeUpSLOT"},
        {"volume down", "volume down", "Left", "volumeDownSLOT"},
        {"add new program", "add new program", "Ctrl+A", "addChannelSLOT"},
        {"edit active program", "edit active program", "Ctrl+E", "editChannelSLOT"},
        {"delete active program", "delete active program", "Ctrl+D", "deleteChannelSLOT"},
        {"video clip", "video clip", "V", "videoClipSLOT"},
        {"capture toggle", "capture toggle", "C", "captureToggleSLOT"},
        {"snap shot", "snap shot", "S", "screenShotSLOT"},
        {"mute toggle", "mute toggle", "Ctrl+M", "volMuteChangedSLOT"},
        {"fix aspect ratio", "fix aspect ratio", "A", "adjustAspectRatioSLOT"},
        {"full screen toggle", "full screen toggle", "F", "fullScreenSLOT"},
        {"toggle mouse cursor", "toggle mouse cursor", "M", "mousecursorToggleSLOT"},
        {"general setup", "general setup", "Alt+G", "setupSLOT"},
        {"audi auto", "audio auto", "Alt+A", "audioAutoSLOT"},
        {"audio mono", "audio mono", "Alt+M", "audioMonoSLOT"},
        {"audio stereo", "audio stereo", "Alt+S", "audioStereoSLOT"},
        {"audio language 1", "audio language 1", "Alt+1", "audioL1SLOT"},
        {"audio language 2", "audio language 2", "Alt+2", "audioL2SLOT"},
        {"key bindings", "key bindings", "Alt+K", "userKeysConfigSLOT"},
        {"toggle program box", "toggle program box", "B", "toggleChannelBoxSLOT"},
        {"exit ravtel", "exit", "Q", "closeRequestSLOT"},
        {"toggle all Menus", "toggle all Menus", "", "toggleTVonlySLOT"},
        {"show info", "show info", "T", "showInfoSLOT"},
    };
    return table;
}

void insertKeyBindings(KActionCollection& actions, QObject* receiver) {
    for (const keyBinding& b : keyBindingTable()) {
        QAction* a = actions.addAction(QString::fromLatin1(b.actionName));
        a->setText(i18n(b.description));
        // An empty key text, as in the "toggle all Menus" row, leaves the action without a default
        // shortcut; saved settings can still give it one.
        if (*b.defaultKey)
            actions.setDefaultShortcut(a,
                                       QKeySequence::fromString(QString::fromLatin1(b.defaultKey)));
        const char* slot = b.slot;
        // The receiver is also the context object, so Qt drops the connection when it is destroyed
        // and the lambda cannot run on a dead pointer.
        QObject::connect(a, &QAction::triggered, receiver,
                         [receiver, slot] { QMetaObject::invokeMethod(receiver, slot); });
    }
    // Has to follow the loop: saved shortcuts are applied only to actions already in the
    // collection.
    actions.readSettings();
}
