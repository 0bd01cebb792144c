// Hover feedback shared by the editor's non-knob controls: while the pointer is over the control
// its frame is drawn wider (and, where the control has a frame colour, in a highlight colour).
#pragma once

#include <utility>

#include "vstgui/vstgui.h"

namespace VSTGUI {

// `Base` is the toolkit control; its own setFrameWidth (and setFrameColor when
// `hoverChangesColor`) show the settings. The hover state lives only in the base's frame.
template <typename Base, bool hoverChangesColor> class HoverFrame : public Base {
public:
  template <typename... Args>
  explicit HoverFrame(Args&&... args) : Base(std::forward<Args>(args)...)
  {
  }
  HoverFrame(const HoverFrame&) = default;

  CMouseEventResult onMouseCancel() override
  {
    showFrame(defaultFrameWidth, defaultFrameColor);
    return Base::onMouseCancel();
  }

  CMouseEventResult onMouseEntered(CPoint& /*where*/, const CButtonState& /*buttons*/) override
  {
    showFrame(highlightFrameWidth, highlightFrameColor);
    return kMouseEventHandled;
  }

  CMouseEventResult onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/) override
  {
    showFrame(defaultFrameWidth, defaultFrameColor);
    return kMouseEventHandled;
  }

  void setHighlightFrameColor(const CColor& color) { highlightFrameColor = color; }
  void setDefaultFrameColor(const CColor& color)
  {
    defaultFrameColor = color;
    Base::setFrameColor(color);
  }
  void setHighlightFrameWidth(float width) { highlightFrameWidth = width; }

protected:
  // Width before colour, each through the base's own setter (which also redraws).
  void showFrame(float width, const CColor& color)
  {
    Base::setFrameWidth(CCoord(width));
    if constexpr (hoverChangesColor) Base::setFrameColor(color);
  }

  // The colours go unused by controls whose hover changes the width only.
  CColor defaultFrameColor{238, 238, 238, 255};
  CColor highlightFrameColor{0, 0, 0, 255};
  float defaultFrameWidth = 1.0f;
  float highlightFrameWidth = 2.0f;
};

} // namespace VSTGUI
