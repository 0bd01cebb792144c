/*
 * Runs a plug-in view inside a host's window: it opens the frame, ticks it from a timer, and keeps
 * view, frame and host in step when the scale changes. On Linux, attached() sets up the run loop,
 * the frame and the idle timer in that order; removed() stops the timer first, so that no tick
 * reaches a frame that is closing. Scale changes from the host and from the platform meet in
 * applyContentScale, and the platform's are ignored once the host has set one.
 */
#include "vstguieditor.h"
#include "vstguirunloop.h"
#include <algorithm>
#include <cmath>

#if SMTG_OS_LINUX
#include "vstgui/lib/platform/linux/x11platform.h"
#elif SMTG_OS_WINDOWS
#include "vstgui/lib/platform/win32/win32timer.h"
#endif

namespace Steinberg {

DEF_CLASS_IID (IPlugViewContentScaleSupport)

namespace Vst {

#if SMTG_OS_LINUX
// The idle timer: a toolkit timer on the editor's run loop.
class VSTGUIEditor::IdleTimer final : public VSTGUI::X11::ITimerHandler
{
public:
	explicit IdleTimer (VSTGUIEditor& editor) : editor (editor) {}
	// Nothing of this object may be used after onIdle returns, since stopIdleTimer can delete it
	// during the call.
	void onTimer () override { editor.onIdle (); }

private:
	VSTGUIEditor& editor;
};
#elif SMTG_OS_WINDOWS
// The idle timer: a timer on the thread's message loop.
class VSTGUIEditor::IdleTimer final : public VSTGUI::Win32::ITimerHandler
{
public:
	IdleTimer (VSTGUIEditor& editor, uint32_t interval) : editor (editor), timer (interval, this) {}
	bool isRunning () const { return timer.isRunning (); }
	void onTimer () override { editor.onIdle (); }

private:
	// Declared before timer, so that the reference is bound before the timer is created with this
	// object as its handler.
	VSTGUIEditor& editor;
	VSTGUI::Win32::Timer timer;
};
#else
class VSTGUIEditor::IdleTimer
{
};
#endif

VSTGUIEditor::VSTGUIEditor (void* controller, ViewRect* size)
: EditorView (static_cast<EditController*> (controller), size)
{
}

VSTGUIEditor::~VSTGUIEditor ()
{
	// For a view destroyed without removed(); after removed() there is nothing left to do here.
	stopIdleTimer ();
#if SMTG_OS_LINUX
	if (runLoop)
	{
		runLoop->unregisterAll ();
		runLoop->forget ();
	}
#endif
}

void VSTGUIEditor::setIdleRate (int32 millisec)
{
	if (millisec <= 0 || millisec == idleRate)
		return;
	idleRate = millisec;
	// The interval is fixed when a timer is created, so a running one is replaced; otherwise the
	// new rate waits for the next start.
	if (idleTimer)
	{
		stopIdleTimer ();
		startIdleTimer ();
	}
}

void VSTGUIEditor::startIdleTimer ()
{
#if SMTG_OS_LINUX
	if (idleTimer || !runLoop)
		return;
	idleTimer = new IdleTimer (*this);
	if (!runLoop->registerTimer (static_cast<uint64_t> (idleRate), idleTimer))
	{
		// Null marks the timer as not running, which stopIdleTimer and setIdleRate rely on.
		delete idleTimer;
		idleTimer = nullptr;
	}
#elif SMTG_OS_WINDOWS
	if (idleTimer)
		return;
	idleTimer = new IdleTimer (*this, static_cast<uint32_t> (idleRate));
	if (!idleTimer->isRunning ())
	{
		delete idleTimer;
		idleTimer = nullptr;
	}
#endif
}

void VSTGUIEditor::stopIdleTimer ()
{
#if SMTG_OS_LINUX
	if (!idleTimer)
		return;
	// Unregistered first, so that it is never called again, even when this runs in its callback.
	if (runLoop)
		runLoop->unregisterTimer (idleTimer);
	delete idleTimer;
	idleTimer = nullptr;
#elif SMTG_OS_WINDOWS
	// Destroying the timer ends it for good, also when this runs in its callback.
	delete idleTimer;
	idleTimer = nullptr;
#endif
}

void VSTGUIEditor::onIdle ()
{
	if (frame)
		frame->idle ();
}

bool VSTGUIEditor::beginEdit (int32_t index)
{
	return controller && controller->beginEdit (static_cast<ParamID> (index)) == kResultTrue;
}

bool VSTGUIEditor::endEdit (int32_t index)
{
	return controller && controller->endEdit (static_cast<ParamID> (index)) == kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported (FIDString type)
{
#if SMTG_OS_LINUX
	if (type && FIDStringsEqual (type, kPlatformTypeX11EmbedWindowID))
		return kResultTrue;
#elif SMTG_OS_WINDOWS
	if (type && FIDStringsEqual (type, kPlatformTypeHWND))
		return kResultTrue;
#else
	(void)type;
#endif
	return kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached (void* parent, FIDString type)
{
	if (isAttached () || !parent || isPlatformTypeSupported (type) != kResultTrue)
		return kResultFalse;
#if SMTG_OS_LINUX
	// Without the host's run loop the window could neither draw nor react.
	Linux::IRunLoop* hostRunLoop = nullptr;
	// queryInterface hands over a reference. RunLoop takes its own, so this one is released right
	// after.
	if (!plugFrame || plugFrame->queryInterface (Linux::IRunLoop::iid, reinterpret_cast<void**> (&hostRunLoop)) != kResultTrue || !hostRunLoop)
		return kResultFalse;
	runLoop = new RunLoop (hostRunLoop);
	hostRunLoop->release ();

	VSTGUI::X11::RunLoop::init (runLoop);
	const bool opened = open (parent, VSTGUI::PlatformType::kX11EmbedWindowID);
	VSTGUI::X11::RunLoop::exit ();
	if (!opened)
	{
		// Detaches at once whatever open() registered before it failed; forget() alone would not
		// do so while a callback still holds the run loop.
		runLoop->unregisterAll ();
		runLoop->forget ();
		runLoop = nullptr;
		return kResultFalse;
	}
	if (frame)
		frame->setZoom (contentScaleFactor);
	startIdleTimer ();
	return EditorView::attached (parent, type);
#elif SMTG_OS_WINDOWS
	if (!open (parent, VSTGUI::PlatformType::kHWND))
		return kResultFalse;
	if (frame)
		frame->setZoom (contentScaleFactor);
	startIdleTimer ();
	// Comes before the scale is followed, because applyContentScale asks the host for a resize
	// only while the view is attached.
	const tresult result = EditorView::attached (parent, type);
	// Several hosts leave the scale to the plug-in: the DPI of the window's screen tells it.
	if (frame && frame->getPlatformFrame ())
		followPlatformScale (frame->getPlatformFrame ()->getScaleFactor ());
	return result;
#else
	return kResultFalse;
#endif
}

tresult PLUGIN_API VSTGUIEditor::removed ()
{
	stopIdleTimer ();
	// Closed while the run loop still exists, so that the frame can unregister its own handlers.
	if (frame)
		close ();
#if SMTG_OS_LINUX
	if (runLoop)
	{
		// Whatever the frame left behind goes too.
		runLoop->unregisterAll ();
		runLoop->forget ();
		runLoop = nullptr;
	}
#endif
	return EditorView::removed ();
}

tresult PLUGIN_API VSTGUIEditor::setContentScaleFactor (ScaleFactor factor)
{
	const double f = factor;
	if (!std::isfinite (f) || f < minContentScaleFactor || f > maxContentScaleFactor)
		return kResultFalse;
	// Set before the factor is applied, so that a platform scale change arriving during the host's
	// resize is already ignored.
	hostSetContentScale = true;
	applyContentScale (f);
	return kResultTrue;
}

void VSTGUIEditor::onPlatformScaleFactorChanged (double scaleFactor) { followPlatformScale (scaleFactor); }

void VSTGUIEditor::followPlatformScale (double scaleFactor)
{
	if (hostSetContentScale || !std::isfinite (scaleFactor))
		return;
	// A screen below 96 DPI still shows the view at its own size.
	const double f = std::min (std::max (scaleFactor, minContentScaleFactor), maxContentScaleFactor);
	if (f != contentScaleFactor)
		applyContentScale (f);
}

void VSTGUIEditor::applyContentScale (double factor)
{
	// The size is taken only when leaving factor 1, so rounding and scaling never build up: 400 x
	// 300 becomes 600 x 450 at 1.5, and then 800 x 600 at 2, not 1200 x 900.
	if (contentScaleFactor == 1.)
		unscaledRect = getRect ();
	contentScaleFactor = factor;
	ViewRect scaled = scaledViewRect ();
	setRect (scaled);
	if (frame)
		frame->setZoom (contentScaleFactor);
	if (isAttached () && plugFrame)
		plugFrame->resizeView (this, &scaled);
}

ViewRect VSTGUIEditor::scaledViewRect () const
{
	// Sizes are scaled, not edges, so the top left corner stays: with left 10 and width 333,
	// factor 1.5 gives 499.5, rounded to 500, and right becomes 510.
	auto scaled = [this] (int32 length) { return static_cast<int32> (std::lround (length * contentScaleFactor)); };
	return ViewRect (unscaledRect.left, unscaledRect.top, unscaledRect.left + scaled (unscaledRect.getWidth ()),
	                 unscaledRect.top + scaled (unscaledRect.getHeight ()));
}

} // namespace Vst
} // namespace Steinberg
