// morvane: closes down the X desktop.  Asks every client to close at start,
// then asks "Exit X-Window?" and on yes kills whatever is left.
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xatom.h>
#include <X11/Xaw/Dialog.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Walks the window trees of all screens twice: main first closes the windows bearing WM_STATE,
// then shows a dialog whose buttons and keys lead to confirm or refuse, which both end the
// process. A walk goes from collectScreens through collect to closeWindow, with supportsDelete in
// between on the first one only. The functions share res, dpy, the three atoms and ownWindows, so
// main has to set these up before walking. XCB batches the queries that need replies, and Xlib
// sends the closing requests over the same connection.
struct AppResources {
    Boolean confirm;
    String text;
    Boolean debug;
    int levels;
    int delay;
};
AppResources res;

// Xt writes each value into AppResources at the given offset, so type and size here have to match
// the field. With XtRImmediate the last member is the default itself, not an address: the 0 of
// levels is the number.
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

// XrmoptionNoArg entries store the value given in the table, XrmoptionSepArg entries the next
// argument: "-levels 2" sets *levels to "2", which Xt converts to an int when main fetches the
// resources.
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
// Slot 0 is the toplevel, slot 1 the dialog shell. Each is None until its widget is realized, so
// slot 1 is still empty during the first walk.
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
        // XKillClient answers BadValue for an id that no longer exists, the window requests
        // BadWindow. Other errors go on to the handler that was installed before.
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

// The walk sends the requests for all children of a window before it waits
// for the first reply: one round trip per level, not one per window.  A
// window that vanished meanwhile simply answers nothing.
std::vector<PropertyFlags> propertiesOf(const std::vector<Window>& windows) {
    xcb_connection_t* xc = XGetXCBConnection(dpy);
    std::vector<xcb_list_properties_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (Window w : windows)
        cookies.push_back(xcb_list_properties(xc, static_cast<xcb_window_t>(w)));
    std::vector<PropertyFlags> flags(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        // XCB hands the error for a request with a reply to the caller waiting here, not to
        // ignoreVanished. The caller owns it, and free accepts the null left by a successful
        // reply.
        xcb_generic_error_t* err = nullptr;
        auto* reply = xcb_list_properties_reply(xc, cookies[i], &err);
        free(err);
        if (!reply) continue;
        const xcb_atom_t* atoms = xcb_list_properties_atoms(reply);
        for (int k = 0; k < xcb_list_properties_atoms_length(reply); ++k) {
            flags[i].wmState = flags[i].wmState || atoms[k] == wmState;
            flags[i].wmProtocols = flags[i].wmProtocols || atoms[k] == wmProtocols;
        }
        free(reply);
    }
    return flags;
}

// Entry i of the result holds the children of windows[i], bottom to top, and stays empty if that
// window is gone.
std::vector<std::vector<Window>> childrenOf(const std::vector<Window>& windows) {
    xcb_connection_t* xc = XGetXCBConnection(dpy);
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (Window w : windows)
        cookies.push_back(xcb_query_tree(xc, static_cast<xcb_window_t>(w)));
    std::vector<std::vector<Window>> children(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        xcb_generic_error_t* err = nullptr;
        auto* reply = xcb_query_tree_reply(xc, cookies[i], &err);
        free(err);
        if (!reply) continue;
        const xcb_window_t* kids = xcb_query_tree_children(reply);
        children[i].assign(kids, kids + xcb_query_tree_children_length(reply));
        free(reply);
    }
    return children;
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

// `children` are the children of one window at `depth`, in stacking order.
void collect(const std::vector<Window>& children, int depth, bool all, ClientList& list) {
    std::vector<Window> candidates;
    for (Window child : children) {
        if (!isOwn(child)) {
            candidates.push_back(child);
        } else if (res.debug) {
            std::printf("Skipping window %#8x as own window\n", static_cast<unsigned>(child));
        }
    }
    // With `all` no properties are requested and the flags stay false, so the clients gathered
    // then carry hasProtocols = false whatever they really have.
    std::vector<PropertyFlags> flags =
        all ? std::vector<PropertyFlags>(candidates.size()) : propertiesOf(candidates);
    std::vector<Window> descend;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // A window with WM_STATE is a client, and the normal walk stops there. Levels 0 means no
        // limit; with 2, windows at depth 1 are opened (1 + 1 <= 2) and those at depth 2 are not
        // (2 + 1 > 2). The limit does not apply with `all`.
        if (all || (!flags[i].wmState && (res.levels == 0 || depth + 1 <= res.levels)))
            descend.push_back(candidates[i]);
    }
    std::vector<std::vector<Window>> grandchildren = childrenOf(descend);
    size_t next = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // descend is an ordered part of candidates, so one index is enough: for A, B, C with
        // WM_STATE on B it holds A, C, and at B descend[1] is C, which does not match. next moves
        // on only when a window is opened.
        bool descends = next < descend.size() && descend[next] == candidates[i];
        if (all || flags[i].wmState) list.add(candidates[i], flags[i].wmProtocols);
        if (descends) collect(grandchildren[next++], depth + 1, all, list);
    }
}

ClientList collectScreens(bool all) {
    XFlush(dpy); // keep the order of what Xlib still holds
    ClientList list;
    for (int s = 0; s < ScreenCount(dpy); ++s) {
        // One root gives a one-element result even if the query fails, so top[0] exists. The
        // root's own children count as depth 1.
        std::vector<std::vector<Window>> top = childrenOf({RootWindow(dpy, s)});
        collect(top[0], 1, all, list);
    }
    return list;
}

