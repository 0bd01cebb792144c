/*
 * Feeds made-up button states and pointer positions to controls and compares what they report with
 * exact text logs, so the order of begin, change and end is checked along with the values. Value
 * and default tests use a bare control. The routing tests put a slider into a frame whose editor
 * belongs to an edit controller, so one gesture leaves traces in two logs, the control listener's
 * and the host handler's. The toggle and splash tests give the frame no editor, which leaves only
 * the listener. Objects are reference-counted: a frame releases the views added to it, and some
 * tests count the references.
 */
#include "fakehost.h"
#include "public.sdk/source/vst/vstguieditor.h"
#include "vstgui/vstgui.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Turns each callback into one line of text. std::to_string writes floats with six decimals, so a
// change to 0.25 on tag 7 reads "changed 7 0.250000".
class Listener : public IControlListener
{
public:
	void valueChanged (CControl* control) override
	{
		log.push_back ("changed " + std::to_string (control->getTag ()) + " " + std::to_string (control->getValue ()));
	}
	void controlBeginEdit (CControl* control) override { log.push_back ("listener begin " + std::to_string (control->getTag ())); }
	void controlEndEdit (CControl* control) override { log.push_back ("listener end " + std::to_string (control->getTag ())); }
	std::vector<std::string> log;
};

// The smallest concrete control.
class PlainControl : public CControl
{
public:
	using CControl::CControl;
	// The value member is made public below so that a test can put it out of range without going
	// through setValue, which clamps.
	CLASS_METHODS (PlainControl, CControl)
	using CControl::value;
};

using Log = std::vector<std::string>;

// One press on a control whose default is 0.25, with what it should answer and report.
struct DefaultValueCase
{
	// Becomes part of the test's name, so it has to be unique and made of characters gtest accepts
	// there.
	const char* name;
	int32_t buttons;
	float valueBefore;
	bool resets;      // checkDefaultValue answers true
	// Stays empty for a reset of a control already at its default: the click is taken, but there
	// is no change to report.
	Log reported;
};

class CheckDefaultValue : public ::testing::TestWithParam<DefaultValueCase>
{
};

// The answer and the change are separate: checkDefaultValue says whether the click was a reset
// gesture, even if the value was already the default.
TEST_P (CheckDefaultValue, ResetsOnlyOnLeftClickWithControlAlone)
{
	const auto& c = GetParam ();
	Listener listener;
	auto control = new PlainControl (CRect (0, 0, 10, 10), &listener, 7);
	control->setDefaultValue (0.25f);
	control->setValue (c.valueBefore);
	// Clears the mark left by setting the start value, so that isDirty below tells only what
	// checkDefaultValue did.
	control->setDirty (false);
	EXPECT_EQ (control->checkDefaultValue (c.buttons), c.resets);
	EXPECT_EQ (listener.log, c.reported);
	// True for LeftControl alone, which goes from 0.75 to 0.25. LeftControlAtDefault resets too
	// but has nothing to change. Both numbers are exact as floats, so comparing with == is sound.
	const bool changed = c.resets && c.valueBefore != 0.25f;
	EXPECT_EQ (control->getValue (), changed ? 0.25f : c.valueBefore);
	EXPECT_EQ (control->isDirty (), changed);
	control->forget ();
}

// Only the first two cases match the gesture. Each of the others differs from it by a missing
// Control, one more modifier, or a different or additional mouse button.
INSTANTIATE_TEST_SUITE_P (
    Buttons, CheckDefaultValue,
    ::testing::Values (
        DefaultValueCase {"LeftControl", kLButton | kControl, 0.75f, true,
                          {"listener begin 7", "changed 7 0.250000", "listener end 7"}},
        DefaultValueCase {"LeftControlAtDefault", kLButton | kControl, 0.25f, true, {}},
        DefaultValueCase {"LeftAlone", kLButton, 0.75f, false, {}},
        DefaultValueCase {"LeftControlShift", kLButton | kControl | kShift, 0.75f, false, {}},
        DefaultValueCase {"LeftControlAlt", kLButton | kControl | kAlt, 0.75f, false, {}},
        DefaultValueCase {"RightControl", kRButton | kControl, 0.75f, false, {}},
        DefaultValueCase {"LeftAndRightControl", kLButton | kRButton | kControl, 0.75f, false, {}},
        DefaultValueCase {"LeftButton4Control", kLButton | kButton4 | kControl, 0.75f, false, {}}),
    [] (const auto& info) { return std::string (info.param.name); });

