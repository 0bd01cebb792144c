// The base of editors built with the toolkit: a VST 3 plug-in view that opens a frame in the
// host's window, drives it from the host's run loop and passes edits on to the controller.
#pragma once

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/cframe.h"

namespace Steinberg {
namespace Vst {

class RunLoop;

class VSTGUIEditor : public EditorView,
                     public IPlugViewContentScaleSupport,
                     public VSTGUI::VSTGUIEditorInterface
{
public:
	// controller is the EditController the editor belongs to; size the initial view rectangle.
	VSTGUIEditor (void* controller, ViewRect* size = nullptr);
	~VSTGUIEditor () override;

	// Builds the frame in parent; called when the host attaches the view.
	virtual bool PLUGIN_API open (void* parent, const VSTGUI::PlatformType& platformType =
	                                                VSTGUI::PlatformType::kDefaultNative) = 0;
	// Releases the frame; called when the host removes the view.
	virtual void PLUGIN_API close () = 0;

	// How often the frame redraws its dirty views while attached, in milliseconds.
	void setIdleRate (int32 millisec);
	int32 getIdleRate () const { return idleRate; }

	// To the controller's beginEdit/endEdit with the index as parameter id.
	bool beginEdit (int32_t index) override;
	bool endEdit (int32_t index) override;

	// --- IPlugView
	tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override;
	// Needs the host's run loop (from the plug frame) on Linux; refuses without it.
	tresult PLUGIN_API attached (void* parent, FIDString type) override;
	// Closes the editor and unregisters every handler and timer.
	tresult PLUGIN_API removed () override;

	// --- IPlugViewContentScaleSupport
	// Factors from 1 to 4: the view becomes its unscaled size times the factor, rounded to whole
	// pixels (the host is asked to resize it while attached), and the frame draws everything at
	// that scale. Other factors, and those that are not finite, are refused and change nothing.
	// Set before attached, the factor applies when the frame opens. On Windows the view follows
	// the DPI of its window's screen (at attach and when it changes) until the host sets a
	// factor; from then on the host's factor alone counts.
	tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;
	void onPlatformScaleFactorChanged (double scaleFactor) override;
	double getContentScaleFactor () const { return contentScaleFactor; }
	static constexpr double minContentScaleFactor = 1.;
	static constexpr double maxContentScaleFactor = 4.;

	OBJ_METHODS (VSTGUIEditor, EditorView)
	DEFINE_INTERFACES
		DEF_INTERFACE (IPlugViewContentScaleSupport)
	END_DEFINE_INTERFACES (EditorView)
	REFCOUNT_METHODS (EditorView)

protected:
	// The idle timer's tick: redraws what changed.
	virtual void onIdle ();

private:
	class IdleTimer;

	void startIdleTimer ();
	void stopIdleTimer ();
	// The view's size at the current factor, from the size it has at factor 1.
	ViewRect scaledViewRect () const;
	// Takes a factor already checked: the view's size, the host's resize and the frame's zoom.
	void applyContentScale (double factor);
	// The system's scale for the window, while the host has set none.
	void followPlatformScale (double scaleFactor);

	double contentScaleFactor {1.};
	bool hostSetContentScale {false};
	ViewRect unscaledRect;

	int32 idleRate {100};
	IdleTimer* idleTimer {nullptr};
	RunLoop* runLoop {nullptr};
};

} // namespace Vst
} // namespace Steinberg
