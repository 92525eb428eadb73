// A layout that sizes itself from its own cells (the cell table): a frame
// fits such a child first, as it fits its child frames.
#pragma once

class xNaturalFit {
  public:
    virtual ~xNaturalFit() = default;
    virtual void fitFrame() = 0;
};
