/*
 * Opens a view as the frame's modal view on a left click and closes it when that view reports a
 * change. A non-zero session ID marks a running session and stops a second one from starting.
 * Closing resets the value and the ID before the control's own listener is told.
 */
#include "csplashscreen.h"
#include "../cframe.h"

namespace VSTGUI {

// Takes over the caller's reference to splashView: nothing is added here, yet the destructor
// releases one.
CSplashScreen::CSplashScreen (const CRect& size, IControlListener* listener, int32_t tag, CView* splashView)
: CControl (size, listener, tag), modalView (splashView)
{
}

CSplashScreen::CSplashScreen (const CSplashScreen& other)
: CControl (other), IControlListener (other), modalView (other.modalView)
{
	// The copy shares the view but starts with session ID 0, so it does not count as open.
	if (modalView)
		modalView->remember ();
}

CSplashScreen::~CSplashScreen () noexcept
{
	if (modalView)
		modalView->forget ();
}

bool CSplashScreen::hitTest (const CPoint& where, const CButtonState& buttons)
{
	if (buttons & kLButton)
		return CControl::hitTest (where, buttons);
	return false;
}

CMouseEventResult CSplashScreen::onMouseDown (CPoint& /*where*/, const CButtonState& buttons)
{
	if (!(buttons & kLButton))
		return kMouseEventNotHandled;
	// A value that is not exactly the maximum goes to the maximum.
	value = (value == getMax ()) ? getMin () : getMax ();
	if (value == getMax () && !modalViewSessionID && modalView)
	{
		if (auto frame = getFrame ())
		{
			modalViewSessionID = frame->beginModalViewSession (modalView);
			if (modalViewSessionID)
			{
				// The frame owns the reference it got; keep ours.
				modalView->remember ();
				valueChanged ();
			}
		}
	}
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::unSplash ()
{
	value = getMin ();
	if (modalView && modalViewSessionID)
	{
		// The frame comes from the splash view itself, so a view that is no longer attached skips
		// the closing call.
		if (auto frame = modalView->getFrame ())
		{
			modalView->invalid ();
			frame->endModalViewSession (modalViewSessionID);
		}
		modalViewSessionID = 0;
	}
}

void CSplashScreen::valueChanged (CControl* pControl)
{
	if (pControl == modalView)
	{
		unSplash ();
		valueChanged ();
	}
}

void CSplashScreen::draw (CDrawContext* /*pContext*/) { setDirty (false); }

} // namespace VSTGUI
