// Flushes the X connection where there is one: on the xcb platform the
// pending requests go out now; offscreen and elsewhere nothing happens.
#pragma once

void xFlushX();
