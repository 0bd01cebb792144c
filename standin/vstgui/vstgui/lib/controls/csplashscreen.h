#pragma once

#include "ccontrol.h"

namespace VSTGUI {

// A control that shows a view as the frame's modal view when clicked. It owns the splash view;
// the splash view closes it again by reporting a value change to it (its listener).
class CSplashScreen : public CControl, public IControlListener
{
public:
	CSplashScreen (const CRect& size, IControlListener* listener, int32_t tag, CView* splashView);
	CSplashScreen (const CSplashScreen& splashScreen);
	~CSplashScreen () noexcept override;

	// Takes only presses that include the left button.
	bool hitTest (const CPoint& where, const CButtonState& buttons = -1) override;
	// Left button: flips the value between min and max and, at max, shows the splash view.
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	// Value back to the minimum; the splash view leaves the frame.
	virtual void unSplash ();
	// From the splash view: close it, then report to our own listener.
	void valueChanged (CControl* pControl) override;
	using CControl::valueChanged;

	void draw (CDrawContext* pContext) override;

	CLASS_METHODS (CSplashScreen, CControl)

protected:
	CView* modalView;
	ModalViewSessionID modalViewSessionID {0};
};

} // namespace VSTGUI