// Modifiers and the double-click flag are ignored, but a second mouse button is not: left plus
// middle is no longer a left click. Code that wants to accept such presses has to test the bit
// itself.
TEST (ButtonState, LeftButtonMeansExactlyTheLeftOneWhateverTheModifiers)
{
	EXPECT_TRUE (CButtonState (kLButton).isLeftButton ());
	EXPECT_TRUE (CButtonState (kLButton | kShift | kControl | kAlt | kDoubleClick).isLeftButton ());
	EXPECT_FALSE (CButtonState (kLButton | kMButton).isLeftButton ());
	EXPECT_FALSE (CButtonState (kLButton | kButton5).isLeftButton ());
	EXPECT_FALSE (CButtonState (0).isLeftButton ());
	EXPECT_EQ (CButtonState (kLButton | kRButton | kShift).getButtonState (), kLButton | kRButton);
	EXPECT_EQ (CButtonState (kLButton | kShift | kAlt).getModifierState (), kShift | kAlt);
}

TEST (ControlValue, ClampsAndNormalizesOverItsRange)
{
	auto control = new PlainControl (CRect (0, 0, 10, 10));
	// With a range of -1 to 3 the normalized 0.25 is -1 + 0.25 * 4 = 0. The lower end is not 0, so
	// mixing up plain and normalized values would show.
	control->setMin (-1.f);
	control->setMax (3.f);
	control->setValue (5.f);
	EXPECT_EQ (control->getValue (), 3.f);
	control->setValueNormalized (0.25f);
	EXPECT_EQ (control->getValue (), 0.f);
	EXPECT_EQ (control->getValueNormalized (), 0.25f);
	// Normalized input is clamped too: -2 gives the minimum -1, not -1 - 2 * 4 = -9.
	control->setValueNormalized (-2.f);
	EXPECT_EQ (control->getValue (), -1.f);

	// Edits that overshoot are clamped by bounceValue.
	control->value = 7.f;
	// The direct write went past the clamp in setValue, so 7 stands until this call brings it down
	// to the maximum 3.
	control->bounceValue ();
	EXPECT_EQ (control->getValue (), 3.f);
	control->value = -7.f;
	control->bounceValue ();
	EXPECT_EQ (control->getValue (), -1.f);
	control->forget ();
}

TEST (ControlValue, CleanAfterSetDirtyFalseUntilTheValueChanges)
{
	auto control = new PlainControl (CRect (0, 0, 10, 10));
	control->setValue (0.5f);
	EXPECT_TRUE (control->isDirty ());
	control->setDirty (false);
	// Clearing the mark leaves the old value equal to the current one; a later change makes the
	// two differ again.
	EXPECT_EQ (control->getOldValue (), 0.5f);
	EXPECT_FALSE (control->isDirty ());
	control->setValue (0.6f);
	EXPECT_TRUE (control->isDirty ());
	// invalid also leaves the control clean, without a call to setDirty.
	control->invalid ();
	EXPECT_FALSE (control->isDirty ());
	// Can be forced as well: the control counts as dirty although its value has not moved since
	// invalid.
	control->setDirty (true);
	EXPECT_TRUE (control->isDirty ());
	control->forget ();
}

// --- edits from a control through the frame and the editor to the controller and the host

