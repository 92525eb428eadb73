// The software overlay: frames put, scaled, into the root window at the
// overlay rectangle minus its clips, over the program's own X connection
// with shared-memory images.
#pragma once

#include "../v4l1.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace v4l2_card {

class XOverlay {
  public:
    XOverlay();
    ~XOverlay();
    XOverlay(const XOverlay&) = delete;
    XOverlay& operator=(const XOverlay&) = delete;
    // Opens the display and an image of the window's size; false without a
    // display or a visual the card's palettes can fill.
    bool open(const video_window& w, const std::vector<video_clip>& clips);
    // The image to fill, its palette and size.
    uint8_t* pixels() const;
    unsigned palette() const;
    // Shows the filled image.
    void show();

  private:
    struct x_side;
    std::unique_ptr<x_side> x_;
};

} // namespace v4l2_card
