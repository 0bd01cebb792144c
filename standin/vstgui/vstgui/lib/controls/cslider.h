#pragma once

#include "../ccolor.h"
#include "ccontrol.h"

namespace VSTGUI {

// A slider drawn without bitmaps: frame, back and a value bar, as set by the draw style.
class CSlider : public CControl
{
public:
	enum Style
	{
		kHorizontal = 1 << 0,
		kVertical = 1 << 1,
		kLeft = 1 << 2,   // horizontal, minimum on the left
		kRight = 1 << 3,  // horizontal, minimum on the right
		kTop = 1 << 4,    // vertical, minimum at the top
		kBottom = 1 << 5  // vertical, minimum at the bottom
	};
	enum DrawStyle
	{
		kDrawFrame = 1 << 0,
		kDrawBack = 1 << 1,
		kDrawValue = 1 << 2,
		kDrawValueFromCenter = 1 << 3,
		kDrawInverted = 1 << 4
	};
	enum Mode
	{
		kTouchMode,          // only a press on the handle drags
		kRelativeTouchMode,  // a drag moves the value by the distance moved
		kFreeClickMode,      // a press moves the value to the pointer, then drags
		kRampMode,
		kUseGlobal
	};

	CSlider (const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos,
	         int32_t iMaxPos, CBitmap* handle, CBitmap* background,
	         const CPoint& offset = CPoint (0, 0), const int32_t style = kLeft | kHorizontal);
	CSlider (const CSlider& slider);

	virtual void setSliderMode (Mode mode) { sliderMode = mode; }
	Mode getSliderMode () const { return sliderMode; }
	virtual void setStyle (int32_t newStyle);
	int32_t getStyle () const { return style; }
	virtual void setDrawStyle (int32_t newStyle);
	int32_t getDrawStyle () const { return drawStyle; }
	virtual void setFrameWidth (CCoord width);
	CCoord getFrameWidth () const { return frameWidth; }
	virtual void setFrameColor (CColor color);
	CColor getFrameColor () const { return frameColor; }
	virtual void setBackColor (CColor color);
	CColor getBackColor () const { return backColor; }
	virtual void setValueColor (CColor color);
	CColor getValueColor () const { return valueColor; }
	// How much finer a drag with Shift is.
	virtual void setZoomFactor (float val) { zoomFactor = val; }
	float getZoomFactor () const { return zoomFactor; }

	void draw (CDrawContext* pContext) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;

	CLASS_METHODS (CSlider, CControl)

protected:
	bool isHorizontal () const { return (style & kHorizontal) != 0; }
	// The pointer coordinate (along the slider) at which the normalized position is 0.
	CCoord positionOrigin () const;

	CPoint offset;
	CCoord widthOfSlider {1.};
	CCoord heightOfSlider {1.};
	CCoord rangeHandle;
	CCoord minPos;
	int32_t style;
	int32_t drawStyle {0};
	Mode sliderMode {kFreeClickMode};
	CCoord frameWidth {1.};
	CColor frameColor {kGreyCColor};
	CColor backColor {kBlackCColor};
	CColor valueColor {kWhiteCColor};
	float zoomFactor {10.f};
	float startValue {0.f};
	// Where a fine (Shift) drag started: the value and the pointer's normalized position.
	float zoomAnchorValue {0.f};
	float zoomAnchorPosition {0.f};
	bool zooming {false};
};

} // namespace VSTGUI
