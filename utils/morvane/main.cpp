// morvane: closes down the X desktop.  Asks every client to close at start,
// then asks "Exit X-Window?" and on yes kills whatever is left.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xaw/Dialog.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct AppResources {
    Boolean confirm;
    String text;
    Boolean debug;
    int levels;
    int delay;
};
AppResources res;

XtResource resources[] = {
    {const_cast<char*>("confirm"), const_cast<char*>("Confirm"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(AppResources, confirm), XtRImmediate, reinterpret_cast<XtPointer>(True)},
    {const_cast<char*>("text"), const_cast<char*>("Text"), XtRString, sizeof(String),
     XtOffsetOf(AppResources, text), XtRString, const_cast<char*>("Exit X-Window?")},
    {const_cast<char*>("debug"), const_cast<char*>("Debug"), XtRBoolean, sizeof(Boolean),
     XtOffsetOf(AppResources, debug), XtRImmediate, reinterpret_cast<XtPointer>(False)},
    {const_cast<char*>("levels"), const_cast<char*>("Levels"), XtRInt, sizeof(int),
     XtOffsetOf(AppResources, levels), XtRImmediate, reinterpret_cast<XtPointer>(0)},
    {const_cast<char*>("delay"), const_cast<char*>("Delay"), XtRInt, sizeof(int),
     XtOffsetOf(AppResources, delay), XtRImmediate, reinterpret_cast<XtPointer>(2)},
};

XrmOptionDescRec options[] = {
    {const_cast<char*>("-quiet"), const_cast<char*>("*confirm"), XrmoptionNoArg,
     const_cast<char*>("False")},
    {const_cast<char*>("-confirm"), const_cast<char*>("*confirm"), XrmoptionNoArg,
     const_cast<char*>("True")},
    {const_cast<char*>("-text"), const_cast<char*>("*text"), XrmoptionSepArg, nullptr},
    {const_cast<char*>("-debug"), const_cast<char*>("*debug"), XrmoptionNoArg,
     const_cast<char*>("True")},
    {const_cast<char*>("-levels"), const_cast<char*>("*levels"), XrmoptionSepArg, nullptr},
    {const_cast<char*>("-delay"), const_cast<char*>("*delay"), XrmoptionSepArg, nullptr},
};

String fallbackResources[] = {
    const_cast<char*>("*foreground:   black"),
    const_cast<char*>("*background:   lightblue"),
    const_cast<char*>("*title:\t    Confirm"),
    const_cast<char*>("*Geometry:     180x70"),
    const_cast<char*>("*Command*font: -adobe-helvetica-bold-r-normal--11-*-*-*-*-*-*-*"),
    const_cast<char*>("*Label*font:    -b&h-lucidatypewriter-medium-r-normal-*-12-*-*-*-*-*-*-*"),
    const_cast<char*>("*Command*shapeStyle:       oval"),
    nullptr,
};

void usage() {
    std::fputs("usage:\n        morvane [-options]\n\nwhere options include X toolkit options and\n"
               "    -quiet                  Do not show confirm dialog\n"
               "    -confirm                Do show confirm dialog (default)\n"
               "    -text <string>          Text to show in dialog\n"
               "    -levels <num>           Look applications only NUM levels downs\n"
               "    -delay <num>            Wait NUM seconds before force kill\n",
               stderr);
    std::exit(1);
}

Display* dpy;
Widget toplevel, dialogShell;
Window ownWindows[2] = {None, None};
Atom wmState, wmProtocols, wmDeleteWindow;
XErrorHandler defaultHandler;

bool isOwn(Window w) {
    return w != None && (w == ownWindows[0] || w == ownWindows[1]);
}

// Windows vanish while the walk and the kills go on; those errors are normal.
int ignoreVanished(Display* d, XErrorEvent* ev) {
    switch (ev->request_code) {
    case X_QueryTree:
    case X_GetProperty:
    case X_ListProperties:
    case X_SendEvent:
    case X_KillClient:
        if (ev->error_code == BadValue || ev->error_code == BadWindow) return 0;
        break;
    default:
        break;
    }
    return defaultHandler(d, ev);
}

struct PropertyFlags {
    bool wmState = false;
    bool wmProtocols = false;
};

// One request answers both questions the walk and the close pass ask.
PropertyFlags propertiesOf(Window w) {
    int n = 0;
    Atom* props = XListProperties(dpy, w, &n);
    PropertyFlags flags;
    for (int i = 0; i < n; ++i) {
        flags.wmState = flags.wmState || props[i] == wmState;
        flags.wmProtocols = flags.wmProtocols || props[i] == wmProtocols;
    }
    if (props) XFree(props);
    return flags;
}

class ClientList {
  public:
    ClientList() { clients_.reserve(100); }
    struct Client {
        Window window;
        bool hasProtocols;
    };
    void add(Window w, bool hasProtocols) {
        if (clients_.size() == clients_.capacity()) clients_.reserve(clients_.size() + 100);
        clients_.push_back({w, hasProtocols});
    }
    const std::vector<Client>& clients() const { return clients_; }

  private:
    std::vector<Client> clients_;
};

void collect(Window w, int depth, bool all, ClientList& list) {
    Window rootRet, parent;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &rootRet, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) {
        Window child = children[i];
        if (isOwn(child)) {
            if (res.debug)
                std::printf("Skipping window %#8x as own window\n", static_cast<unsigned>(child));
            continue;
        }
        if (all) {
            list.add(child, false);
            collect(child, depth + 1, all, list);
            continue;
        }
        PropertyFlags flags = propertiesOf(child);
        if (flags.wmState) {
            list.add(child, flags.wmProtocols);
        } else if (res.levels == 0 || depth + 1 <= res.levels) {
            collect(child, depth + 1, all, list);
        }
    }
    if (children) XFree(children);
}

