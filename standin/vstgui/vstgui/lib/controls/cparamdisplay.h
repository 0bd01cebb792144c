/*
 * Declares the text display that other controls build on. Style bits can turn off the frame, the
 * text or all drawing, while the protected hooks let a subclass replace the background or text
 * step and keep the rest. The defaults give white, centred text on black with two decimals.
 */
#pragma once

#include "../ccolor.h"
#include "../cfont.h"
#include "ccontrol.h"
#include <functional>
#include <string>

namespace VSTGUI {

// Shows the control's value as text on a filled, framed background.
class CParamDisplay : public CControl
{
public:
	// The values are single bits to be combined with |: kShadowText | kNoFrame is 4 + 64 = 68.
	enum Style
	{
		k3DIn = 1 << 0,
		k3DOut = 1 << 1,
		kShadowText = 1 << 2,
		kNoTextStyle = 1 << 3,
		kNoDrawStyle = 1 << 4,
		kRoundRectStyle = 1 << 5,
		kNoFrame = 1 << 6
	};
	// Turns a value into the text shown; false falls back to the default "%.2f".
	using ValueToStringFunction = std::function<bool (float value, std::string& result, CParamDisplay* display)>;

	CParamDisplay (const CRect& size, CBitmap* background = nullptr, const int32_t style = 0);
	CParamDisplay (const CParamDisplay& paramDisplay);
	~CParamDisplay () noexcept override;

	// The display takes its own reference to the font.
	virtual void setFont (CFontRef fontID);
	CFontRef getFont () const { return fontID; }
	virtual void setFontColor (CColor color);
	CColor getFontColor () const { return fontColor; }
	virtual void setBackColor (CColor color);
	CColor getBackColor () const { return backColor; }
	virtual void setFrameColor (CColor color);
	CColor getFrameColor () const { return frameColor; }
	virtual void setShadowColor (CColor color);
	CColor getShadowColor () const { return shadowColor; }
	virtual void setFrameWidth (const CCoord& width);
	CCoord getFrameWidth () const { return frameWidth; }
	virtual void setHoriAlign (CHoriTxtAlign hAlign);
	CHoriTxtAlign getHoriAlign () const { return horiTxtAlign; }
	virtual void setTextInset (const CPoint& p);
	CPoint getTextInset () const { return textInset; }
	virtual void setStyle (int32_t val);
	int32_t getStyle () const { return style; }
	// This and setValueToStringFunction just store the setting without marking the control dirty;
	// it takes effect at the next draw.
	virtual void setAntialias (bool state) { antialias = state; }
	bool getAntialias () const { return antialias; }
	void setValueToStringFunction (const ValueToStringFunction& func) { valueToString = func; }
	void setPrecision (uint8_t precision);
	uint8_t getPrecision () const { return valuePrecision; }

	void draw (CDrawContext* pContext) override;

	CLASS_METHODS (CParamDisplay, CControl)

protected:
	virtual void drawBack (CDrawContext* pContext);
	// Forwards to the overload below with the whole view as its area, so overriding that one
	// affects both.
	virtual void drawPlatformText (CDrawContext* pContext, UTF8StringPtr string);
	virtual void drawPlatformText (CDrawContext* pContext, UTF8StringPtr string, const CRect& size);

	// Holds one counted reference, released in the destructor.
	CFontRef fontID;
	CColor fontColor {kWhiteCColor};
	CColor backColor {kBlackCColor};
	CColor frameColor {kBlackCColor};
	CColor shadowColor {kRedCColor};
	// Negative selects a hairline, zero no frame.
	CCoord frameWidth {1.};
	// Taken off both sides: x = 5 on a width of 100 leaves 90 for the text.
	CPoint textInset;
	CHoriTxtAlign horiTxtAlign {kCenterText};
	int32_t style;
	uint8_t valuePrecision {2};
	bool antialias {true};
	// Empty by default, which selects the numeric format with valuePrecision digits after the
	// point.
	ValueToStringFunction valueToString;
};

} // namespace VSTGUI
