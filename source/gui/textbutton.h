// The toolkit's text button with a frame that widens and changes colour under the pointer.
#pragma once

#include "hoverframe.h"

namespace VSTGUI {

class TextButton : public HoverFrame<CTextButton, true> {
public:
  TextButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
             UTF8StringPtr title = nullptr, CTextButton::Style style = CTextButton::kKickStyle)
    : HoverFrame(size, listener, tag, title, style)
  {
    defaultFrameColor = CColor(0, 0, 0, 255);
    highlightFrameColor = CColor(0, 0, 0, 255);
    CTextButton::setFrameColor(defaultFrameColor);
  }
  CLASS_METHODS(TextButton, CTextButton)
};

} // namespace VSTGUI