ClientList collectScreens(bool all) {
    ClientList list;
    for (int s = 0; s < ScreenCount(dpy); ++s)
        collect(RootWindow(dpy, s), 1, all, list);
    return list;
}

bool supportsDelete(Window w) {
    Atom* protocols = nullptr;
    int n = 0;
    bool found = false;
    if (XGetWMProtocols(dpy, w, &protocols, &n)) {
        for (int i = 0; i < n && !found; ++i)
            found = protocols[i] == wmDeleteWindow;
        XFree(protocols);
    }
    return found;
}

void closeWindow(Window w, bool forced, bool hasProtocols) {
    if (isOwn(w)) return;
    if (!forced && hasProtocols && supportsDelete(w)) {
        if (res.debug) {
            std::printf("Kill window %#8x using WM_DELETE_WINDOW\n", static_cast<unsigned>(w));
            return;
        }
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.send_event = True;
        ev.xclient.window = w;
        ev.xclient.message_type = wmProtocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(wmDeleteWindow);
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        return;
    }
    if (res.debug) {
        std::printf("Kill window %#8x using XKillClient\n", static_cast<unsigned>(w));
        return;
    }
    XKillClient(dpy, w);
}

void confirm() {
    for (Window w : ownWindows)
        if (w != None) XUnmapWindow(dpy, w);
    XSync(dpy, False);
    ClientList all = collectScreens(true);
    std::printf("Anzahl clients: %d\n", static_cast<int>(all.clients().size()));
    for (const auto& c : all.clients())
        closeWindow(c.window, true, false);
    XSync(dpy, False);
    std::fflush(stdout);
    std::exit(0);
}

[[noreturn]] void refuse() {
    std::fflush(stdout);
    std::exit(1);
}

void confirmAction(Widget, XEvent*, String*, Cardinal*) {
    confirm();
}
void cancelAction(Widget, XEvent*, String*, Cardinal*) {
    refuse();
}
void yesCallback(Widget, XtPointer, XtPointer) {
    confirm();
}
void noCallback(Widget, XtPointer, XtPointer) {
    refuse();
}

XtActionsRec actions[] = {
    {const_cast<char*>("confirm"), confirmAction},
    {const_cast<char*>("cancel"), cancelAction},
};

} // namespace

int main(int argc, char** argv) {
    XtAppContext app;
    toplevel = XtAppInitialize(&app, "Morvane", options, XtNumber(options), &argc, argv,
                               fallbackResources, nullptr, 0);
    if (argc > 1) usage();
    dpy = XtDisplay(toplevel);
    XtSetMappedWhenManaged(toplevel, False);
    XtRealizeWidget(toplevel);
    XtGetApplicationResources(toplevel, &res, resources, XtNumber(resources), nullptr, 0);
    ownWindows[0] = XtWindow(toplevel);
    wmState = XInternAtom(dpy, "WM_STATE", False);
    wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);

    // Close pass: every top-level client is asked (or made) to go.
    std::signal(SIGHUP, SIG_IGN);
    defaultHandler = XSetErrorHandler(ignoreVanished);
    ClientList clients = collectScreens(false);
    for (const auto& c : clients.clients())
        closeWindow(c.window, false, c.hasProtocols);
    std::fflush(stdout);

    XtAppAddActions(app, actions, XtNumber(actions));
    dialogShell =
        XtCreatePopupShell("confirmDialogShell", transientShellWidgetClass, toplevel, nullptr, 0);
    Arg args[2];
    XtSetArg(args[0], XtNlabel, res.text);
    XtSetArg(args[1], XtNresizable, True);
    Widget dialog = XtCreateManagedWidget("confirmDialog", dialogWidgetClass, dialogShell, args, 2);
    XawDialogAddButton(dialog, "Yes", yesCallback, nullptr);
    XawDialogAddButton(dialog, "No", noCallback, nullptr);
    XtOverrideTranslations(dialog, XtParseTranslationTable("<Key> Return:   confirm()\n"
                                                           "   <Key> Escape:   cancel()"));
    XtAddCallback(dialog, XtNdestroyCallback, noCallback, nullptr);
    // Keys typed anywhere in the shell reach the dialog's bindings.
    XtSetKeyboardFocus(dialogShell, dialog);

    XtRealizeWidget(dialogShell);
    ownWindows[1] = XtWindow(dialogShell);
    Dimension width = 0, height = 0;
    XtSetArg(args[0], XtNwidth, &width);
    XtSetArg(args[1], XtNheight, &height);
    XtGetValues(dialogShell, args, 2);
    Screen* screen = XtScreen(dialogShell);
    XtSetArg(args[0], XtNx, WidthOfScreen(screen) / 2 - width / 2);
    XtSetArg(args[1], XtNy, HeightOfScreen(screen) / 2 - height / 2);
    XtSetValues(dialogShell, args, 2);
    XtPopup(dialogShell, XtGrabExclusive);
    XtAppMainLoop(app);
    return 1;
}