// For each client: does its WM_PROTOCOLS list WM_DELETE_WINDOW?
std::vector<bool> supportsDelete(const ClientList& list) {
    xcb_connection_t* xc = XGetXCBConnection(dpy);
    const auto& clients = list.clients();
    std::vector<xcb_get_property_cookie_t> cookies(clients.size());
    // Clients without WM_PROTOCOLS get no request, and the loop below has to skip the same ones,
    // as no reply belongs to their cookies. The 1024 counts 32-bit units, so up to 1024 atoms are
    // read.
    for (size_t i = 0; i < clients.size(); ++i)
        if (clients[i].hasProtocols)
            cookies[i] = xcb_get_property(xc, 0, static_cast<xcb_window_t>(clients[i].window),
                                          wmProtocols, XCB_ATOM_ATOM, 0, 1024);
    std::vector<bool> result(clients.size(), false);
    for (size_t i = 0; i < clients.size(); ++i) {
        if (!clients[i].hasProtocols) continue;
        xcb_generic_error_t* err = nullptr;
        auto* reply = xcb_get_property_reply(xc, cookies[i], &err);
        free(err);
        if (!reply) continue;
        // A property deleted since the walk comes back with type None, and one of another type
        // carries no value; both leave the result false.
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            int n = xcb_get_property_value_length(reply) / 4;
            for (int k = 0; k < n; ++k)
                if (atoms[k] == wmDeleteWindow) result[i] = true;
        }
        free(reply);
    }
    return result;
}

// The WM_DELETE_WINDOW message needs canDelete and not forced; otherwise the window goes by
// XKillClient. With res.debug the choice is printed and nothing is sent. Own windows are turned
// away first, because killing one would cut this program's own connection.
void closeWindow(Window w, bool forced, bool canDelete) {
    if (isOwn(w)) return;
    if (!forced && canDelete) {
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
    // Ends the whole connection of the client that made w, so its other windows in the list can
    // then draw errors that ignoreVanished swallows.
    XKillClient(dpy, w);
}

// Reached from the Yes button and the Return key. It makes a fresh walk with `all`, so clients
// that closed or appeared after the first pass are accounted for, and forces each window found
// without looking for WM_DELETE_WINDOW.
void confirm() {
    for (Window w : ownWindows)
        if (w != None) XUnmapWindow(dpy, w);
    XSync(dpy, False);
    ClientList all = collectScreens(true);
    std::printf("Anzahl clients: %d\n", static_cast<int>(all.clients().size()));
    for (const auto& c : all.clients())
        closeWindow(c.window, true, false);
    // Waits until the server has handled the kills, so none is left unsent at exit and their
    // errors still reach ignoreVanished.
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
    // XtAppInitialize has removed the options it knows, so whatever remains beyond the program
    // name is an error.
    if (argc > 1) usage();
    dpy = XtDisplay(toplevel);
    // Has to precede realizing: the shell then gets a window without appearing on screen.
    XtSetMappedWhenManaged(toplevel, False);
    XtRealizeWidget(toplevel);
    XtGetApplicationResources(toplevel, &res, resources, XtNumber(resources), nullptr, 0);
    ownWindows[0] = XtWindow(toplevel);
    // False creates missing atoms, so none of the three is None when property lists are compared
    // with them.
    wmState = XInternAtom(dpy, "WM_STATE", False);
    wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);

    // Close pass: every top-level client is asked (or made) to go.
    std::signal(SIGHUP, SIG_IGN);
    defaultHandler = XSetErrorHandler(ignoreVanished);
    ClientList clients = collectScreens(false);
    std::vector<bool> canDelete = supportsDelete(clients);
    // canDelete[i] belongs to client i. One without WM_DELETE_WINDOW is killed here already,
    // before the question appears.
    for (size_t i = 0; i < clients.clients().size(); ++i)
        closeWindow(clients.clients()[i].window, false, canDelete[i]);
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
    // A dialog destroyed without an answer counts as No.
    XtAddCallback(dialog, XtNdestroyCallback, noCallback, nullptr);
    // Keys typed anywhere in the shell reach the dialog's bindings.
    XtSetKeyboardFocus(dialogShell, dialog);

    // Realizing before the popup creates the window for ownWindows and settles the size read
    // below.
    XtRealizeWidget(dialogShell);
    ownWindows[1] = XtWindow(dialogShell);
    Dimension width = 0, height = 0;
    XtSetArg(args[0], XtNwidth, &width);
    XtSetArg(args[1], XtNheight, &height);
    XtGetValues(dialogShell, args, 2);
    Screen* screen = XtScreen(dialogShell);
    // Centres the shell: a width of 180 on a 1920 pixel screen gives 960 - 90 = 870.
    XtSetArg(args[0], XtNx, WidthOfScreen(screen) / 2 - width / 2);
    XtSetArg(args[1], XtNy, HeightOfScreen(screen) / 2 - height / 2);
    XtSetValues(dialogShell, args, 2);
    XtPopup(dialogShell, XtGrabExclusive);
    // The callbacks and actions end the process through exit, so an answer does not come back
    // here.
    XtAppMainLoop(app);
    return 1;
}
