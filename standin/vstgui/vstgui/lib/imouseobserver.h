#pragma once

#include "cbuttonstate.h"
#include "cpoint.h"

namespace VSTGUI {

// Told by the frame about mouse events before the views are.
class IMouseObserver
{
public:
	virtual ~IMouseObserver () noexcept = default;
	virtual void onMouseEntered (CView* view, CFrame* frame) = 0;
	virtual void onMouseExited (CView* view, CFrame* frame) = 0;
	// A result other than kMouseEventNotHandled keeps the event from the views.
	virtual CMouseEventResult onMouseMoved (CFrame* /*frame*/, const CPoint& /*where*/,
	                                        const CButtonState& /*buttons*/)
	{
		return kMouseEventNotHandled;
	}
	virtual CMouseEventResult onMouseDown (CFrame* /*frame*/, const CPoint& /*where*/,
	                                       const CButtonState& /*buttons*/)
	{
		return kMouseEventNotHandled;
	}
};

} // namespace VSTGUI
