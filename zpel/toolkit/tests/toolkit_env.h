// The process-wide objects the toolkit's tests share: a resource database
// read with HOME pointing at an empty temporary directory (never the user's
// resources) and the application object, offscreen unless a test run asks
// for a display.
#pragma once

#include <functional>

class xApplication;
class xResources;

xApplication& testApp();
xResources& testResources();
// Lets events through until the condition holds or the time is up (the
// limit scaled by ZARN_WAIT_SCALE).
bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000);
