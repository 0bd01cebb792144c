// The toolkit's option menu with a frame that widens and changes colour under the pointer.
#pragma once

#include "hoverframe.h"

namespace VSTGUI {

class OptionMenu : public HoverFrame<COptionMenu, true> {
public:
  OptionMenu(const CRect& size, IControlListener* listener, int32_t tag,
             CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr,
             const int32_t style = 0)
    : HoverFrame(size, listener, tag, background, bgWhenClick, style)
  {
  }
  CLASS_METHODS(OptionMenu, COptionMenu)
};

} // namespace VSTGUI
