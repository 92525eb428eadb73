// A frame's coupling record: the child takes its position along the layout
// axis from the partner, at the partner's start (flag 0) or so that their
// ends line up (flag nonzero).
#pragma once

#include <QPointer>
#include <QWidget>

struct xWdtSpec {
    // Guarded: a partner that is deleted no longer places the child.
    QPointer<QWidget> partner;
    int flag = 0;
};
