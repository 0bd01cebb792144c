// The toolkit's slider with a frame that widens and changes colour under the pointer.
#pragma once

#include "hoverframe.h"

namespace VSTGUI {

class Slider : public HoverFrame<CSlider, true> {
public:
  Slider(const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos,
         int32_t iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
         const int32_t style = kLeft | kHorizontal)
    : HoverFrame(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style)
  {
    CSlider::setFrameColor(defaultFrameColor);
  }
  CLASS_METHODS(Slider, CSlider)
};

} // namespace VSTGUI
