/*
 * Keeps an ordered list of child views and passes drawing, mouse events and attachment on to them.
 * Drawing runs from the front of the list to the back, hit tests from the back, so the view
 * painted last is asked first. Points and rectangles are shifted by the container's origin on the
 * way down and back on the way up. A press that a child handles makes it mouseDownView, which gets
 * the moves and the release until it is released, cancelled or leaves the container.
 */
#include "cviewcontainer.h"
#include "cdrawcontext.h"
#include "controls/ccontrol.h"
#include <algorithm>

namespace VSTGUI {

CViewContainer::CViewContainer (const CRect& size) : CView (size) {}

CViewContainer::CViewContainer (const CViewContainer& other)
: CView (other), backgroundColor (other.backgroundColor)
{
}

// During destruction onChildRemoved resolves to this class's version, so an override in a derived
// class does not see these children leave.
CViewContainer::~CViewContainer () noexcept { CViewContainer::removeAll (); }

bool CViewContainer::addView (CView* pView) { return addView (pView, nullptr); }

bool CViewContainer::addView (CView* pView, CView* pBefore)
{
	// isChild catches a view added twice while the container is detached, when isAttached is still
	// false for it.
	if (!pView || pView->isAttached () || isChild (pView))
		return false;
	// Null is never in the list, so a null or unknown pBefore finds the end and the view is
	// appended on top.
	auto pos = std::find (children.begin (), children.end (), pBefore);
	children.insert (pos, pView);
	if (isAttached ())
	{
		pView->attached (this);
		pView->invalid ();
	}
	return true;
}

bool CViewContainer::removeView (CView* pView, bool withForget)
{
	auto it = std::find (children.begin (), children.end (), pView);
	if (it == children.end ())
		return false;
	// Must come before removed, since a redraw request needs the parent and frame links.
	pView->invalid ();
	children.erase (it);
	onChildRemoved (pView);
	if (pView->isAttached ())
		pView->removed (this);
	if (withForget)
		pView->forget ();
	return true;
}

bool CViewContainer::removeAll (bool withForget)
{
	while (!children.empty ())
	{
		CView* view = children.back ();
		// Taken off the list before the callbacks run, so they no longer find the child in it.
		children.pop_back ();
		onChildRemoved (view);
		if (view->isAttached ())
			view->removed (this);
		if (withForget)
			view->forget ();
	}
	return true;
}

void CViewContainer::onChildRemoved (CView* child)
{
	if (mouseDownView == child)
		mouseDownView = nullptr;
}

bool CViewContainer::changeViewZOrder (CView* view, uint32_t newIndex)
{
	auto it = std::find (children.begin (), children.end (), view);
	if (it == children.end () || newIndex >= children.size ())
		return false;
	// newIndex is the place in the finished order: moving A to 2 in A, B, C gives B, C, A. As it
	// is below the old size, it is still a valid insert position after the erase.
	children.erase (it);
	children.insert (children.begin () + newIndex, view);
	view->invalid ();
	return true;
}

bool CViewContainer::isChild (CView* pView, bool deep) const
{
	for (auto child : children)
	{
		if (child == pView)
			return true;
		if (deep)
			if (auto container = child->asViewContainer ())
				if (container->isChild (pView, true))
					return true;
	}
	return false;
}

CPoint CViewContainer::toLocal (const CPoint& parentPoint) const
{
	return parentPoint - getViewSize ().getTopLeft ();
}

CView* CViewContainer::getViewAt (const CPoint& where, const GetViewOptions& options) const
{
	const CPoint local = toLocal (where);
	for (auto it = children.rbegin (); it != children.rend (); ++it)
	{
		CView* view = *it;
		if (!view->isVisible () && !options.getIncludeInvisible ())
			continue;
		// This also skips a container that is closed to the mouse, and with it everything inside.
		if (options.getMouseEnabled () && !view->getMouseEnabled ())
			continue;
		if (!view->getViewSize ().pointInside (local))
			continue;
		if (options.getDeep ())
		{
			if (auto container = view->asViewContainer ())
			{
				// The inner container subtracts its own origin, so it is given the point in this
				// container's coordinates.
				if (auto inner = container->getViewAt (local, options))
					return inner;
				// A container that was hit ends the search even when nothing inside matches;
				// siblings beneath it are not tried.
				return options.getIncludeViewContainer () ? view : nullptr;
			}
		}
		return view;
	}
	return nullptr;
}

void CViewContainer::setBackgroundColor (const CColor& color)
{
	if (backgroundColor == color)
		return;
	backgroundColor = color;
	// Only marks the container; invalidateDirtyViews turns the mark into a redraw request later.
	setDirty (true);
}

void CViewContainer::invalidateDirtyViews ()
{
	if (!isVisible ())
		return;
	if (CView::isDirty ())
	{
		invalid ();
		return;
	}
	// Containers are asked to look through their own children; other views are invalidated
	// directly, which also clears their flag.
	for (auto child : children)
	{
		if (auto container = child->asViewContainer ())
			container->invalidateDirtyViews ();
		else if (child->isVisible () && child->isDirty ())
			child->invalid ();
	}
}

bool CViewContainer::isDirty () const
{
	if (CView::isDirty ())
		return true;
	for (auto child : children)
		if (child->isVisible () && child->isDirty ())
			return true;
	return false;
}

void CViewContainer::invalidRect (const CRect& rect)
{
	if (!isAttached () || !isVisible ())
		return;
	// A child's rectangle is moved into the parent's coordinates and cut to the container. At (10,
	// 20, 110, 120), a child's (90, 0, 130, 10) becomes (100, 20, 140, 30) and is passed up as
	// (100, 20, 110, 30).
	CRect r (rect);
	r.offset (getViewSize ().left, getViewSize ().top);
	r.bound (getViewSize ());
	if (!r.isEmpty ())
		CView::invalidRect (r);
}

void CViewContainer::draw (CDrawContext* pContext) { drawRect (pContext, getViewSize ()); }

// Changes the draw mode and fill colour, which is why drawRect saves the state around the call.
void CViewContainer::drawBackgroundRect (CDrawContext* pContext, const CRect& localRect)
{
	if (backgroundColor.alpha == 0)
		return;
	pContext->setDrawMode (kAliasing);
	pContext->setFillColor (backgroundColor);
	pContext->drawRect (localRect, kDrawFilled);
}

void CViewContainer::drawRect (CDrawContext* pContext, const CRect& updateRect)
{
	CRect area (updateRect);
	area.bound (getViewSize ());
	if (area.isEmpty ())
		return;

	const CPoint origin = getViewSize ().getTopLeft ();
	// Stays in force until the method returns, so the clip and the children below are handled in
	// container coordinates.
	CDrawContext::Transform toLocal (*pContext, CGraphicsTransform ().translate (origin.x, origin.y));
	CRect localArea (area);
	localArea.offsetInverse (origin);

	CRect oldClip;
	pContext->getClipRect (oldClip);
	CRect clip (localArea);
	clip.bound (oldClip);
	if (clip.isEmpty ())
		return;

	pContext->saveGlobalState ();
	pContext->setClipRect (clip);
	drawBackgroundRect (pContext, clip);
	pContext->restoreGlobalState ();

	// Goes by index and reads the size again on every pass, so a list that changes while a child
	// draws leaves no stale iterator.
	for (size_t i = 0; i < children.size (); ++i)
	{
		CView* view = children[i];
		if (!view->isVisible () || !view->checkUpdate (clip))
			continue;
		CRect viewClip (view->getViewSize ());
		viewClip.bound (clip);
		if (viewClip.isEmpty ())
			continue;
		// Keeps the child alive if its own drawing removes it from the container.
		CBaseObjectGuard guard (view);
		// Every view starts from the container's drawing state.
		pContext->saveGlobalState ();
		pContext->setClipRect (viewClip);
		// Alpha multiplies down the tree: a view at 0.5 inside a container at 0.5 draws at 0.25.
		pContext->setGlobalAlpha (pContext->getGlobalAlpha () * view->getAlphaValue ());
		view->drawRect (pContext, viewClip);
		pContext->restoreGlobalState ();
	}
	// Clears only the container's own flag; the children look after theirs.
	CView::setDirty (false);
}

CMouseEventResult CViewContainer::onMouseDown (CPoint& where, const CButtonState& buttons)
{
	mouseDownView = nullptr;
	CPoint local = toLocal (where);
	for (auto it = children.rbegin (); it != children.rend (); ++it)
	{
		CView* view = *it;
		if (!view->isVisible () || !view->getMouseEnabled () || !view->hitTest (local, buttons))
			continue;
		CBaseObjectGuard guard (view);
		auto control = dynamic_cast<CControl*> (view);
		if (control && control->getListener () &&
		    (buttons & (kAlt | kShift | kControl | kApple | kRButton)))
		{
			// A press taken by the listener sets no mouseDownView, so no moves or release follow
			// it.
			if (control->getListener ()->controlModifierClicked (control, buttons) != 0)
				return kMouseEventHandled;
		}
		// A fresh copy for every view, as the handler may change the point it is given.
		CPoint p (local);
		CMouseEventResult result = view->onMouseDown (p, buttons);
		if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented)
		{
			// A view that is still a child takes the moves and the release.
			if (result == kMouseEventHandled && isChild (view))
				mouseDownView = view;
			return result;
		}
		// An opaque view stops the press here even though it did not handle it.
		if (!view->getTransparency ())
			return result;
	}
	return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp (CPoint& where, const CButtonState& buttons)
{
	if (!mouseDownView)
		return kMouseEventNotHandled;
	CView* view = mouseDownView;
	// Cleared before the call, so the handler already finds the press finished.
	mouseDownView = nullptr;
	CBaseObjectGuard guard (view);
	CPoint p = toLocal (where);
	return view->onMouseUp (p, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
	if (!mouseDownView)
		return kMouseEventNotHandled;
	CView* view = mouseDownView;
	CBaseObjectGuard guard (view);
	CPoint p = toLocal (where);
	CMouseEventResult result = view->onMouseMoved (p, buttons);
	// The handler may have changed mouseDownView itself; only its own entry is dropped.
	if (result == kMouseMoveEventHandledButDontNeedMoreEvents && mouseDownView == view)
		mouseDownView = nullptr;
	return result;
}

CMouseEventResult CViewContainer::onMouseCancel ()
{
	if (!mouseDownView)
		return kMouseEventNotHandled;
	CView* view = mouseDownView;
	mouseDownView = nullptr;
	CBaseObjectGuard guard (view);
	return view->onMouseCancel ();
}

bool CViewContainer::attached (CView* parent)
{
	// The container needs its frame first, because the children take theirs from it.
	if (!CView::attached (parent))
		return false;
	for (auto child : children)
		child->attached (this);
	return true;
}

bool CViewContainer::removed (CView* parent)
{
	if (!isAttached ())
		return false;
	mouseDownView = nullptr;
	// Children are detached while the container still has its own parent and frame.
	for (auto child : children)
		child->removed (this);
	return CView::removed (parent);
}

} // namespace VSTGUI
