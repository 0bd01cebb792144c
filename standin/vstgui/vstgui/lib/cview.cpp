/*
 * Base behaviour of a view: its links to parent and frame, its appearance and its redraw requests.
 * attached stores the parent and takes the frame from it; invalidRect then hands rectangles up
 * through the parent, and removed cuts both links. Changes of size, visibility or alpha ask for a
 * redraw at once, while a new background only sets the dirty flag.
 */
#include "cview.h"
#include "cbitmap.h"
#include "cdrawcontext.h"
#include "cframe.h"

namespace VSTGUI {

CView::CView (const CRect& size) : size (size), mouseableArea (size) {}

CView::CView (const CView& view)
: CBaseObject (view)
, size (view.size)
, mouseableArea (view.mouseableArea)
, alphaValue (view.alphaValue)
, mouseEnabled (view.mouseEnabled)
, visible (view.visible)
, transparent (view.transparent)
{
	// Goes through the setter so that the copy holds its own reference to the shared bitmap.
	setBackground (view.background);
}

CView::~CView () noexcept
{
	if (background)
		background->forget ();
}

void CView::draw (CDrawContext* /*pContext*/) { setDirty (false); }

void CView::drawRect (CDrawContext* pContext, const CRect& /*updateRect*/) { draw (pContext); }

void CView::invalidRect (const CRect& rect)
{
	if (isAttached () && visible && parentView)
		parentView->invalidRect (rect);
}

// The defaults decline the event; a container then tries the views below only if this one is
// transparent.
CMouseEventResult CView::onMouseDown (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseCancel () { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited (CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CView::hitTest (const CPoint& where, const CButtonState& /*buttons*/)
{
	return mouseableArea.pointInside (where);
}

bool CView::attached (CView* parent)
{
	// A view has one parent at a time; it must be removed before it can be attached elsewhere.
	if (isAttached () || !parent)
		return false;
	parentView = parent;
	parentFrame = parent->getFrame ();
	return true;
}

bool CView::removed (CView* /*parent*/)
{
	if (!isAttached ())
		return false;
	parentView = nullptr;
	parentFrame = nullptr;
	return true;
}

void CView::setViewSize (const CRect& rect, bool doInvalid)
{
	if (size == rect)
		return;
	// Invalidated before and after the change, so that both the old and the new place are redrawn.
	if (doInvalid)
		invalid ();
	// The mouseable area follows the view unless it was set to something else.
	if (mouseableArea == size)
		mouseableArea = rect;
	size = rect;
	if (doInvalid)
		invalid ();
}

CPoint& CView::frameToLocal (CPoint& point) const
{
	// Subtracts the origin of the containers above, stopping at the root, which has no parent. In
	// a container at (10, 20) directly below the root, (15, 25) becomes (5, 5).
	for (auto parent = parentView; parent && parent->getParentView (); parent = parent->getParentView ())
		point.offset (-parent->getViewSize ().left, -parent->getViewSize ().top);
	return point;
}

CPoint& CView::localToFrame (CPoint& point) const
{
	for (auto parent = parentView; parent && parent->getParentView (); parent = parent->getParentView ())
		point.offset (parent->getViewSize ().left, parent->getViewSize ().top);
	return point;
}

void CView::setVisible (bool state)
{
	if (visible == state)
		return;
	// invalidRect ignores hidden views, so hiding must ask for the redraw before the flag changes
	// and showing after it.
	if (!state)
		invalid ();
	visible = state;
	if (state)
		invalid ();
}

void CView::setAlphaValue (float alpha)
{
	if (alphaValue == alpha)
		return;
	alphaValue = alpha;
	invalid ();
}

void CView::setBackground (CBitmap* newBackground)
{
	if (newBackground == background)
		return;
	if (newBackground)
		newBackground->remember ();
	if (background)
		background->forget ();
	background = newBackground;
	setDirty (true);
}

} // namespace VSTGUI
