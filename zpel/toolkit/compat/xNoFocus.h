// A window that never takes the keyboard, in a way window managers honour:
// Qt offers every window WM_TAKE_FOCUS, which with an input hint of False
// tells the manager to focus its own frame and let the client move the
// focus on; a client that refuses it leaves the keyboard nowhere.  This
// takes WM_TAKE_FOCUS off the window's protocols ("no input" in ICCCM
// terms).  Nothing happens off X.  The window must have its final flags.
#pragma once

class QWidget;

void xRefuseFocus(QWidget* window);
