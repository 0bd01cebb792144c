/*
 * Rectangle arithmetic on four stored edges, from which width, height, centre and size are worked
 * out on request. Edits change the rectangle in place and return it for chaining; moves end in
 * offset, and extend is an inset with the signs turned. Edges may be in the wrong order until
 * normalize swaps them, and such a rectangle counts as empty.
 */
#pragma once

#include "cpoint.h"
#include <algorithm>

namespace VSTGUI {

// An axis-aligned rectangle; right and bottom are exclusive.
struct CRect
{
	constexpr CRect () = default;
	constexpr CRect (CCoord left, CCoord top, CCoord right, CCoord bottom)
	: left (left), top (top), right (right), bottom (bottom)
	{
	}
	// The second point is a size, not the far corner: origin (10, 20) with size (30, 40) gives
	// right 40 and bottom 60.
	constexpr CRect (const CPoint& origin, const CPoint& size)
	: left (origin.x), top (origin.y), right (origin.x + size.x), bottom (origin.y + size.y)
	{
	}

	CRect& operator() (CCoord l, CCoord t, CCoord r, CCoord b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
		return *this;
	}
	constexpr bool operator== (const CRect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
	constexpr bool operator!= (const CRect& o) const { return !(*this == o); }

	constexpr CCoord getWidth () const { return right - left; }
	constexpr CCoord getHeight () const { return bottom - top; }
	CRect& setWidth (CCoord width)
	{
		right = left + width;
		return *this;
	}
	CRect& setHeight (CCoord height)
	{
		bottom = top + height;
		return *this;
	}

	constexpr CPoint getTopLeft () const { return {left, top}; }
	constexpr CPoint getTopRight () const { return {right, top}; }
	constexpr CPoint getBottomLeft () const { return {left, bottom}; }
	constexpr CPoint getBottomRight () const { return {right, bottom}; }
	constexpr CPoint getCenter () const { return {left + getWidth () / 2., top + getHeight () / 2.}; }
	constexpr CPoint getSize () const { return {getWidth (), getHeight ()}; }
	// Moves only this corner, so the size changes; moveTo shifts all four edges and keeps the
	// size.
	CRect& setTopLeft (const CPoint& p)
	{
		left = p.x;
		top = p.y;
		return *this;
	}
	CRect& setBottomRight (const CPoint& p)
	{
		right = p.x;
		bottom = p.y;
		return *this;
	}
	CRect& setSize (const CPoint& size)
	{
		setWidth (size.x);
		return setHeight (size.y);
	}

	CRect& offset (CCoord x, CCoord y)
	{
		left += x;
		right += x;
		top += y;
		bottom += y;
		return *this;
	}
	CRect& offset (const CPoint& p) { return offset (p.x, p.y); }
	CRect& offsetInverse (const CPoint& p) { return offset (-p.x, -p.y); }
	CRect& moveTo (CCoord x, CCoord y) { return offset (x - left, y - top); }
	CRect& moveTo (const CPoint& p) { return moveTo (p.x, p.y); }
	// Applies to both sides, so a width of 10 inset by 3 becomes 4. Too large a delta crosses the
	// edges and leaves an empty rectangle.
	CRect& inset (CCoord deltaX, CCoord deltaY)
	{
		left += deltaX;
		right -= deltaX;
		top += deltaY;
		bottom -= deltaY;
		return *this;
	}
	CRect& inset (const CPoint& p) { return inset (p.x, p.y); }
	CRect& extend (CCoord deltaX, CCoord deltaY) { return inset (-deltaX, -deltaY); }
	CRect& originize () { return offset (-left, -top); }

	// With exclusive far edges, neighbours that share an edge never both hold a point: 0 to 10
	// holds 0 but not 10.
	constexpr bool pointInside (const CPoint& where) const
	{
		return where.x >= left && where.x < right && where.y >= top && where.y < bottom;
	}
	constexpr bool isEmpty () const { return right <= left || bottom <= top; }
	// Strict comparisons: rectangles that only touch do not overlap.
	constexpr bool rectOverlap (const CRect& r) const
	{
		return right > r.left && left < r.right && bottom > r.top && top < r.bottom;
	}

	// Clips this rectangle to r (an empty result if they do not overlap).
	CRect& bound (const CRect& r)
	{
		left = std::max (left, r.left);
		top = std::max (top, r.top);
		right = std::min (right, r.right);
		bottom = std::min (bottom, r.bottom);
		// Without overlap the edges have crossed: 0 to 10 clipped to 20 to 30 gives left 20 and
		// right 10, so right is pulled to 20 and the width is 0.
		if (right < left)
			right = left;
		if (bottom < top)
			bottom = top;
		return *this;
	}
	// Grows this rectangle to hold r as well; an empty rectangle takes r as it is.
	CRect& unite (const CRect& r)
	{
		// Tested before the edges are merged, as a default rectangle would otherwise stretch the
		// result to (0, 0).
		if (isEmpty ())
			return *this = r;
		if (r.isEmpty ())
			return *this;
		left = std::min (left, r.left);
		top = std::min (top, r.top);
		right = std::max (right, r.right);
		bottom = std::max (bottom, r.bottom);
		return *this;
	}
	CRect& normalize ()
	{
		if (left > right)
			std::swap (left, right);
		if (top > bottom)
			std::swap (top, bottom);
		return *this;
	}
	// Rounds outwards to whole pixels.
	CRect& makeIntegral ()
	{
		left = std::floor (left);
		top = std::floor (top);
		right = std::ceil (right);
		bottom = std::ceil (bottom);
		return *this;
	}

	CCoord left {0.};
	CCoord top {0.};
	CCoord right {0.};
	CCoord bottom {0.};
};

// Defined here because it needs the complete CRect, which itself includes cpoint.h.
inline bool CPoint::isInside (const CRect& r) const { return r.pointInside (*this); }

} // namespace VSTGUI
