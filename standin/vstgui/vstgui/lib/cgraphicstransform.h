/*
 * Maps points and rectangles through a 2x3 matrix held by value. The mutating operations change
 * the transform in place and return it, so calls chain and take effect in the order written; scale
 * and rotate multiply a new matrix onto the left of the current one.
 */
#pragma once

#include "crect.h"
#include <cmath>

namespace VSTGUI {

// An affine transform: x' = m11·x + m12·y + dx, y' = m21·x + m22·y + dy.
struct CGraphicsTransform
{
	double m11 {1.};
	double m12 {0.};
	double m21 {0.};
	double m22 {1.};
	double dx {0.};
	double dy {0.};

	constexpr CGraphicsTransform () = default;
	constexpr CGraphicsTransform (double m11, double m12, double m21, double m22, double dx, double dy)
	: m11 (m11), m12 (m12), m21 (m21), m22 (m22), dx (dx), dy (dy)
	{
	}

	// The operations below are applied after what the transform already does.
	CGraphicsTransform& translate (double x, double y)
	{
		dx += x;
		dy += y;
		return *this;
	}
	CGraphicsTransform& translate (const CPoint& p) { return translate (p.x, p.y); }
	CGraphicsTransform& scale (double x, double y)
	{
		// The offset is scaled too: translate (10, 0) followed by scale (2, 2) leaves dx at 20.
		return *this = CGraphicsTransform (x, 0., 0., y, 0., 0.) * *this;
	}
	CGraphicsTransform& scale (const CPoint& p) { return scale (p.x, p.y); }
	// Degrees, clockwise on screen (y points down).
	CGraphicsTransform& rotate (double angle)
	{
		const double rad = angle * M_PI / 180.;
		const double c = std::cos (rad);
		const double s = std::sin (rad);
		return *this = CGraphicsTransform (c, -s, s, c, 0., 0.) * *this;
	}
	CGraphicsTransform& rotate (double angle, const CPoint& center)
	{
		// Moves the centre to the origin, turns there and moves back, so the centre itself stays
		// in place.
		translate (-center.x, -center.y);
		rotate (angle);
		return translate (center.x, center.y);
	}

	// (a * b) applies b first, then a.
	CGraphicsTransform operator* (const CGraphicsTransform& b) const
	{
		return CGraphicsTransform (m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,
		                           m21 * b.m11 + m22 * b.m21, m21 * b.m12 + m22 * b.m22,
		                           m11 * b.dx + m12 * b.dy + dx, m21 * b.dx + m22 * b.dy + dy);
	}
	constexpr bool operator== (const CGraphicsTransform& o) const
	{
		return m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && dx == o.dx &&
		       dy == o.dy;
	}
	constexpr bool operator!= (const CGraphicsTransform& o) const { return !(*this == o); }

	bool isInvariant () const { return *this == CGraphicsTransform (); }
	// True for the identity as well. The comparison is exact, so rotate (360) can fail it through
	// rounding.
	bool isOnlyTranslation () const { return m11 == 1. && m12 == 0. && m21 == 0. && m22 == 1.; }

	CGraphicsTransform inverse () const
	{
		const double det = m11 * m22 - m12 * m21;
		// A matrix that flattens the plane, such as scale (0, 1), has no inverse; the identity is
		// returned instead.
		if (det == 0.)
			return {};
		const double i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
		// The old offset goes through the inverted matrix: scale 2 with dx 10 gives 0.5 and -5, so
		// 20 maps back to 5.
		return CGraphicsTransform (i11, i12, i21, i22, -(i11 * dx + i12 * dy), -(i21 * dx + i22 * dy));
	}

	CPoint& transform (CPoint& p) const
	{
		// Both results are computed before p is written, since y needs the old x.
		const double x = m11 * p.x + m12 * p.y + dx;
		const double y = m21 * p.x + m22 * p.y + dy;
		p.x = x;
		p.y = y;
		return p;
	}
	// The bounding box of the transformed corners.
	CRect& transform (CRect& r) const
	{
		// All four corners are needed, because a rotation can make any of them the outermost.
		CPoint p[4] = {r.getTopLeft (), r.getTopRight (), r.getBottomLeft (), r.getBottomRight ()};
		for (auto& q : p)
			transform (q);
		r.left = std::min ({p[0].x, p[1].x, p[2].x, p[3].x});
		r.right = std::max ({p[0].x, p[1].x, p[2].x, p[3].x});
		r.top = std::min ({p[0].y, p[1].y, p[2].y, p[3].y});
		r.bottom = std::max ({p[0].y, p[1].y, p[2].y, p[3].y});
		return r;
	}
	CPoint transform (const CPoint& p) const
	{
		CPoint q (p);
		return transform (q);
	}
};

} // namespace VSTGUI
