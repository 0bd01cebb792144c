// The toolkit's check box with a box frame that widens under the pointer.
#pragma once

#include "hoverframe.h"

namespace VSTGUI {

class CheckBox : public HoverFrame<CCheckBox, false> {
public:
  CheckBox(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
           UTF8StringPtr title = nullptr, CBitmap* bitmap = nullptr, int32_t style = 0)
    : HoverFrame(size, listener, tag, title, bitmap, style)
  {
  }
  CLASS_METHODS(CheckBox, CCheckBox)
};

} // namespace VSTGUI
