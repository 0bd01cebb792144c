#pragma once

#include "cbuttonstate.h"
#include "crect.h"
#include "vstguifwd.h"

namespace VSTGUI {

// Options of CViewContainer::getViewAt.
struct GetViewOptions
{
	enum
	{
		kNone = 0,
		kDeep = 1 << 0,                 // search inside child containers
		kMouseEnabled = 1 << 1,         // only views that take the mouse
		kIncludeViewContainer = 1 << 2, // with kDeep: a container may be the result
		kIncludeInvisible = 1 << 3
	};
	constexpr GetViewOptions (uint32_t flags = kNone) : flags (flags) {}

	GetViewOptions& deep (bool state = true) { return set (kDeep, state); }
	GetViewOptions& mouseEnabled (bool state = true) { return set (kMouseEnabled, state); }
	GetViewOptions& includeViewContainer (bool state = true) { return set (kIncludeViewContainer, state); }
	GetViewOptions& includeInvisible (bool state = true) { return set (kIncludeInvisible, state); }

	constexpr bool getDeep () const { return flags & kDeep; }
	constexpr bool getMouseEnabled () const { return flags & kMouseEnabled; }
	constexpr bool getIncludeViewContainer () const { return flags & kIncludeViewContainer; }
	constexpr bool getIncludeInvisible () const { return flags & kIncludeInvisible; }

private:
	GetViewOptions& set (uint32_t flag, bool state)
	{
		flags = state ? (flags | flag) : (flags & ~flag);
		return *this;
	}
	uint32_t flags;
};

// A rectangle of the window that draws itself and may take mouse events. Its size is in the
// coordinates of its parent container. Reference counted; the container it is added to owns it.
class CView : public CBaseObject
{
public:
	explicit CView (const CRect& size);
	CView (const CView& view); // a detached copy
	~CView () noexcept override;

	// --- drawing
	virtual void draw (CDrawContext* pContext);
	virtual void drawRect (CDrawContext* pContext, const CRect& updateRect);
	virtual bool checkUpdate (const CRect& updateRect) const { return updateRect.rectOverlap (getViewSize ()); }
	virtual bool isDirty () const { return dirty; }
	virtual void setDirty (bool val = true) { dirty = val; }
	// Marks the view clean and asks the frame to redraw its rectangle.
	virtual void invalid ()
	{
		setDirty (false);
		invalidRect (getViewSize ());
	}
	// r in the coordinates of the parent container.
	virtual void invalidRect (const CRect& rect);

	// --- mouse; where is in the coordinates of the parent container
	virtual CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseCancel ();
	virtual CMouseEventResult onMouseEntered (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseExited (CPoint& where, const CButtonState& buttons);
	// Whether a press at where reaches this view.
	virtual bool hitTest (const CPoint& where, const CButtonState& buttons = -1);

	void setMouseEnabled (bool bEnable = true) { mouseEnabled = bEnable; }
	bool getMouseEnabled () const { return mouseEnabled; }
	void setMouseableArea (const CRect& rect) { mouseableArea = rect; }
	CRect& getMouseableArea (CRect& rect) const { return rect = mouseableArea; }
	const CRect& getMouseableArea () const { return mouseableArea; }

	// --- hierarchy
	virtual bool attached (CView* parent);
	virtual bool removed (CView* parent);
	bool isAttached () const { return parentFrame != nullptr; }
	CView* getParentView () const { return parentView; }
	CFrame* getFrame () const { return parentFrame; }
	virtual CViewContainer* asViewContainer () { return nullptr; }
	virtual const CViewContainer* asViewContainer () const { return nullptr; }

	// --- size and place
	const CRect& getViewSize () const { return size; }
	virtual void setViewSize (const CRect& rect, bool invalid = true);
	CCoord getWidth () const { return size.getWidth (); }
	CCoord getHeight () const { return size.getHeight (); }
	// Between frame (window) coordinates and the coordinates of this view's parent.
	virtual CPoint& frameToLocal (CPoint& point) const;
	virtual CPoint& localToFrame (CPoint& point) const;

	// --- appearance
	virtual void setVisible (bool state);
	bool isVisible () const { return visible; }
	// A transparent view lets presses it does not handle through to the views below.
	virtual void setTransparency (bool val) { transparent = val; }
	bool getTransparency () const { return transparent; }
	virtual void setAlphaValue (float alpha);
	float getAlphaValue () const { return alphaValue; }
	virtual void setBackground (CBitmap* background);
	CBitmap* getBackground () const { return background; }
	CBitmap* getDrawBackground () const { return background; }

	CLASS_METHODS (CView, CBaseObject)

protected:
	// The frame is the root of its views and attached to itself.
	void attachAsRoot (CFrame* frame) { parentFrame = frame; }

private:
	CRect size;
	CRect mouseableArea;
	CView* parentView {nullptr};
	CFrame* parentFrame {nullptr};
	CBitmap* background {nullptr};
	float alphaValue {1.f};
	bool dirty {false};
	bool mouseEnabled {true};
	bool visible {true};
	bool transparent {false};
};

} // namespace VSTGUI
