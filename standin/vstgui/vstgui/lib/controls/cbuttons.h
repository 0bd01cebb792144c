/*
 * Declares two clickable controls that draw themselves from a title, a font and colours. The
 * setters change the look, while the mouse handlers work on the value inherited from CControl. In
 * the check box a press opens an edit, moves update the highlight, and a release or a cancel
 * settles the value and closes the edit.
 */
#pragma once

#include "../ccolor.h"
#include "../cfont.h"
#include "../cgradient.h"
#include "../cstring.h"
#include "ccontrol.h"

namespace VSTGUI {

// An on/off box with a check mark and a title to its right.
class CCheckBox : public CControl
{
public:
	// Bits that can be combined in the style argument.
	enum Style
	{
		kAutoSizeToFit = 1 << 0, // the width follows the title and font
		kDrawCrossBox = 1 << 1
	};

	// With kAutoSizeToFit the width in size is replaced at once if there is a title to measure.
	CCheckBox (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
	           UTF8StringPtr title = nullptr, CBitmap* bitmap = nullptr, int32_t style = 0);
	// The copy shares the font under a reference of its own and starts without a highlight.
	CCheckBox (const CCheckBox& checkbox);
	~CCheckBox () noexcept override;

	// Refits the width when kAutoSizeToFit is set, then marks the control for a redraw.
	virtual void setTitle (const UTF8String& newTitle);
	const UTF8String& getTitle () const { return title; }
	// The check box takes its own reference to the font.
	virtual void setFont (CFontRef newFont);
	// No reference is added for the caller, who must remember the font to keep it beyond the next
	// setFont.
	CFontRef getFont () const { return font; }
	virtual void setFontColor (const CColor& newColor);
	CColor getFontColor () const { return fontColor; }
	virtual void setBoxFrameColor (const CColor& newColor);
	CColor getBoxFrameColor () const { return boxFrameColor; }
	virtual void setBoxFillColor (const CColor& newColor);
	CColor getBoxFillColor () const { return boxFillColor; }
	virtual void setCheckMarkColor (const CColor& newColor);
	CColor getCheckMarkColor () const { return checkMarkColor; }
	// Line width of the box's frame.
	virtual void setFrameWidth (CCoord width);
	CCoord getFrameWidth () const { return frameWidth; }
	// Replaces all the bits at once; clearing kAutoSizeToFit leaves the width as it was last
	// fitted.
	virtual void setStyle (int32_t newStyle);
	int32_t getStyle () const { return style; }
	// Makes the width fit the box, the margin and the title.
	virtual bool sizeToFit ();

	void draw (CDrawContext* pContext) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	// Restores the value from before the press and ends the edit.
	CMouseEventResult onMouseCancel () override;

	CLASS_METHODS (CCheckBox, CControl)

protected:
	// Computed afresh from the view size and font size, so it needs no update when either changes.
	CRect getBoxRect () const;

	UTF8String title;
	int32_t style;
	CColor fontColor {kWhiteCColor};
	CColor boxFrameColor {kBlackCColor};
	CColor boxFillColor {kWhiteCColor};
	CColor checkMarkColor {kRedCColor};
	CCoord frameWidth {1.};
	// A plain pointer that stands for one reference, swapped in setFont and released in the
	// destructor; setFont ignores null.
	CFontRef font;
	// The value at the press; a release toggles from it and a cancel returns to it.
	float previousValue {0.f};
	// True while an edit is open and the pointer is inside the view.
	bool hilight {false};
};

// A push button (kick style) or toggle (on/off style) with a gradient face and a centred title.
class CTextButton : public CControl
{
public:
	// One choice, not bits to combine as in CCheckBox.
	enum Style
	{
		kKickStyle = 0,
		kOnOffStyle
	};

	CTextButton (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
	             UTF8StringPtr title = nullptr, Style style = kKickStyle);
	CTextButton (const CTextButton& other);
	~CTextButton () noexcept override;

	virtual void setTitle (const UTF8String& newTitle);
	const UTF8String& getTitle () const { return title; }
	// The button takes its own reference to the font and the gradients.
	virtual void setFont (CFontRef newFont);
	CFontRef getFont () const { return font; }
	virtual void setTextColor (const CColor& color);
	CColor getTextColor () const { return textColor; }
	virtual void setTextColorHighlighted (const CColor& color);
	CColor getTextColorHighlighted () const { return textColorHighlighted; }
	virtual void setGradient (CGradient* gradient);
	CGradient* getGradient () const { return gradient; }
	virtual void setGradientHighlighted (CGradient* gradient);
	CGradient* getGradientHighlighted () const { return gradientHighlighted; }
	virtual void setFrameColor (const CColor& color);
	CColor getFrameColor () const { return frameColor; }
	virtual void setFrameColorHighlighted (const CColor& color);
	CColor getFrameColorHighlighted () const { return frameColorHighlighted; }
	virtual void setFrameWidth (CCoord width);
	CCoord getFrameWidth () const { return frameWidth; }
	virtual void setRoundRadius (CCoord radius);
	CCoord getRoundRadius () const { return roundRadius; }
	virtual void setStyle (Style style);
	Style getStyle () const { return style; }
	virtual void setTextAlignment (CHoriTxtAlign hAlign);
	CHoriTxtAlign getTextAlignment () const { return horiTxtAlign; }

	void draw (CDrawContext* pContext) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;

	CLASS_METHODS (CTextButton, CControl)

protected:
	UTF8String title;
	CFontRef font;
	// SharedPointer drops these references by itself, unlike the plain font pointer.
	SharedPointer<CGradient> gradient;
	SharedPointer<CGradient> gradientHighlighted;
	CColor textColor {kBlackCColor};
	CColor textColorHighlighted {kWhiteCColor};
	CColor frameColor {kBlackCColor};
	CColor frameColorHighlighted {kBlackCColor};
	CCoord frameWidth {1.};
	CCoord roundRadius {6.};
	Style style;
	CHoriTxtAlign horiTxtAlign {kCenterText};
	float entryValue {0.f};
};

} // namespace VSTGUI
