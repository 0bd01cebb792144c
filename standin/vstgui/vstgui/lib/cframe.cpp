/*
 * Hosts a tree of views in a native window and passes input and redraws between the two. Window
 * events enter through the platformOn methods, are mapped from window pixels to layout coordinates
 * by the zoom, and then reach the views through the on methods; invalidated areas go the other
 * way, scaled up. The hover chain in mouseViews and the stack of modal sessions decide which view
 * receives the mouse. Once inClose is set, hover callbacks stop and no new modal session starts.
 */
#include "cframe.h"
#include "cdrawcontext.h"
#include "imouseobserver.h"
#include <algorithm>
#include <cmath>

namespace VSTGUI {

CFrame::CFrame (const CRect& size, VSTGUIEditorInterface* pEditor)
: CViewContainer (size), editor (pEditor)
{
	attachAsRoot (this);
}

CFrame::~CFrame () noexcept
{
	// Set first, so that clearMouseViews releases its references without calling views or
	// observers.
	inClose = true;
	clearMouseViews (CPoint (), 0);
	modalViewSessions.clear ();
	CFrame::removeAll ();
	closePlatformFrame ();
}

bool CFrame::open (void* pSystemWindow, PlatformType systemWindowType, IPlatformFrameConfig* config)
{
	if (!pSystemWindow || platformFrame)
		return false;
	platformFrame = IPlatformFrame::createPlatformFrame (this, getPlatformSize (), pSystemWindow,
	                                                     systemWindowType, config);
	if (!platformFrame)
		return false;
	invalid ();
	return true;
}

void CFrame::close ()
{
	inClose = true;
	clearMouseViews (CPoint (), 0);
	modalViewSessions.clear ();
	removeAll ();
	closePlatformFrame ();
	// Must stay last: releasing this reference may delete the frame.
	forget ();
}

void CFrame::closePlatformFrame ()
{
	if (!platformFrame)
		return;
	// The local pointer keeps the platform frame alive through onFrameClosed, while the cleared
	// member already makes isOpen false and invalidRect a no-op.
	auto closing = platformFrame;
	platformFrame = nullptr;
	closing->onFrameClosed ();
}

void CFrame::idle ()
{
	// Runs before the redraw, so that areas of views that just became dirty are part of it.
	invalidateDirtyViews ();
	if (platformFrame)
		platformFrame->redrawInvalidRects ();
}

// --- zoom

bool CFrame::setZoom (double zoomFactor)
{
	// platformToLayout divides by the zoom, so zero must never be stored; isfinite also rejects
	// NaN.
	if (!std::isfinite (zoomFactor) || zoomFactor <= 0.)
		return false;
	if (zoomFactor == zoom)
		return true;
	// Stored before the resize, because getPlatformSize reads it.
	zoom = zoomFactor;
	if (platformFrame)
		platformFrame->setSize (getPlatformSize ());
	// Everything is drawn anew at the new scale.
	invalid ();
	return true;
}

CRect CFrame::getPlatformSize () const
{
	const CRect& size = getViewSize ();
	// Only the extent is scaled, not the origin: a width of 101 at zoom 1.5 is 151.5 and becomes
	// 152.
	return CRect (size.left, size.top, size.left + std::round (size.getWidth () * zoom),
	              size.top + std::round (size.getHeight () * zoom));
}

CPoint CFrame::platformToLayout (const CPoint& where) const
{
	// At zoom 2, window position (300, 80) is layout position (150, 40).
	return zoom == 1. ? where : CPoint (where.x / zoom, where.y / zoom);
}

void CFrame::invalidRect (const CRect& rect)
{
	if (!isVisible () || !platformFrame)
		return;
	// Clipped while still in layout coordinates, the ones the view size uses; scaling comes after.
	CRect r (rect);
	r.bound (getViewSize ());
	if (r.isEmpty ())
		return;
	if (zoom != 1.)
		r = CRect (r.left * zoom, r.top * zoom, r.right * zoom, r.bottom * zoom);
	platformFrame->invalidRect (r);
}

void CFrame::drawRect (CDrawContext* pContext, const CRect& updateRect)
{
	CRect clip;
	pContext->getClipRect (clip);
	clip.bound (updateRect);
	if (clip.isEmpty ())
		return;
	// The narrowed clip must not outlast this call, so the context's state is saved around it.
	pContext->saveGlobalState ();
	pContext->setClipRect (clip);
	CViewContainer::drawRect (pContext, clip);
	pContext->restoreGlobalState ();
}

void CFrame::platformDrawRect (CDrawContext* context, const CRect& rect)
{
	CBaseObjectGuard guard (this);
	if (zoom == 1.)
	{
		drawRect (context, rect);
		return;
	}
	// The window is rounded to whole pixels: the background covers the part of a pixel that the
	// scaled layout leaves at its edges.
	context->saveGlobalState ();
	// Uses the unscaled rect, since it runs before the transform is set.
	drawBackgroundRect (context, rect);
	context->restoreGlobalState ();
	// The context draws at the scale, so lines and text come out at the window's resolution.
	CDrawContext::Transform scaled (*context, CGraphicsTransform ().scale (zoom, zoom));
	// Divided because the transform multiplies again: at zoom 2, 100 to 200 is passed as 50 to 100
	// and lands on 100 to 200.
	drawRect (context, CRect (rect.left / zoom, rect.top / zoom, rect.right / zoom, rect.bottom / zoom));
}

// --- edits

void CFrame::beginEdit (int32_t index)
{
	if (editor)
		editor->beginEdit (index);
}

void CFrame::endEdit (int32_t index)
{
	if (editor)
		editor->endEdit (index);
}

// --- modal view sessions

ModalViewSessionID CFrame::beginModalViewSession (CView* view)
{
	// Zero means no session; real ids start at 1 because the counter is incremented before use.
	if (!view || inClose)
		return 0;
	if (!isChild (view))
	{
		// A view that already belongs to another parent is refused rather than moved.
		if (view->isAttached () || !addView (view))
			return 0;
	}
	modalViewSessions.push_back ({++lastModalViewSessionID, view});
	// Views hovered until now get their exit; the next move builds a chain that starts at the
	// modal view.
	clearMouseViews (CPoint (), 0);
	view->invalid ();
	return lastModalViewSessionID;
}

bool CFrame::endModalViewSession (ModalViewSessionID sessionID)
{
	// Sessions end in reverse order: with 1 and 2 open, ending 1 fails until 2 has ended.
	if (modalViewSessions.empty () || modalViewSessions.back ().identifier != sessionID)
		return false;
	CView* view = modalViewSessions.back ().view;
	// The session goes before the view does, so getModalView no longer returns it during the
	// callbacks below. The hover exits are sent while the view is still in the frame.
	modalViewSessions.pop_back ();
	clearMouseViews (CPoint (), 0);
	removeView (view, true);
	return true;
}

CView* CFrame::getModalView () const
{
	return modalViewSessions.empty () ? nullptr : modalViewSessions.back ().view;
}

// --- views leaving

bool CFrame::removeView (CView* pView, bool withForget)
{
	return CViewContainer::removeView (pView, withForget);
}

bool CFrame::removeAll (bool withForget)
{
	// Exits go out while the views are still attached, and the sessions, which hold plain
	// pointers, are dropped before their views can be freed.
	clearMouseViews (CPoint (), 0);
	modalViewSessions.clear ();
	return CViewContainer::removeAll (withForget);
}

void CFrame::onChildRemoved (CView* child)
{
	CViewContainer::onChildRemoved (child);
	// Sessions hold no reference, so an entry left behind could make getModalView return a deleted
	// view.
	modalViewSessions.erase (std::remove_if (modalViewSessions.begin (), modalViewSessions.end (),
	                                         [&] (const ModalViewSession& s) { return s.view == child; }),
	                         modalViewSessions.end ());
	// The pointer is no longer over it, nor over anything inside it.
	auto it = std::find_if (mouseViews.begin (), mouseViews.end (), [&] (CView* v) {
		return v == child;
	});
	if (it == mouseViews.end ())
		return;
	// The chain runs from outer to inner, so all entries after the child lie inside it: removing B
	// from A, B, C drops B and C and keeps A. The references are released without sending exits,
	// and only after the list is consistent again.
	std::vector<CView*> dropped (it, mouseViews.end ());
	mouseViews.erase (it, mouseViews.end ());
	for (auto view : dropped)
		view->forget ();
}

// --- mouse observers

void CFrame::registerMouseObserver (IMouseObserver* observer)
{
	// Null and repeated registrations are ignored. The pointer is not owned, so an observer has to
	// unregister before it is destroyed.
	if (observer && std::find (mouseObservers.begin (), mouseObservers.end (), observer) == mouseObservers.end ())
		mouseObservers.push_back (observer);
}

void CFrame::unregisterMouseObserver (IMouseObserver* observer)
{
	mouseObservers.erase (std::remove (mouseObservers.begin (), mouseObservers.end (), observer),
	                      mouseObservers.end ());
}

// --- mouse views: the chain of views under the pointer, outermost first

std::vector<CView*> CFrame::findMouseViews (const CPoint& where) const
{
	// Descends one container per step. After each step p is relative to that container's top left,
	// whereas getViewAt expects the coordinates of the container's parent, so the offset is added
	// back. With a container at (100, 50) and the pointer at (130, 70), p becomes (30, 20) and
	// getViewAt again gets (130, 70).
	std::vector<CView*> chain;
	const CViewContainer* container = this;
	CPoint p (where);
	if (CView* modal = getModalView ())
	{
		// Only the modal view and what it holds can be under the pointer.
		if (!modal->isVisible () || !modal->getMouseEnabled () || !modal->getViewSize ().pointInside (p))
			return chain;
		// If the modal view is not a container, the chain ends with it.
		chain.push_back (modal);
		container = modal->asViewContainer ();
		if (container)
			p.offset (-modal->getViewSize ().left, -modal->getViewSize ().top);
	}
	while (container)
	{
		CView* view = container->getViewAt (
		    container == this ? p : p + container->getViewSize ().getTopLeft (),
		    GetViewOptions ().mouseEnabled ());
		if (!view)
			break;
		chain.push_back (view);
		container = view->asViewContainer ();
		if (container)
			p.offset (-view->getViewSize ().left, -view->getViewSize ().top);
	}
	return chain;
}

void CFrame::checkMouseViews (const CPoint& where, const CButtonState& buttons)
{
	// While a view tracks a press, the pointer belongs to it.
	if (getMouseDownView () || inClose)
		return;
	// Finds the part shared by the old and new chains, which gets no events. Going from A, B, C to
	// A, D leaves common at 1: C exits, then B, then D enters.
	std::vector<CView*> chain = findMouseViews (where);
	size_t common = 0;
	while (common < chain.size () && common < mouseViews.size () && chain[common] == mouseViews[common])
		++common;
	// Exits innermost first, then entries outermost first.
	while (mouseViews.size () > common)
	{
		CView* view = mouseViews.back ();
		// Taken off the list before the callbacks, so a handler that changes the hover chain does
		// not meet this view again.
		mouseViews.pop_back ();
		CPoint p (where);
		view->frameToLocal (p);
		view->onMouseExited (p, buttons);
		// Iterates over a copy, because an observer may register or unregister during the call.
		for (auto observer : std::vector<IMouseObserver*> (mouseObservers))
			observer->onMouseExited (view, this);
		// Releases the reference taken on entry, last, so the view survives its own exit
		// callbacks.
		view->forget ();
	}
	for (size_t i = common; i < chain.size (); ++i)
	{
		// The pointers in chain carry no reference, which is why the loop stops as soon as a
		// handler has altered mouseViews.
		CView* view = chain[i];
		view->remember ();
		mouseViews.push_back (view);
		CPoint p (where);
		view->frameToLocal (p);
		view->onMouseEntered (p, buttons);
		for (auto observer : std::vector<IMouseObserver*> (mouseObservers))
			observer->onMouseEntered (view, this);
		// A handler may have changed the views; the next event sorts it out.
		if (mouseViews.empty () || mouseViews.back () != view)
			break;
	}
}

void CFrame::clearMouseViews (const CPoint& where, const CButtonState& buttons)
{
	while (!mouseViews.empty ())
	{
		CView* view = mouseViews.back ();
		mouseViews.pop_back ();
		// When closing, only the references are released.
		if (!inClose)
		{
			CPoint p (where);
			view->frameToLocal (p);
			view->onMouseExited (p, buttons);
			for (auto observer : std::vector<IMouseObserver*> (mouseObservers))
				observer->onMouseExited (view, this);
		}
		view->forget ();
	}
}

// --- events from the window: positions in window pixels, mapped to the layout at the zoom

CMouseEventResult CFrame::platformOnMouseDown (CPoint& platformWhere, const CButtonState& buttons)
{
	CPoint where = platformToLayout (platformWhere);
	if (!getMouseEnabled ())
		return kMouseEventNotHandled;
	// A handler may close the frame, which releases a reference; the guard keeps it alive until
	// this call returns.
	CBaseObjectGuard guard (this);
	// Observers come first, and one that gives any other answer than not handled or not
	// implemented keeps the press from the views.
	for (auto observer : std::vector<IMouseObserver*> (mouseObservers))
	{
		CMouseEventResult result = observer->onMouseDown (this, where, buttons);
		if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
			return result;
	}
	return onMouseDown (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseMoved (CPoint& platformWhere, const CButtonState& buttons)
{
	CPoint where = platformToLayout (platformWhere);
	if (!getMouseEnabled ())
		return kMouseEventNotHandled;
	CBaseObjectGuard guard (this);
	// Enter and exit events are sent before the observers are asked, so an observer that consumes
	// the move does not hold them back.
	checkMouseViews (where, buttons);
	for (auto observer : std::vector<IMouseObserver*> (mouseObservers))
	{
		CMouseEventResult result = observer->onMouseMoved (this, where, buttons);
		if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
			return result;
	}
	return onMouseMoved (where, buttons);
}

CMouseEventResult CFrame::platformOnMouseUp (CPoint& platformWhere, const CButtonState& buttons)
{
	CPoint where = platformToLayout (platformWhere);
	if (!getMouseEnabled ())
		return kMouseEventNotHandled;
	CBaseObjectGuard guard (this);
	CMouseEventResult result = onMouseUp (where, buttons);
	// Hover is frozen while a view tracks a press, so it is brought up to date after the release.
	checkMouseViews (where, buttons);
	return result;
}

CMouseEventResult CFrame::platformOnMouseExited (CPoint& platformWhere, const CButtonState& buttons)
{
	CPoint where = platformToLayout (platformWhere);
	CBaseObjectGuard guard (this);
	// Not tied to getMouseEnabled, so hover is cleared even on a disabled frame.
	return onMouseExited (where, buttons);
}

void CFrame::platformScaleFactorChanged (double scaleFactor)
{
	CBaseObjectGuard guard (this);
	if (editor)
		editor->onPlatformScaleFactorChanged (scaleFactor);
}

// --- dispatch

CMouseEventResult CFrame::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	// Forgets the target of an earlier press before a new one is chosen.
	setMouseDownView (nullptr);
	CView* modal = getModalView ();
	if (!modal)
		return CViewContainer::onMouseDown (where, buttons);
	// The modal view takes every press, wherever it is.
	if (!modal->isVisible () || !modal->getMouseEnabled ())
		return kMouseEventNotHandled;
	// The press may end the session and remove the view, so it is held until the result is
	// returned.
	CBaseObjectGuard guard (modal);
	CPoint p (where);
	CMouseEventResult result = modal->onMouseDown (p, buttons);
	// A view that closed its own session during the press must not become the target of later
	// moves.
	if (result == kMouseEventHandled && getModalView () == modal)
		setMouseDownView (modal);
	return result;
}

CMouseEventResult CFrame::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	return CViewContainer::onMouseUp (where, buttons);
}

CMouseEventResult CFrame::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	// During a press, moves follow the pressed view even when the pointer has left it.
	if (getMouseDownView ())
		return CViewContainer::onMouseMoved (where, buttons);
	// Hovering: the innermost view under the pointer sees the move.
	if (mouseViews.empty ())
		return kMouseEventNotHandled;
	CView* view = mouseViews.back ();
	CBaseObjectGuard guard (view);
	CPoint p (where);
	view->frameToLocal (p);
	return view->onMouseMoved (p, buttons);
}

CMouseEventResult CFrame::onMouseExited (CPoint& where, const CButtonState& buttons)
{
	clearMouseViews (where, buttons);
	return kMouseEventHandled;
}

} // namespace VSTGUI
