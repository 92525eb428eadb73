// What every kavrelgrab test shares: the simulated cards preloaded, one
// application offscreen, the engine started with errors kept in the
// process, and a scratch directory as the working directory.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

QApplication& grabApp();
// The scratch directory of this test process.
const std::string& grabDir();
// Processes events until condition holds or milliseconds pass.
bool waitFor(const std::function<bool()>& condition, int milliseconds);
// The engine's error text, and emptied for the next check.
std::string takeErrorText();
