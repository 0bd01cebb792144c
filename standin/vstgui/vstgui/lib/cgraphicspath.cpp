/*
 * Records drawing steps in call order, one element per call, without computing any geometry. A
 * line or curve stores no start point, so it continues from wherever the elements before it
 * stopped.
 */
#include "cgraphicspath.h"

namespace VSTGUI {

void CGraphicsPath::beginSubpath (const CPoint& start)
{
	// The braces fill type, rect, point and the two control points; angles, direction and radius
	// keep their defaults.
	Element e {Element::kBeginSubpath, {}, start, {}, {}};
	elements.push_back (e);
}

void CGraphicsPath::addLine (const CPoint& to)
{
	Element e {Element::kLine, {}, to, {}, {}};
	elements.push_back (e);
}

void CGraphicsPath::addBezierCurve (const CPoint& control1, const CPoint& control2, const CPoint& end)
{
	Element e {Element::kBezierCurve, {}, end, control1, control2};
	elements.push_back (e);
}

void CGraphicsPath::addArc (const CRect& rect, double startAngle, double endAngle, bool clockwise)
{
	Element e {Element::kArc, rect, {}, {}, {}};
	// Angles and direction come after the fields in the braces, so they are set by name.
	e.startAngle = startAngle;
	e.endAngle = endAngle;
	e.clockwise = clockwise;
	elements.push_back (e);
}

void CGraphicsPath::addEllipse (const CRect& rect)
{
	Element e {Element::kEllipse, rect, {}, {}, {}};
	elements.push_back (e);
}

void CGraphicsPath::addRect (const CRect& rect)
{
	Element e {Element::kRect, rect, {}, {}, {}};
	elements.push_back (e);
}

void CGraphicsPath::addRoundRect (const CRect& rect, CCoord radius)
{
	Element e {Element::kRoundRect, rect, {}, {}, {}};
	e.radius = radius;
	elements.push_back (e);
}

void CGraphicsPath::closeSubpath ()
{
	Element e {Element::kCloseSubpath, {}, {}, {}, {}};
	elements.push_back (e);
}

} // namespace VSTGUI