class RecordingHandler : public Steinberg::FObject, public Steinberg::Vst::IComponentHandler
{
public:
	// The three edit calls log the parameter id, which for these tests is the control's tag.
	Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override
	{
		log.push_back ("host begin " + std::to_string (id));
		return Steinberg::kResultTrue;
	}
	// Value changes go to the control's listener, here the test's own and not the editor. That is
	// why the expected host logs hold a begin and an end with no perform between them.
	Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue) override
	{
		log.push_back ("host perform " + std::to_string (id));
		return Steinberg::kResultTrue;
	}
	Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override
	{
		log.push_back ("host end " + std::to_string (id));
		return Steinberg::kResultTrue;
	}
	Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultTrue; }
	// FObject supplies the reference count, and the interface entry lets a query for
	// IComponentHandler find this object.
	OBJ_METHODS (RecordingHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (IComponentHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
	std::vector<std::string> log;
};

// An editor that opens no window. The tests need it only as the link from the frame to the
// controller for begin and end of an edit.
class HeadlessEditor : public Steinberg::Vst::VSTGUIEditor
{
public:
	using VSTGUIEditor::VSTGUIEditor;
	bool PLUGIN_API open (void*, const PlatformType&) override { return false; }
	void PLUGIN_API close () override {}
	void setFrame (CFrame* f) { frame = f; }
};

class EditRouting : public ::testing::Test
{
protected:
	EditRouting ()
	{
		// The handler has to be in place before the first edit, and the slider has to be in the
		// frame, since that is its way to the editor. Setting the start value from code logs
		// nothing, so each test begins with empty logs.
		controller->setComponentHandler (handler);
		editorFrame->addView (slider);
		slider->setValueNormalized (0.5f);
	}
	~EditRouting () override
	{
		// Users go before what they use: the frame holds the editor, the editor the controller.
		// The controller lets go of the handler before both are released.
		editorFrame->forget ();
		editor->release ();
		controller->setComponentHandler (nullptr);
		controller->release ();
		handler->release ();
	}
	CMouseEventResult press (double x, double y, CButtonState buttons)
	{
		CPoint p (x, y);
		return editorFrame->platformOnMouseDown (p, buttons);
	}
	// The position may lie outside the slider and even outside the frame: after a press the moves
	// still go to the control that took it.
	CMouseEventResult drag (double x, double y, CButtonState buttons)
	{
		CPoint p (x, y);
		return editorFrame->platformOnMouseMoved (p, buttons);
	}
	void release (double x, double y)
	{
		CPoint p (x, y);
		editorFrame->platformOnMouseUp (p, kLButton);
	}

	RecordingHandler* handler = new RecordingHandler;
	Steinberg::Vst::EditController* controller = new Steinberg::Vst::EditController;
	// Members are initialised in the order they are declared, and each one here uses earlier ones:
	// the editor takes the controller, the frame the editor, the slider the listener.
	HeadlessEditor* editor = new HeadlessEditor (controller);
	CFrame* editorFrame = new CFrame (CRect (0, 0, 200, 300), editor);
	Listener listener;
	// Vertical, minimum at the bottom, free click: the layout of a gain slider.
	CSlider* slider = [this] {
		// The slider has tag 28, and its handle travels from 20 to 220. The horizontal style given
		// here is replaced by the setStyle call below.
		auto s = new CSlider (CRect (20, 20, 90, 220), &listener, 28, 20, 220, nullptr, nullptr, CPoint (0, 0),
		                      CSlider::kLeft | CSlider::kHorizontal);
		s->setSliderMode (CSlider::kFreeClickMode);
		s->setStyle (CSlider::kVertical | CSlider::kBottom);
		s->setDefaultValue (0.5f);
		return s;
	} ();
};

TEST_F (EditRouting, BeginAndEndEditReachTheHostWithTheTag)
{
	// One call informs both sides: the listener directly, and the host by way of frame, editor and
	// controller.
	slider->beginEdit ();
	slider->endEdit ();
	EXPECT_EQ (handler->log, (Log {"host begin 28", "host end 28"}));
	EXPECT_EQ (listener.log, (Log {"listener begin 28", "listener end 28"}));
	EXPECT_FALSE (slider->isEditing ());
}

TEST_F (EditRouting, NestedEditsReachTheHostOnlyAtTheOutermostLevel)
{
	slider->beginEdit ();
	slider->beginEdit ();
	slider->endEdit ();
	// The inner end only lowers the nesting level; the host hears nothing until the outer one
	// closes.
	EXPECT_EQ (handler->log, (Log {"host begin 28"}));
	EXPECT_TRUE (slider->isEditing ());
	slider->endEdit ();
	EXPECT_EQ (handler->log, (Log {"host begin 28", "host end 28"}));
	EXPECT_EQ (listener.log, (Log {"listener begin 28", "listener end 28"}));
	EXPECT_FALSE (slider->isEditing ());
	slider->endEdit ();
	EXPECT_EQ (handler->log.size (), 2u) << "an end without a begin goes nowhere";
}

TEST_F (EditRouting, ResetInsideAnOpenEditIsPartOfIt)
{
	// What a knob does: it opens an edit for the press, and the reset opens its own inside it.
	slider->setValueNormalized (0.9f);
	// Without nesting, the reset would close this edit early and the host would see two edits for
	// one press.
	slider->beginEdit ();
	EXPECT_TRUE (slider->checkDefaultValue (CButtonState (kLButton | kControl)));
	slider->endEdit ();
	EXPECT_EQ (handler->log, (Log {"host begin 28", "host end 28"}));
	EXPECT_EQ (listener.log, (Log {"listener begin 28", "changed 28 0.500000", "listener end 28"}));
}

TEST_F (EditRouting, ResetGestureIsOneCompleteEdit)
{
	slider->setValueNormalized (0.9f);
	// The reset is finished within the press, and the result tells the frame to expect no move or
	// release. The test therefore sends none, and the edit is closed all the same.
	EXPECT_EQ (press (50, 100, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
	EXPECT_EQ (handler->log, (Log {"host begin 28", "host end 28"}));
	EXPECT_EQ (slider->getValue (), 0.5f);
}

TEST_F (EditRouting, FreeClickSliderJumpsToThePointerAndDrags)
{
	// The value runs from 0 at y = 219.5 to 1 at y = 19.5 (the handle's midpoint less one).
	EXPECT_EQ (press (50, 169.5, kLButton), kMouseEventHandled);
	// (219.5 - 169.5) / 200 = 0.25. The drag to 69.5 gives 150 / 200 = 0.75, and the one to 400,
	// far below the track, is clamped to 0.
	EXPECT_FLOAT_EQ (slider->getValue (), 0.25f);
	drag (50, 69.5, kLButton);
	EXPECT_FLOAT_EQ (slider->getValue (), 0.75f);
	drag (50, 400, kLButton);
	EXPECT_EQ (slider->getValue (), 0.f);
	release (50, 400);
	EXPECT_EQ (handler->log, (Log {"host begin 28", "host end 28"}));
	EXPECT_EQ (listener.log.size (), 5u); // begin, three changes, end
}

TEST_F (EditRouting, ShiftMakesTheSliderTenTimesFiner)
{
	press (50, 119.5, kLButton);
	EXPECT_FLOAT_EQ (slider->getValue (), 0.5f);
	// A Shift move without travel comes first, so the fine drag starts at value 0.5 and y = 119.5.
	// The next move goes up 100 of 200 pixels, which would be 0.5 at full speed and is 0.05 with
	// Shift.
	drag (50, 119.5, kLButton | kShift);
	drag (50, 19.5, kLButton | kShift);
	EXPECT_FLOAT_EQ (slider->getValue (), 0.55f);
	// Without Shift the pointer's place counts again.
	drag (50, 19.5, kLButton);
	EXPECT_FLOAT_EQ (slider->getValue (), 1.f);
	release (50, 19.5);
}

TEST_F (EditRouting, CancelledSliderDragRestoresTheValue)
{
	press (50, 69.5, kLButton);
	EXPECT_FLOAT_EQ (slider->getValue (), 0.75f);
	// The value returns to the 0.5 it had before the press, and the edit is still closed, so the
	// host's begin gets its end.
	slider->onMouseCancel ();
	EXPECT_EQ (slider->getValue (), 0.5f);
	EXPECT_FALSE (slider->isEditing ());
	EXPECT_EQ (handler->log, (Log {"host begin 28", "host end 28"}));
}

TEST_F (EditRouting, RightPressOnTheSliderIsNotHandled)
{
	EXPECT_EQ (press (50, 100, kRButton), kMouseEventNotHandled);
	// A refused press must not open an edit, as no release would come to close it.
	EXPECT_TRUE (handler->log.empty ());
}

// --- check box and text button

class Toggles : public ::testing::Test
{
protected:
	Toggles ()
	{
		// The frame takes over both controls, so forgetting the frame releases them too.
		frame->addView (checkBox);
		frame->addView (button);
	}
	~Toggles () override { frame->forget (); }
	// A whole click: press at the first point, move to the second and release there. The move lets
	// the control see the pointer leave before the button goes up, and the release point decides
	// whether the click counts.
	void click (double x, double y, double releaseX, double releaseY, CButtonState buttons = kLButton)
	{
		CPoint p (x, y);
		frame->platformOnMouseDown (p, buttons);
		CPoint q (releaseX, releaseY);
		frame->platformOnMouseMoved (q, buttons);
		frame->platformOnMouseUp (q, buttons);
	}
	Listener listener;
	CFrame* frame = new CFrame (CRect (0, 0, 300, 100), nullptr);
	CCheckBox* checkBox = new CCheckBox (CRect (10, 10, 90, 30), &listener, 3, "Stick", nullptr, 0);
	// In the on/off style the button keeps its new value after the release, so a second click is
	// needed to bring it back to 0.
	CTextButton* button = new CTextButton (CRect (110, 10, 270, 30), &listener, 24, "FDN", CTextButton::kOnOffStyle);
};

TEST_F (Toggles, ClickTogglesAndReportsOnce)
{
	click (20, 20, 25, 20);
	EXPECT_EQ (checkBox->getValue (), 1.f);
	click (120, 20, 130, 20);
	EXPECT_EQ (button->getValue (), 1.f);
	click (120, 20, 130, 20);
	EXPECT_EQ (button->getValue (), 0.f);
	// Each click reports one change between its begin and end, although press, move and release
	// all reach the control.
	EXPECT_EQ (listener.log, (Log {"listener begin 3", "changed 3 1.000000", "listener end 3",
	                               "listener begin 24", "changed 24 1.000000", "listener end 24",
	                               "listener begin 24", "changed 24 0.000000", "listener end 24"}));
}

TEST_F (Toggles, ReleaseOutsideLeavesTheValue)
{
	click (20, 20, 200, 90);
	click (120, 20, 290, 90);
	EXPECT_EQ (checkBox->getValue (), 0.f);
	EXPECT_EQ (button->getValue (), 0.f);
	// The edit is opened and closed as usual, but with no change between: the value is back where
	// it was, and the listener never hears of the passing state.
	EXPECT_EQ (listener.log, (Log {"listener begin 3", "listener end 3", "listener begin 24", "listener end 24"}));
}

TEST_F (Toggles, CancelRestoresAndEndsTheEdit)
{
	CPoint p (120, 20);
	frame->platformOnMouseDown (p, kLButton);
	// The button already holds its new value while pressed, but has not reported it. Cancelling
	// can therefore put back 0 without a change in the log.
	EXPECT_EQ (button->getValue (), 1.f);
	EXPECT_EQ (button->onMouseCancel (), kMouseEventHandled);
	EXPECT_EQ (button->getValue (), 0.f);
	EXPECT_FALSE (button->isEditing ());
	EXPECT_EQ (listener.log, (Log {"listener begin 24", "listener end 24"}));
}

TEST_F (Toggles, OnlyTheLeftButtonToggles)
{
	click (20, 20, 20, 20, kRButton);
	// Left and middle together do not count as a left click, in line with isLeftButton. Neither
	// click even opens an edit.
	click (120, 20, 120, 20, kLButton | kMButton);
	EXPECT_EQ (checkBox->getValue (), 0.f);
	EXPECT_EQ (button->getValue (), 0.f);
	EXPECT_TRUE (listener.log.empty ());
}

TEST (ControlFonts, ControlTakesItsOwnReferenceToTheFont)
{
	auto font = new CFontDesc ("Arial", 12);
	auto label = new CTextLabel (CRect (0, 0, 10, 10), "x");
	label->setFont (font);
	auto box = new CCheckBox (CRect (0, 0, 10, 10), nullptr, 1, "x");
	box->setFont (font);
	auto button = new CTextButton (CRect (0, 0, 10, 10), nullptr, 1, "x");
	button->setFont (font);
	// The test's own reference plus one for each of the three controls.
	EXPECT_EQ (font->getNbReference (), 4);
	font->forget ();
	label->forget ();
	box->forget ();
	// The test, the label and the box have each given up theirs, so only the button keeps the font
	// alive.
	EXPECT_EQ (button->getFont ()->getNbReference (), 1);
	button->forget ();
}

TEST (ControlFonts, GradientIsSharedByReference)
{
	auto gradient = CGradient::create (0., 1., kWhiteCColor, kBlackCColor);
	auto button = new CTextButton (CRect (0, 0, 10, 10));
	button->setGradient (gradient);
	EXPECT_EQ (gradient->getNbReference (), 2);
	gradient->forget ();
	// The button's reference keeps the gradient usable after the test has dropped its own; the two
	// stops are the start and end colours.
	EXPECT_EQ (button->getGradient ()->getColorStops ().size (), 2u);
	button->forget ();
}

// --- splash screen

class SplashView : public CControl
{
public:
	using CControl::CControl;
	// A press with exactly the left button reports a change to the listener, which the fixture
	// sets to the splash screen. That report is what closes the view; other presses are left
	// unhandled and report nothing.
	CMouseEventResult onMouseDown (CPoint&, const CButtonState& buttons) override
	{
		if (!buttons.isLeftButton ())
			return kMouseEventNotHandled;
		valueChanged ();
		return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
	}
	CLASS_METHODS (SplashView, CControl)
};

class Splash : public ::testing::Test
{
protected:
	Splash ()
	{
		splashView->remember (); // the test looks at it after the splash screen is gone
		// Closes the circle: the splash screen shows this view, and the view reports clicks back
		// to it.
		splashView->setListener (splash);
		frame->addView (splash);
	}
	~Splash () override
	{
		// The frame takes the splash screen with it. One reference must then be left, the test's
		// own: more would be a leak, fewer a release too many.
		frame->forget ();
		EXPECT_EQ (splashView->getNbReference (), 1);
		splashView->forget ();
	}
	CMouseEventResult click (double x, double y, CButtonState buttons = kLButton)
	{
		CPoint p (x, y);
		return frame->platformOnMouseDown (p, buttons);
	}
	Listener listener;
	CFrame* frame = new CFrame (CRect (0, 0, 300, 200), nullptr);
	SplashView* splashView = new SplashView (CRect (20, 20, 280, 180));
	// The splash screen takes over the reference the view was created with. It covers only the
	// lower right corner of the frame, while the view it opens covers nearly all of it.
	CSplashScreen* splash = new CSplashScreen (CRect (200, 150, 290, 190), &listener, -666, splashView);
};

TEST_F (Splash, LeftClickShowsTheSplashViewAsModalAndAnyLeftClickOnItCloses)
{
	// (250, 170) lies on the splash screen; (100, 100), used below, lies only on the splash view.
	EXPECT_EQ (click (250, 170), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
	EXPECT_EQ (frame->getModalView (), splashView);
	EXPECT_EQ (splash->getValue (), splash->getMax ());
	EXPECT_EQ (splashView->getNbReference (), 3); // the test's, the splash screen's, the frame's
	EXPECT_EQ (listener.log, (Log {"changed -666 1.000000"}));

	// Right or middle clicks, or left with another button, leave it open.
	EXPECT_EQ (click (100, 100, kRButton), kMouseEventNotHandled);
	EXPECT_EQ (click (100, 100, kMButton), kMouseEventNotHandled);
	EXPECT_EQ (click (100, 100, kLButton | kRButton), kMouseEventNotHandled);
	EXPECT_EQ (frame->getModalView (), splashView);

	// Closing detaches the view from the frame and puts the splash screen back to its minimum,
	// which is reported as a second change.
	EXPECT_EQ (click (100, 100), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
	EXPECT_EQ (frame->getModalView (), nullptr);
	EXPECT_FALSE (splashView->isAttached ());
	EXPECT_EQ (splash->getValue (), splash->getMin ());
	EXPECT_EQ (listener.log, (Log {"changed -666 1.000000", "changed -666 0.000000"}));

	// And it opens again.
	click (250, 170);
	EXPECT_EQ (frame->getModalView (), splashView);
}

TEST_F (Splash, TakesOnlyPressesThatIncludeTheLeftButton)
{
	// The hit test asks only that the left button be among those pressed, so left plus right
	// passes. The splash view is stricter and wants the left button alone.
	EXPECT_FALSE (splash->hitTest (CPoint (250, 170), kRButton));
	EXPECT_TRUE (splash->hitTest (CPoint (250, 170), kLButton | kRButton));
	EXPECT_EQ (click (250, 170, kRButton), kMouseEventNotHandled);
	EXPECT_EQ (frame->getModalView (), nullptr);
	EXPECT_TRUE (listener.log.empty ());
}

TEST_F (Splash, SplashShownWhenTheFrameGoesIsReleasedOnce)
{
	// Leaves the view open, with three references, when the fixture is torn down. Frame and splash
	// screen then have to drop one each.
	click (250, 170);
	// The fixture checks that only the test's own reference is left.
}

} // namespace
