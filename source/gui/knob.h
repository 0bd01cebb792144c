// Rotary controls drawn from vector primitives: a 300-degree arc open at the bottom, a tick at the
// default value and a needle (Knob) or an integer readout (NumberKnob).
#pragma once

#include <string>

#include "vstgui/vstgui.h"

namespace VSTGUI {

class Knob : public CControl {
public:
  Knob(const CRect& size, IControlListener* listener, int32_t tag);
  Knob(const Knob& knob);
  ~Knob() override = default;
  CLASS_METHODS(Knob, CControl)

  void draw(CDrawContext* pContext) override;

  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseCancel() override;
  CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

  void setBackgroundColor(CColor color) { backgroundColor = color; }
  void setHighlightColor(CColor color) { highlightColor = color; }
  void setUnhighlightColor(CColor color) { unhighlightColor = color; }
  void setForegroundColor(CColor color) { foregroundColor = color; }
  void setArcWidth(double width) { halfArcWidth = width / 2.0; }
  void setDefaultTickRatio(double ratio) { defaultTickRatio = ratio; }

  // Point at `radius` pixels from the centre for the normalized position, in centre coordinates
  // (y down): 0 and 1 lie halfGapAngle degrees either side of straight down, 0.5 straight up.
  CPoint valueToArcPoint(double normalized, double radius) const;

protected:
  // Radius of the arc's centre line: its outer edge touches the shorter sides of the rectangle.
  double arcRadius() const;
  // Background, arc and default tick; the context's origin is the centre.
  void drawFace(CDrawContext* pContext, double radius);
  // The disc that marks the value on the arc.
  void drawValueDot(CDrawContext* pContext, double radius);

  CColor backgroundColor{255, 255, 255, 255};
  CColor highlightColor{51, 238, 238, 255};
  CColor unhighlightColor{238, 238, 238, 255};
  CColor foregroundColor{0, 0, 0, 255};
  CLineStyle lineStyle{CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound};

  double halfArcWidth = 4.0;     // also the radius of the value dot
  double halfGapAngle = 30.0;    // degrees
  double defaultTickRatio = 0.5; // inner end of the tick, relative to the arc radius
  double sensitivity = 0.004;    // value per pixel: 250 pixels cover the range
  double lowSensitivity = 0.0008; // with Shift: 1250 pixels

  CPoint anchorPoint{0.0, 0.0};
  bool isMouseDown = false;
  bool isMouseEntered = false;
};

// A knob for an integer parameter that shows the value as a number instead of the needle.
template <typename Scale> class NumberKnob : public Knob {
public:
  NumberKnob(const CRect& size, IControlListener* listener, int32_t tag, const Scale& scale,
             int32_t offset)
    : Knob(size, listener, tag), scale(scale), offset(offset)
  {
  }
  ~NumberKnob() override
  {
    if (fontID) fontID->forget();
  }
  // The copy is a plain Knob: the readout's scale and font stay with this one.
  CBaseObject* newCopy() const override { return new Knob(*this); }

  void draw(CDrawContext* pContext) override
  {
    pContext->setDrawMode(kAntiAliasing);
    CDrawContext::Transform centre(
      *pContext, CGraphicsTransform().translate(getViewSize().getCenter()));
    const double radius = arcRadius();
    drawFace(pContext, radius);

    const double normalized = getValueNormalized();
    const std::string readout
      = std::to_string(int64_t(scale.mapToPlain(normalized)) + int64_t(offset));
    pContext->setFont(fontID);
    pContext->setFontColor(foregroundColor);
    const CCoord textWidth = pContext->getStringWidth(readout.c_str());
    const CCoord fontSize = fontID ? fontID->getSize() : 0.0;
    pContext->drawString(readout.c_str(),
                         CRect(-textWidth / 2, -fontSize / 2, textWidth / 2, fontSize / 2),
                         kCenterText, true);

    drawValueDot(pContext, radius);
    setDirty(false);
  }

protected:
  const Scale& scale;
  int32_t offset; // added to the scale's integer before display

public:
  // Font of the readout; the knob takes over the reference assigned to it.
  CFontRef fontID = nullptr;
};

} // namespace VSTGUI
