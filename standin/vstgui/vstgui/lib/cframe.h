#pragma once

#include "cviewcontainer.h"
#include "platform/iplatformframe.h"
#include <vector>

namespace VSTGUI {

// What a frame needs of the editor that owns it.
class VSTGUIEditorInterface
{
public:
	virtual void doIdleStuff () {}
	virtual int32_t getKnobMode () const { return -1; }
	// A control starts and ends an edit of the parameter with this index (its tag).
	virtual bool beginEdit (int32_t /*index*/) { return false; }
	virtual bool endEdit (int32_t /*index*/) { return false; }
	// The system's scale for the frame's window changed.
	virtual void onPlatformScaleFactorChanged (double /*scaleFactor*/) {}
	virtual CFrame* getFrame () const { return frame; }

protected:
	VSTGUIEditorInterface () = default;
	virtual ~VSTGUIEditorInterface () noexcept = default;

	CFrame* frame {nullptr};
};

// The root view: owns the views of an editor window, dispatches mouse events to them and
// redraws what changed. Views added to it are attached at once, so a frame draws offscreen
// without a window; open puts it into a native parent window.
class CFrame final : public CViewContainer, public IPlatformFrameCallback
{
public:
	CFrame (const CRect& size, VSTGUIEditorInterface* pEditor);

	// Creates the native child window of pSystemWindow; false if there is one already or the
	// platform cannot make one.
	bool open (void* pSystemWindow, PlatformType systemWindowType = PlatformType::kDefaultNative,
	           IPlatformFrameConfig* config = nullptr);
	// Removes all views, destroys the window and releases one reference.
	void close ();
	bool isOpen () const { return platformFrame != nullptr; }

	// Redraws the views that are dirty (the editor's idle timer calls this).
	void idle ();

	// The scale the frame is drawn at: views keep their layout, the window and every drawing
	// grow by the factor, and mouse positions from the window are mapped back to the layout's
	// coordinates. False for factors that are not finite and positive.
	bool setZoom (double zoomFactor);
	double getZoom () const { return zoom; }
	// The window's rectangle at the zoom: the view size scaled and rounded to whole pixels.
	CRect getPlatformSize () const;

	// Shows view on top of all others as the only receiver of mouse input until the session
	// ends. Returns the session id, 0 if the view cannot be shown.
	ModalViewSessionID beginModalViewSession (CView* view);
	// Ends the newest session (only it can end) and removes its view.
	bool endModalViewSession (ModalViewSessionID sessionID);
	CView* getModalView () const;

	void beginEdit (int32_t index);
	void endEdit (int32_t index);
	VSTGUIEditorInterface* getEditor () const { return editor; }

	void registerMouseObserver (IMouseObserver* observer);
	void unregisterMouseObserver (IMouseObserver* observer);

	IPlatformFrame* getPlatformFrame () const { return platformFrame; }

	// --- IPlatformFrameCallback: events from the window
	void platformDrawRect (CDrawContext* context, const CRect& rect) override;
	CMouseEventResult platformOnMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseExited (CPoint& where, const CButtonState& buttons) override;
	// Passed on to the editor, which decides the zoom.
	void platformScaleFactorChanged (double scaleFactor) override;

	// --- CView / CViewContainer
	void drawRect (CDrawContext* pContext, const CRect& updateRect) override;
	void invalidRect (const CRect& rect) override;
	bool removeView (CView* pView, bool withForget = true) override;
	bool removeAll (bool withForget = true) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseExited (CPoint& where, const CButtonState& buttons) override;

	CLASS_METHODS_NOCOPY (CFrame, CViewContainer)

private:
	~CFrame () noexcept override;
	void onChildRemoved (CView* child) override;
	// Sends entered/exited as the pointer moves between views.
	void checkMouseViews (const CPoint& where, const CButtonState& buttons);
	void clearMouseViews (const CPoint& where, const CButtonState& buttons);
	std::vector<CView*> findMouseViews (const CPoint& where) const;
	void closePlatformFrame ();
	CPoint platformToLayout (const CPoint& where) const;

	struct ModalViewSession
	{
		ModalViewSessionID identifier;
		CView* view;
	};

	VSTGUIEditorInterface* editor;
	SharedPointer<IPlatformFrame> platformFrame;
	std::vector<ModalViewSession> modalViewSessions;
	ModalViewSessionID lastModalViewSessionID {0};
	std::vector<IMouseObserver*> mouseObservers;
	std::vector<CView*> mouseViews; // outermost first; each holds a reference
	bool inClose {false};
	double zoom {1.};
};

} // namespace VSTGUI
