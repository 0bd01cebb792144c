/*
 * A pair of coordinates used as a position, a distance or a size. Shifts in place go through
 * offset (dx, dy) and return the point itself so that calls can be chained, while + and - build
 * new points.
 */
#pragma once

#include "vstguifwd.h"
#include <cmath>

namespace VSTGUI {

struct CPoint
{
	constexpr CPoint () = default;
	constexpr CPoint (CCoord x, CCoord y) : x (x), y (y) {}

	CPoint& operator() (CCoord x_, CCoord y_)
	{
		x = x_;
		y = y_;
		return *this;
	}
	constexpr bool operator== (const CPoint& other) const { return x == other.x && y == other.y; }
	constexpr bool operator!= (const CPoint& other) const { return !(*this == other); }
	CPoint& operator+= (const CPoint& other) { return offset (other.x, other.y); }
	CPoint& operator-= (const CPoint& other) { return offset (-other.x, -other.y); }
	constexpr CPoint operator+ (const CPoint& other) const { return {x + other.x, y + other.y}; }
	constexpr CPoint operator- (const CPoint& other) const { return {x - other.x, y - other.y}; }
	constexpr CPoint operator- () const { return {-x, -y}; }

	// The distances arrive as copies, so a point can be shifted by itself: p -= p ends at (0, 0).
	CPoint& offset (CCoord dx, CCoord dy)
	{
		x += dx;
		y += dy;
		return *this;
	}
	CPoint& offset (const CPoint& other) { return offset (other.x, other.y); }
	CPoint& offsetInverse (const CPoint& other) { return offset (-other.x, -other.y); }
	// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
	CPoint& makeIntegral ()
	{
		x = std::round (x);
		y = std::round (y);
		return *this;
	}
	bool isInside (const CRect& r) const; // defined in crect.h

	CCoord x {0.};
	CCoord y {0.};
};

} // namespace VSTGUI
