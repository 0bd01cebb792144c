// The heading of a group of controls: a bold title centred between two horizontal rules.
#pragma once

#include "vstgui/vstgui.h"

namespace VSTGUI {

class GroupLabel : public CControl {
public:
  GroupLabel(const CRect& size, IControlListener* listener, UTF8StringPtr text);
  GroupLabel(const GroupLabel& label);
  ~GroupLabel() override;
  CLASS_METHODS(GroupLabel, CControl)

  void draw(CDrawContext* pContext) override;

protected:
  CColor foregroundColor{0, 0, 0, 255}; // title and rules
  CColor backgroundColor{255, 255, 255, 255};
  double titleFontSize = 14.0;
  UTF8String text;

public:
  // Title font; the label takes over the reference assigned to it.
  CFontRef fontID = nullptr;

protected:
  double lineWidth = 2.0; // of the rules
  double titleGap = 10.0; // between the title and each rule
};

} // namespace VSTGUI
