#pragma once

#include "ccolor.h"
#include "cview.h"
#include <vector>

namespace VSTGUI {

// A view holding child views, drawn in the order they were added (later ones on top).
// Children's sizes are relative to the container's top left corner. Adding a view takes over
// the caller's reference; removing it with forget releases it.
class CViewContainer : public CView
{
public:
	explicit CViewContainer (const CRect& size);
	CViewContainer (const CViewContainer& other); // a copy without children

	virtual bool addView (CView* pView);
	virtual bool addView (CView* pView, CView* pBefore);
	virtual bool removeView (CView* pView, bool withForget = true);
	virtual bool removeAll (bool withForget = true);
	virtual bool changeViewZOrder (CView* view, uint32_t newIndex);
	bool isChild (CView* pView) const { return isChild (pView, false); }
	bool isChild (CView* pView, bool deep) const;
	bool hasChildren () const { return !children.empty (); }
	uint32_t getNbViews () const { return static_cast<uint32_t> (children.size ()); }
	CView* getView (uint32_t index) const { return index < children.size () ? children[index] : nullptr; }
	// The topmost child whose rectangle holds where (container coordinates of the parent).
	virtual CView* getViewAt (const CPoint& where, const GetViewOptions& options = GetViewOptions ()) const;

	virtual void setBackgroundColor (const CColor& color);
	CColor getBackgroundColor () const { return backgroundColor; }

	// Asks every dirty child to redraw.
	virtual void invalidateDirtyViews ();

	void draw (CDrawContext* pContext) override;
	void drawRect (CDrawContext* pContext, const CRect& updateRect) override;
	bool isDirty () const override;
	void invalidRect (const CRect& rect) override;

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;

	bool attached (CView* parent) override;
	bool removed (CView* parent) override;
	CViewContainer* asViewContainer () override { return this; }
	const CViewContainer* asViewContainer () const override { return this; }

	// The child that took the last press and gets the moves and the release.
	CView* getMouseDownView () const { return mouseDownView; }
	void setMouseDownView (CView* view) { mouseDownView = view; }

	CLASS_METHODS_NOCOPY (CViewContainer, CView)

protected:
	~CViewContainer () noexcept override;
	void drawBackgroundRect (CDrawContext* pContext, const CRect& localRect);
	// Called for every child leaving the container, before it is released.
	virtual void onChildRemoved (CView* child);
	CPoint toLocal (const CPoint& parentPoint) const;

private:
	std::vector<CView*> children;
	CColor backgroundColor {kBlackCColor};
	CView* mouseDownView {nullptr};
};

} // namespace VSTGUI
