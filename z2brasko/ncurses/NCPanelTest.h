// The interactive exercise of the panel layer behind the server option
// "-t": two panels and a subwindow driven by single keys; q ends the
// process.
#pragma once

[[noreturn]] void runPanelTest();
