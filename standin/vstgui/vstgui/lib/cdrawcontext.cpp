/*
 * Keeps the state that platform subclasses draw with, and aligns points given in the current
 * transform to the pixel grid. Font, colours, line and clip sit in one State that is saved and
 * restored as a whole; transforms have their own stack, which saving does not touch. Text is only
 * positioned here, and the platform font draws it.
 */
#include "cdrawcontext.h"
#include "cgraphicspath.h"
#include "platform/iplatformfont.h"
#include <cmath>

namespace VSTGUI {

CDrawContext::CDrawContext (const CRect& surfaceRect) : surfaceRect (surfaceRect)
{
	transformStack.push (CGraphicsTransform ());
	currentState.font = kSystemFont;
	currentState.clipRect = surfaceRect;
}

CDrawContext::~CDrawContext () noexcept = default;

// Remembers whether it pushed, so that the destructor pops only its own entry. These objects must
// end in reverse order of creation, as scopes do.
CDrawContext::Transform::Transform (CDrawContext& context, const CGraphicsTransform& transformation)
: context (context), transformed (!transformation.isInvariant ())
{
	if (transformed)
		context.pushTransform (transformation);
}

CDrawContext::Transform::~Transform () noexcept
{
	if (transformed)
		context.popTransform ();
}

void CDrawContext::pushTransform (const CGraphicsTransform& transformation)
{
	// Each entry already includes those below it, so the top alone maps to surface coordinates.
	transformStack.push (transformStack.top () * transformation);
}

void CDrawContext::popTransform ()
{
	// The identity at the bottom always stays.
	if (transformStack.size () > 1)
		transformStack.pop ();
}

void CDrawContext::setFont (const CFontRef newFont, const CCoord& size, const int32_t& style)
{
	if (!newFont)
		return;
	// The caller's font may be shared, so a change goes into a copy: a font of size 12 asked for
	// at 14 is copied, while at 12 it is used as it is.
	if ((size > 0 && newFont->getSize () != size) || (style != -1 && newFont->getStyle () != style))
	{
		auto font = makeOwned<CFontDesc> (*newFont);
		if (size > 0)
			font->setSize (size);
		if (style != -1)
			font->setStyle (style);
		currentState.font = font;
	}
	else
		currentState.font = newFont;
}

// Replaces the clip rather than intersecting it. Being stored in surface coordinates, it stays in
// place when transforms are pushed or popped later.
void CDrawContext::setClipRect (const CRect& clip)
{
	CRect r (clip);
	getCurrentTransform ().transform (r);
	// A mirroring transform can swap the edges.
	r.normalize ();
	currentState.clipRect = r;
}

CRect& CDrawContext::getClipRect (CRect& clip) const
{
	clip = currentState.clipRect;
	// The same clip reads differently under another transform: 0 to 100 set without one reads as 0
	// to 50 at scale 2.
	getCurrentTransform ().inverse ().transform (clip);
	clip.normalize ();
	return clip;
}

void CDrawContext::resetClipRect () { currentState.clipRect = surfaceRect; }

void CDrawContext::saveGlobalState () { globalStatesStack.push (currentState); }

void CDrawContext::restoreGlobalState ()
{
	if (globalStatesStack.empty ())
		return;
	currentState = globalStatesStack.top ();
	globalStatesStack.pop ();
}

namespace {
// The fraction is cut off, so 1.5 counts as odd and 2.9 as even.
bool isOddWidth (CCoord width) { return static_cast<int32_t> (width) % 2 != 0; }

// How many surface pixels one unit of the transform covers.
double pixelScale (const CGraphicsTransform& t)
{
	// The root of the area factor: scaling both axes by 2 gives 4, hence 2. Unequal axes yield
	// their geometric mean.
	const double scale = std::sqrt (std::fabs (t.m11 * t.m22 - t.m12 * t.m21));
	// Rotations and translations keep the size, whatever the rounding of their terms.
	return std::fabs (scale - 1.) < 1e-9 ? 1. : scale;
}

// p in surface coordinates, snapped on the grid of whole units: at scale 1 the surface's pixels;
// at scale 2 every other pixel, so that a drawing covers twice over the pixels that it covers at
// scale 1.
template <typename Snap>
CPoint snapToUnits (const CPoint& p, const CGraphicsTransform& t, Snap snap)
{
	const double scale = pixelScale (t);
	CPoint q = t.transform (p);
	q (q.x / scale, q.y / scale);
	snap (q);
	q (q.x * scale, q.y * scale);
	return t.inverse ().transform (q);
}
} // namespace

CPoint CDrawContext::alignForStroke (const CPoint& p) const
{
	if (!getDrawMode ().integralMode ())
		return p;
	const bool odd = isOddWidth (getLineWidth ());
	return snapToUnits (p, getCurrentTransform (), [odd] (CPoint& q) {
		// A line of width 1 centred on 3.5 fills exactly the pixel from 3 to 4; centred on 3 it
		// would cover two halves.
		if (odd)
			q (std::floor (q.x) + 0.5, std::floor (q.y) + 0.5);
		else
			q.makeIntegral ();
	});
}

CPoint CDrawContext::alignRectForStroke (const CPoint& p, bool bottomRight) const
{
	if (!getDrawMode ().integralMode ())
		return p;
	const bool odd = isOddWidth (getLineWidth ());
	return snapToUnits (p, getCurrentTransform (), [odd, bottomRight] (CPoint& q) {
		if (!odd)
			q.makeIntegral ();
		else if (bottomRight)
			q (std::ceil (q.x) - 0.5, std::ceil (q.y) - 0.5);
		else
			q (std::floor (q.x) + 0.5, std::floor (q.y) + 0.5);
	});
}

CPoint CDrawContext::alignForFill (const CPoint& p) const
{
	if (!getDrawMode ().integralMode ())
		return p;
	return snapToUnits (p, getCurrentTransform (), [] (CPoint& q) { q.makeIntegral (); });
}

void CDrawContext::drawLines (const LineList& lines)
{
	for (const auto& line : lines)
		drawLine (line);
}

void CDrawContext::drawString (UTF8StringPtr string, const CRect& rect, const CHoriTxtAlign hAlign,
                               bool antialias)
{
	if (!string || !currentState.font)
		return;
	auto font = currentState.font->getPlatformFont ();
	if (!font)
		return;
	CRect r (rect);
	// The baseline sits so that capital letters are centred vertically.
	const double capHeight = font->getCapHeight ();
	// From here on r.bottom is the baseline. In a height of 20 with capitals 10 high it moves up
	// by 5, to 15, leaving 5 above and below the capitals.
	if (capHeight > 0.)
		r.bottom -= r.getHeight () / 2. - capHeight / 2.;
	else
		r.bottom -= (r.getHeight () / 2. - currentState.font->getSize () / 2.) + 1.;
	// Text wider than the rectangle is not shortened: it runs over the left edge when
	// right-aligned, and over both when centred.
	if (hAlign != kLeftText)
	{
		const CCoord width = font->getStringWidth (string);
		if (hAlign == kRightText)
			r.left = r.right - width;
		else
			r.left = r.left + r.getWidth () / 2. - width / 2.;
	}
	font->drawString (this, string, CPoint (r.left, r.bottom), antialias);
}

void CDrawContext::drawString (UTF8StringPtr string, const CPoint& point, bool antialias)
{
	if (!string || !currentState.font)
		return;
	if (auto font = currentState.font->getPlatformFont ())
		font->drawString (this, string, point, antialias);
}

CCoord CDrawContext::getStringWidth (UTF8StringPtr string)
{
	if (!string || !currentState.font)
		return 0.;
	auto font = currentState.font->getPlatformFont ();
	return font ? font->getStringWidth (string) : 0.;
}

CGraphicsPath* CDrawContext::createGraphicsPath () { return new CGraphicsPath (); }

// The path comes from createGraphicsPath, and its single reference passes on to the caller, who
// has to release it.
CGraphicsPath* CDrawContext::createRoundRectGraphicsPath (const CRect& size, CCoord radius)
{
	auto path = createGraphicsPath ();
	path->addRoundRect (size, radius);
	return path;
}

} // namespace VSTGUI
