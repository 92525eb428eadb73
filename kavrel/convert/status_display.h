// The three status displays of kavrelconvert and what they share: the table
// of operations chosen by -d, the pass phase, quitting and the pause wait.
#pragma once

struct StatusDisplay {
    void (*progress)(int event);
    void (*finish)();
    void (*init)();
    void (*key)();
    // Whether the main loop should still wait on standard input.
    bool (*wants_input)();
};

extern const StatusDisplay curses_display;
extern const StatusDisplay dumb_display;
extern const StatusDisplay quiet_display;

// The display chosen on the command line (curses until -d says otherwise).
extern const StatusDisplay* status_display;

// Takes one progress event (reading it also acknowledges it) and decides
// what the display shows: answers false when nothing is shown, else points
// text at the destination or conversion text.  event 0 starts the grab phase.
bool progress_text(int event, const char*& text);

// Posts a control code; while the engine's buffer is taken, the progress
// events that keep it taken are shown and acknowledged meanwhile.
void post_control(char code);

// True once the run's final event was read: the engine is then ending the
// process and its pipes must not be read any more.
bool converter_done();

// Posts q and ends the process through the engine with status 0.
void quit_converter();

// Waits until standard input is readable while still taking every progress
// event (the worker may be waiting for an acknowledgement posted before the
// pause took effect).  Answers false when standard input is at its end.
bool wait_for_key_while_paused();
