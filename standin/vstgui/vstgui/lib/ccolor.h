/*
 * A small colour value that can be built at compile time, compared channel by channel and read
 * back as bytes or as fractions from 0 to 1.
 */
#pragma once

#include "vstguifwd.h"

namespace VSTGUI {

// 8-bit red, green, blue and alpha (255 = opaque), not premultiplied.
struct CColor
{
	constexpr CColor () = default;
	constexpr CColor (uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
	: red (red), green (green), blue (blue), alpha (alpha)
	{
	}

	constexpr bool operator== (const CColor& o) const
	{
		return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
	}
	constexpr bool operator!= (const CColor& o) const { return !(*this == o); }

	// The channel becomes a T before the division, so a floating-point T gives a fraction: 127
	// becomes about 0.498 and 255 exactly 1. With an integer T, anything below 255 would end as 0.
	template <typename T = double>
	constexpr T normRed () const { return static_cast<T> (red) / 255; }
	template <typename T = double>
	constexpr T normGreen () const { return static_cast<T> (green) / 255; }
	template <typename T = double>
	constexpr T normBlue () const { return static_cast<T> (blue) / 255; }
	template <typename T = double>
	constexpr T normAlpha () const { return static_cast<T> (alpha) / 255; }

	// These defaults make a plain CColor opaque white, whereas MakeCColor () without arguments
	// gives opaque black.
	uint8_t red {255};
	uint8_t green {255};
	uint8_t blue {255};
	uint8_t alpha {255};
};

constexpr CColor MakeCColor (uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0, uint8_t alpha = 255)
{
	return CColor (red, green, blue, alpha);
}

// White with zero alpha: it compares unequal to a transparent black.
constexpr CColor kTransparentCColor (255, 255, 255, 0);
constexpr CColor kBlackCColor (0, 0, 0, 255);
constexpr CColor kWhiteCColor (255, 255, 255, 255);
constexpr CColor kGreyCColor (127, 127, 127, 255);
constexpr CColor kRedCColor (255, 0, 0, 255);
constexpr CColor kGreenCColor (0, 255, 0, 255);
constexpr CColor kBlueCColor (0, 0, 255, 255);
constexpr CColor kYellowCColor (255, 255, 0, 255);
constexpr CColor kCyanCColor (0, 255, 255, 255);
constexpr CColor kMagentaCColor (255, 0, 255, 255);

} // namespace VSTGUI
