#pragma once

#include "../cstring.h"
#include "cparamdisplay.h"

namespace VSTGUI {

// Shows a fixed text instead of the value.
class CTextLabel : public CParamDisplay
{
public:
	enum TextTruncateMode
	{
		kTruncateNone = 0,
		kTruncateHead,
		kTruncateTail
	};

	CTextLabel (const CRect& size, UTF8StringPtr txt = nullptr, CBitmap* background = nullptr,
	            const int32_t style = 0);

	virtual void setText (const UTF8String& txt);
	const UTF8String& getText () const { return text; }
	// Long texts are drawn in full (and clipped to the label) whatever the mode.
	virtual void setTextTruncateMode (TextTruncateMode mode);
	TextTruncateMode getTextTruncateMode () const { return textTruncateMode; }
	// Makes the label exactly as wide as its text plus the text inset on both sides.
	virtual bool sizeToFit ();

	void draw (CDrawContext* pContext) override;

	CLASS_METHODS (CTextLabel, CParamDisplay)

protected:
	UTF8String text;
	TextTruncateMode textTruncateMode {kTruncateNone};
};

} // namespace VSTGUI
