#pragma once

#include "vstguifwd.h"

namespace VSTGUI {

// Mouse buttons and modifier keys of a mouse event.
enum CButton
{
	kLButton = 1 << 1,
	kMButton = 1 << 2,
	kRButton = 1 << 3,
	kShift = 1 << 4,
	kControl = 1 << 5,
	kAlt = 1 << 6,
	kApple = 1 << 7,
	kButton4 = 1 << 8,
	kButton5 = 1 << 9,
	kDoubleClick = 1 << 10,
	kMouseWheelInverted = 1 << 11
};

// The modifier that makes a click reset a control to its default value.
constexpr int32_t kDefaultValueModifier = kControl;
// The modifier that makes slider drags finer.
constexpr int32_t kZoomModifier = kShift;

struct CButtonState
{
	constexpr CButtonState (int32_t state = 0) : state (state) {}

	// The pressed buttons among left, middle, right and the two extra buttons.
	constexpr int32_t getButtonState () const
	{
		return state & (kLButton | kMButton | kRButton | kButton4 | kButton5);
	}
	constexpr int32_t getModifierState () const { return state & (kShift | kControl | kAlt | kApple); }
	// Exactly the left button among the five, whatever the modifiers.
	constexpr bool isLeftButton () const { return getButtonState () == kLButton; }
	constexpr bool isRightButton () const { return getButtonState () == kRButton; }
	constexpr bool isDoubleClick () const { return (state & kDoubleClick) != 0; }

	constexpr int32_t operator() () const { return state; }
	constexpr bool operator== (const CButtonState& o) const { return state == o.state; }
	constexpr bool operator!= (const CButtonState& o) const { return state != o.state; }
	constexpr int32_t operator& (int32_t mask) const { return state & mask; }
	constexpr int32_t operator| (int32_t mask) const { return state | mask; }
	CButtonState& operator|= (int32_t mask)
	{
		state |= mask;
		return *this;
	}
	CButtonState& operator&= (int32_t mask)
	{
		state &= mask;
		return *this;
	}

private:
	int32_t state;
};

} // namespace VSTGUI
