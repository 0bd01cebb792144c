// A minimal editor on the VSTGUIEditor base: a frame holding one view, and hooks into its idle
// tick. open creates the window only when told to (the X11 tests), so the rest runs headless.
#pragma once

#include "public.sdk/source/vst/vstguieditor.h"
#include "vstgui/vstgui.h"
#include <functional>

namespace ToolkitTest {

// A view that counts its draws and can be made dirty.
class ProbeView : public VSTGUI::CView
{
public:
	using CView::CView;
	void draw (VSTGUI::CDrawContext* context) override
	{
		++draws;
		context->setFillColor (color);
		context->drawRect (getViewSize (), VSTGUI::kDrawFilled);
		setDirty (false);
	}
	VSTGUI::CMouseEventResult onMouseDown (VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
	{
		lastDown = where;
		lastDownButtons = buttons;
		++downs;
		return VSTGUI::kMouseEventHandled;
	}
	VSTGUI::CMouseEventResult onMouseUp (VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
	{
		++ups;
		return VSTGUI::kMouseEventHandled;
	}
	VSTGUI::CMouseEventResult onMouseEntered (VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
	{
		++entered;
		return VSTGUI::kMouseEventHandled;
	}
	VSTGUI::CMouseEventResult onMouseExited (VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
	{
		++exited;
		return VSTGUI::kMouseEventHandled;
	}

	VSTGUI::CColor color {255, 0, 0, 255};
	int draws {0};
	int downs {0};
	int ups {0};
	int entered {0};
	int exited {0};
	VSTGUI::CPoint lastDown;
	VSTGUI::CButtonState lastDownButtons;
};

class TestEditor : public Steinberg::Vst::VSTGUIEditor
{
public:
	explicit TestEditor (void* controller, bool openWindow = false)
	: VSTGUIEditor (controller, &viewRect), openWindow (openWindow)
	{
	}

	bool PLUGIN_API open (void* parent, const VSTGUI::PlatformType&) override
	{
		if (frame)
			return false;
		++opens;
		setIdleRate (16);
		frame = new VSTGUI::CFrame (VSTGUI::CRect (0, 0, 200, 100), this);
		frame->setBackgroundColor (VSTGUI::kWhiteCColor);
		probe = new ProbeView (VSTGUI::CRect (10, 10, 60, 40));
		frame->addView (probe);
		if (openWindow)
			windowOpened = frame->open (parent, VSTGUI::PlatformType::kDefaultNative);
		return true;
	}
	void PLUGIN_API close () override
	{
		++closes;
		if (!frame)
			return;
		frame->forget ();
		frame = nullptr;
		probe = nullptr;
	}
	void onIdle () override
	{
		++idles;
		VSTGUIEditor::onIdle ();
		if (idleHook)
			idleHook ();
	}

	static inline Steinberg::ViewRect viewRect {0, 0, 200, 100};
	bool openWindow;
	bool windowOpened {false};
	ProbeView* probe {nullptr};
	std::function<void ()> idleHook;
	int opens {0};
	int closes {0};
	int idles {0};
};

} // namespace ToolkitTest
