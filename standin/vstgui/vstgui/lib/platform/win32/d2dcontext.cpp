/*
 * Draws the toolkit's lines, shapes, paths and gradients with Direct2D into a WIC bitmap in
 * memory, and reads that bitmap back as pixels or a PNG. Drawing methods work inside a DrawBlock,
 * which opens a session on the render target when needed and sets clip, transform and
 * antialiasing; curved and path shapes then go through PathBuilder into a geometry that is filled
 * or stroked. The session stays open across draw calls, and endDraw, getBitmap, getPixel and
 * writePNG end it before the image is used. None of these may run while a DrawBlock still has its
 * clip pushed.
 */
#include "d2dcontext.h"
#include "../../cgradient.h"
#include "../../cgraphicspath.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace VSTGUI {
namespace Direct2D {

namespace {
constexpr double degreesToRadians = M_PI / 180.;

// A zero determinant means that the transform flattens everything onto a line or a point, as a
// horizontal scale of 0 does.
bool isInvertible (const CGraphicsTransform& t) { return t.m11 * t.m22 - t.m12 * t.m21 != 0.; }

// Angles grow clockwise because y points down: in a rectangle from (0, 0) to (100, 50), 0 degrees
// gives (100, 25) and 90 degrees gives (50, 50). The angle is applied before scaling by the radii,
// so on a flat ellipse 45 degrees is not the visual direction from the centre.
CPoint pointOnEllipse (const CRect& rect, double degrees)
{
	const CPoint center = rect.getCenter ();
	const double radians = degrees * degreesToRadians;
	return CPoint (center.x + rect.getWidth () / 2. * std::cos (radians),
	               center.y + rect.getHeight () / 2. * std::sin (radians));
}

// Writes a path into a geometry sink with the semantics of the toolkit's paths: a line or curve
// without a current point starts a subpath, an arc joins the current point with a line, and a
// closed subpath leaves its start as the current point.
class PathBuilder
{
public:
	explicit PathBuilder (ID2D1GeometrySink* sink) : sink (sink) {}

	void moveTo (const CPoint& p)
	{
		// A sink accepts BeginFigure only between figures, so an open one is ended first.
		endFigure (false);
		sink->BeginFigure (toD2D (p), D2D1_FIGURE_BEGIN_FILLED);
		open = hasCurrent = true;
		start = current = p;
	}
	void lineTo (const CPoint& p)
	{
		if (!continueFigure (p))
			return;
		sink->AddLine (toD2D (p));
		current = p;
	}
	void curveTo (const CPoint& control1, const CPoint& control2, const CPoint& end)
	{
		// Unlike in lineTo, the result does not matter: without a current point the figure starts
		// at control1, and the curve still has to be added.
		continueFigure (control1);
		sink->AddBezier (D2D1::BezierSegment (toD2D (control1), toD2D (control2), toD2D (end)));
		current = end;
	}
	// Degrees, clockwise from the positive x axis; the arc runs in the given direction, for
	// less than one turn unless the angles say more.
	void arc (const CRect& rect, double startAngle, double endAngle, bool clockwise)
	{
		// An infinite or NaN angle would make the piece count below meaningless, so the arc is
		// dropped and the current point stays.
		if (!std::isfinite (startAngle) || !std::isfinite (endAngle))
			return;
		// Whole turns added to the end until it lies ahead of the start, as cairo does.
		if (clockwise && endAngle < startAngle)
			endAngle += 360. * std::ceil ((startAngle - endAngle) / 360.);
		else if (!clockwise && endAngle > startAngle)
			endAngle -= 360. * std::ceil ((endAngle - startAngle) / 360.);
		// The sweep now has the sign of the direction. Clockwise from 270 to 0, the end became 360
		// and the sweep is 90; counter-clockwise from 0 to 90, the end became -270 and the sweep
		// is -270. Equal angles give a sweep of 0: the start point is reached, but no curve
		// follows.
		const CPoint from = pointOnEllipse (rect, startAngle);
		if (open || hasCurrent)
			lineTo (from);
		else
			moveTo (from);
		// Cubic Bézier curves of a quarter turn at most, as cairo draws arcs: every Direct2D
		// implementation draws curves, not all of them draw arc segments.
		const double sweep = endAngle - startAngle;
		// A sweep of -270 gives 3 pieces of -90 degrees, one of 100 gives 2 of 50. Each piece
		// computes its angles from the start, so rounding errors do not add up.
		const int pieces = static_cast<int> (std::ceil (std::fabs (sweep) / 90.));
		const CPoint center = rect.getCenter ();
		const double rx = rect.getWidth () / 2.;
		const double ry = rect.getHeight () / 2.;
		for (int i = 0; i < pieces; ++i)
		{
			const double a0 = (startAngle + sweep * i / pieces) * degreesToRadians;
			const double a1 = (startAngle + sweep * (i + 1) / pieces) * degreesToRadians;
			// Length of the control handles relative to the radius, chosen so that the middle of
			// the curve lies on the arc: about 0.5523 for a quarter turn. It is negative for
			// counter-clockwise pieces, which turns the handles the other way.
			const double k = 4. / 3. * std::tan ((a1 - a0) / 4.);
			const CPoint p0 (center.x + rx * std::cos (a0), center.y + ry * std::sin (a0));
			const CPoint p3 (center.x + rx * std::cos (a1), center.y + ry * std::sin (a1));
			const CPoint p1 (p0.x - k * rx * std::sin (a0), p0.y + k * ry * std::cos (a0));
			const CPoint p2 (p3.x + k * rx * std::sin (a1), p3.y - k * ry * std::cos (a1));
			curveTo (p1, p2, p3);
		}
	}
	// Forgets the current point: the next element starts a subpath of its own.
	void newSubpath ()
	{
		endFigure (false);
		hasCurrent = false;
	}
	void close ()
	{
		if (!open)
			return;
		endFigure (true);
		// A line to (9, 9) after closing a figure begun at (1, 1) therefore opens a new figure at
		// (1, 1).
		current = start;
	}
	void finish ()
	{
		// A sink cannot be closed inside a figure, and the geometry is usable only once its sink
		// is closed, so this has to be the last call on the builder.
		endFigure (false);
		sink->Close ();
	}

private:
	// Makes sure a figure is open before adding to it; false if p only started one.
	bool continueFigure (const CPoint& p)
	{
		if (open)
			return true;
		if (!hasCurrent)
		{
			// The point becomes the start of the figure; a line to it would have no length, so
			// lineTo stops here.
			moveTo (p);
			return false;
		}
		const CPoint from = current;
		moveTo (from);
		return true;
	}
	void endFigure (bool closed)
	{
		if (open)
			sink->EndFigure (closed ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
		open = false;
	}

	ID2D1GeometrySink* sink;
	bool open {false};
	// Outlives open: after close there is no figure but still a current point. An open figure
	// implies a current point, and only newSubpath clears it.
	bool hasCurrent {false};
	CPoint start;
	CPoint current;
};

void addRoundRect (PathBuilder& builder, const CRect& r, CCoord radius)
{
	// A corner cannot take more than half a side: in a rectangle of 100 by 20 a radius of 30
	// becomes 10, and the short sides turn into half circles. A rectangle without width or height
	// ends up in the straight branch.
	radius = std::min ({radius, r.getWidth () / 2., r.getHeight () / 2.});
	builder.newSubpath ();
	if (radius <= 0.)
	{
		builder.moveTo (r.getTopLeft ());
		builder.lineTo (r.getTopRight ());
		builder.lineTo (r.getBottomRight ());
		builder.lineTo (r.getBottomLeft ());
		builder.close ();
		return;
	}
	const CCoord d = radius * 2.;
	// Clockwise from the top right corner. Each arc first draws a line from the end of the
	// previous one, which makes the right, bottom and left sides; close draws the top.
	builder.arc (CRect (r.right - d, r.top, r.right, r.top + d), -90., 0., true);
	builder.arc (CRect (r.right - d, r.bottom - d, r.right, r.bottom), 0., 90., true);
	builder.arc (CRect (r.left, r.bottom - d, r.left + d, r.bottom), 90., 180., true);
	builder.arc (CRect (r.left, r.top, r.left + d, r.top + d), 180., 270., true);
	builder.close ();
}

// A geometry built by fill, or null.
template <typename Fill>
ComPtr<ID2D1PathGeometry> buildGeometry (bool evenOdd, Fill fill)
{
	ComPtr<ID2D1PathGeometry> geometry;
	ComPtr<ID2D1GeometrySink> sink;
	if (!factory () || FAILED (factory ()->CreatePathGeometry (&geometry)) || FAILED (geometry->Open (&sink)))
		return nullptr;
	// Has to come before the first figure begins.
	sink->SetFillMode (evenOdd ? D2D1_FILL_MODE_ALTERNATE : D2D1_FILL_MODE_WINDING);
	PathBuilder builder (sink.Get ());
	fill (builder);
	builder.finish ();
	return geometry;
}

} // namespace

// --- creation

SharedPointer<Context> Context::create (int32_t width, int32_t height, double scale)
{
	// The factories are used here before the context, with holds of its own, exists.
	const D2DFactoryHold d2dHold;
	const ImagingFactoryHold imagingHold;
	if (width <= 0 || height <= 0 || !factory () || !imagingFactory ())
		return nullptr;
	ComPtr<IWICBitmap> bitmap;
	if (FAILED (imagingFactory ()->CreateBitmap (static_cast<UINT> (width), static_cast<UINT> (height),
	                                             GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &bitmap)))
		return nullptr;
	// 96 dots per inch: one unit is one pixel.
	const auto properties = D2D1::RenderTargetProperties (
	    D2D1_RENDER_TARGET_TYPE_DEFAULT,
	    D2D1::PixelFormat (DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.f, 96.f);
	ComPtr<ID2D1RenderTarget> target;
	if (FAILED (factory ()->CreateWicBitmapRenderTarget (bitmap.Get (), properties, &target)))
		return nullptr;
	// Besides clearing the image, this runs one whole session, so a target that cannot draw is
	// reported as null here.
	target->BeginDraw ();
	target->Clear (D2D1::ColorF (0.f, 0.f, 0.f, 0.f));
	if (FAILED (target->EndDraw ()))
		return nullptr;
	auto context = owned (new Context (bitmap, target, width, height));
	if (scale != 1.)
		context->pushTransform (CGraphicsTransform ().scale (scale, scale));
	return context;
}

Context::Context (ComPtr<IWICBitmap> bitmap, ComPtr<ID2D1RenderTarget> target, int32_t width, int32_t height)
: COffscreenContext (CRect (0, 0, width, height)), bitmap (std::move (bitmap)), target (std::move (target))
{
}

Context::~Context () noexcept { endSession (); }

void Context::beginSession () const
{
	// BeginDraw must not be nested, so consecutive drawing calls share the session that is already
	// open.
	if (inSession)
		return;
	target->BeginDraw ();
	inSession = true;
}

void Context::endSession () const
{
	if (!inSession)
		return;
	target->EndDraw ();
	inSession = false;
}

void Context::endDraw () { endSession (); }

IWICBitmap* Context::getBitmap () const
{
	// Direct2D may hold back drawing commands until EndDraw. The next drawing call opens a new
	// session. The returned pointer is borrowed; the context keeps its reference.
	endSession ();
	return bitmap.Get ();
}

// --- draw blocks

Context::DrawBlock::DrawBlock (Context& context) : context (context)
{
	const State& state = context.getCurrentState ();
	// With an empty clip or a flattening transform, no session is opened and no clip is pushed, so
	// the destructor has nothing to pop.
	drawable = !state.clipRect.isEmpty () && isInvertible (context.getCurrentTransform ());
	if (!drawable)
		return;
	context.beginSession ();
	ID2D1RenderTarget* t = context.target.Get ();
	// The clip is kept in surface coordinates.
	t->SetTransform (D2D1::Matrix3x2F::Identity ());
	t->PushAxisAlignedClip (toD2D (state.clipRect), D2D1_ANTIALIAS_MODE_ALIASED);
	// Direct2D applies the transform in force at the push to the clip, so the drawing transform
	// may be set only after it.
	t->SetTransform (toD2D (context.getCurrentTransform ()));
	t->SetAntialiasMode (state.drawMode.antiAliasing () ? D2D1_ANTIALIAS_MODE_PER_PRIMITIVE
	                                                    : D2D1_ANTIALIAS_MODE_ALIASED);
}

Context::DrawBlock::~DrawBlock () noexcept
{
	// Pushes and pops have to balance before EndDraw. The transform and antialias mode stay as
	// they are, since the next drawable block sets both again.
	if (drawable)
		context.target->PopAxisAlignedClip ();
}

ComPtr<ID2D1SolidColorBrush> Context::createBrush (const CColor& color)
{
	ComPtr<ID2D1SolidColorBrush> brush;
	if (FAILED (target->CreateSolidColorBrush (toD2D (color, getCurrentState ().globalAlpha), &brush)))
		return nullptr;
	return brush;
}

ComPtr<ID2D1StrokeStyle> Context::createStrokeStyle () const
{
	const CLineStyle& style = getCurrentState ().lineStyle;
	// Indexed by the toolkit's cap and join values, so the order of both tables has to follow
	// those enumerations.
	static const D2D1_CAP_STYLE caps[] = {D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_SQUARE};
	static const D2D1_LINE_JOIN joins[] = {D2D1_LINE_JOIN_MITER, D2D1_LINE_JOIN_ROUND, D2D1_LINE_JOIN_BEVEL};
	const D2D1_CAP_STYLE cap = caps[style.getLineCap ()];
	// Dash lengths are in units of the line width, as Direct2D counts them; the phase is not.
	std::vector<float> dashes (style.getDashLengths ().begin (), style.getDashLengths ().end ());
	const CCoord width = getCurrentState ().frameWidth;
	// A phase of 3 with a line width of 2 becomes 1.5 widths. A width of 0 gets no offset, which
	// avoids a division by zero.
	const float offset = width > 0. ? static_cast<float> (style.getDashPhase () / width) : 0.f;
	const auto properties = D2D1::StrokeStyleProperties (
	    cap, cap, cap, joins[style.getLineJoin ()], 10.f,
	    dashes.empty () ? D2D1_DASH_STYLE_SOLID : D2D1_DASH_STYLE_CUSTOM, offset);
	ComPtr<ID2D1StrokeStyle> strokeStyle;
	factory ()->CreateStrokeStyle (properties, dashes.empty () ? nullptr : dashes.data (),
	                               static_cast<UINT32> (dashes.size ()), &strokeStyle);
	return strokeStyle;
}

void Context::stroke (ID2D1Geometry* geometry)
{
	auto brush = createBrush (getCurrentState ().frameColor);
	if (brush)
		target->DrawGeometry (geometry, brush.Get (), static_cast<float> (getCurrentState ().frameWidth),
		                      createStrokeStyle ().Get ());
}

// Accepts a null geometry, so callers can pass on a failed build unchecked. The fill comes first
// and leaves the outline on top. It draws straight to the target, so the caller must hold a
// drawable DrawBlock.
void Context::fillAndStroke (ID2D1Geometry* geometry, CDrawStyle drawStyle)
{
	if (!geometry)
		return;
	if (drawStyle == kDrawFilled || drawStyle == kDrawFilledAndStroked)
		if (auto brush = createBrush (getCurrentState ().fillColor))
			target->FillGeometry (geometry, brush.Get ());
	if (drawStyle == kDrawStroked || drawStyle == kDrawFilledAndStroked)
		stroke (geometry);
}

// --- primitives

void Context::drawLine (const LinePair& line)
{
	DrawBlock block (*this);
	if (!block)
		return;
	if (auto brush = createBrush (getCurrentState ().frameColor))
		target->DrawLine (toD2D (alignForStroke (line.first)), toD2D (alignForStroke (line.second)), brush.Get (),
		                  static_cast<float> (getCurrentState ().frameWidth), createStrokeStyle ().Get ());
}

void Context::drawPolygon (const PointList& points, const CDrawStyle drawStyle)
{
	if (points.empty ())
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	auto geometry = buildGeometry (false, [&] (PathBuilder& builder) {
		builder.moveTo (points[0]);
		for (size_t i = 1; i < points.size (); ++i)
			builder.lineTo (points[i]);
		// A polygon that is only stroked stays open unless its last point repeats the first. The
		// filled styles close it, so filling and stroking together also outlines the closing edge.
		if (drawStyle != kDrawStroked)
			builder.close ();
	});
	fillAndStroke (geometry.Get (), drawStyle);
}

void Context::drawRect (const CRect& unnormalized, const CDrawStyle drawStyle)
{
	CRect rect (unnormalized);
	// A rectangle given with its left and right or top and bottom swapped draws like an ordered
	// one.
	rect.normalize ();
	DrawBlock block (*this);
	if (!block)
		return;
	auto corners = [] (const CPoint& a, const CPoint& b) {
		return D2D1::RectF (static_cast<float> (a.x), static_cast<float> (a.y), static_cast<float> (b.x),
		                    static_cast<float> (b.y));
	};
	if (drawStyle != kDrawStroked)
		if (auto brush = createBrush (getCurrentState ().fillColor))
			target->FillRectangle (corners (alignForFill (rect.getTopLeft ()), alignForFill (rect.getBottomRight ())),
			                       brush.Get ());
	if (drawStyle != kDrawFilled)
		if (auto brush = createBrush (getCurrentState ().frameColor))
			target->DrawRectangle (
			    corners (alignRectForStroke (rect.getTopLeft (), false), alignRectForStroke (rect.getBottomRight (), true)),
			    brush.Get (),
			    static_cast<float> (getCurrentState ().frameWidth), createStrokeStyle ().Get ());
}

void Context::drawArc (const CRect& rect, const float startAngle1, const float endAngle2, const CDrawStyle drawStyle)
{
	CRect r (rect);
	r.normalize ();
	if (r.getWidth () <= 0. || r.getHeight () <= 0.)
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	if (drawStyle != kDrawStroked)
	{
		// Filled arcs are pie slices.
		auto pie = buildGeometry (false, [&] (PathBuilder& builder) {
			// Starting at the centre makes the arc add the first radius as a line; close adds the
			// second.
			builder.moveTo (r.getCenter ());
			builder.arc (r, startAngle1, endAngle2, true);
			builder.close ();
		});
		fillAndStroke (pie.Get (), kDrawFilled);
	}
	if (drawStyle != kDrawFilled)
	{
		// With no point before it, the arc begins the figure itself, so the curve is outlined
		// without the radii of the slice.
		auto arc = buildGeometry (false, [&] (PathBuilder& builder) { builder.arc (r, startAngle1, endAngle2, true); });
		fillAndStroke (arc.Get (), kDrawStroked);
	}
}

void Context::drawEllipse (const CRect& rect, const CDrawStyle drawStyle)
{
	CRect r (rect);
	r.normalize ();
	if (r.getWidth () <= 0. || r.getHeight () <= 0.)
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	auto ellipse = buildGeometry (false, [&] (PathBuilder& builder) {
		// The full turn has to be spelled out as 0 to 360, since equal angles would give no curve.
		// It becomes four quarter curves.
		builder.arc (r, 0., 360., true);
		builder.close ();
	});
	fillAndStroke (ellipse.Get (), drawStyle);
}

void Context::drawPoint (const CPoint& point, const CColor& color)
{
	DrawBlock block (*this);
	if (!block)
		return;
	const CPoint p = alignForFill (point);
	// One unit in current coordinates, so 2 by 2 pixels at scale 2. The global alpha applies to
	// the given colour too.
	if (auto brush = createBrush (color))
		target->FillRectangle (toD2D (CRect (p.x, p.y, p.x + 1., p.y + 1.)), brush.Get ());
}

void Context::clearRect (const CRect& rect)
{
	DrawBlock block (*this);
	if (!block)
		return;
	const CPoint a = alignForFill (rect.getTopLeft ());
	const CPoint b = alignForFill (rect.getBottomRight ());
	// Clear fills the clip, whatever the transform: narrow the clip to the rectangle.
	target->PushAxisAlignedClip (toD2D (CRect (a.x, a.y, b.x, b.y)), D2D1_ANTIALIAS_MODE_ALIASED);
	// Clear replaces the pixels; filling with a transparent colour would blend and leave them
	// unchanged.
	target->Clear (D2D1::ColorF (0.f, 0.f, 0.f, 0.f));
	target->PopAxisAlignedClip ();
}

// --- paths

ComPtr<ID2D1PathGeometry> Context::createPath (const CGraphicsPath& path, bool evenOdd) const
{
	return buildGeometry (evenOdd, [&] (PathBuilder& builder) {
		for (const auto& e : path.getElements ())
		{
			switch (e.type)
			{
				case CGraphicsPath::Element::kBeginSubpath:
					builder.moveTo (e.point);
					break;
				case CGraphicsPath::Element::kLine:
					builder.lineTo (e.point);
					break;
				case CGraphicsPath::Element::kBezierCurve:
					builder.curveTo (e.control1, e.control2, e.point);
					break;
				case CGraphicsPath::Element::kArc:
					// An empty rectangle adds nothing and leaves the current point alone.
					if (e.rect.getWidth () > 0. && e.rect.getHeight () > 0.)
						builder.arc (e.rect, e.startAngle, e.endAngle, e.clockwise);
					break;
				case CGraphicsPath::Element::kEllipse:
					if (e.rect.getWidth () > 0. && e.rect.getHeight () > 0.)
					{
						builder.newSubpath ();
						builder.arc (e.rect, 0., 360., true);
						// Closing leaves the rightmost point current, (100, 25) for a rectangle
						// from (0, 0) to (100, 50), and a line that follows starts there.
						builder.close ();
					}
					break;
				case CGraphicsPath::Element::kRect:
					addRoundRect (builder, e.rect, 0.);
					break;
				case CGraphicsPath::Element::kRoundRect:
					addRoundRect (builder, e.rect, e.radius);
					break;
				case CGraphicsPath::Element::kCloseSubpath:
					builder.close ();
					break;
			}
		}
	});
}

namespace {
// The path in the coordinates that transformation maps it to, or the path itself.
ComPtr<ID2D1Geometry> transformed (const ComPtr<ID2D1PathGeometry>& geometry, const CGraphicsTransform* transformation)
{
	// A null geometry passes through, so a failed createPath reaches the caller as null.
	if (!geometry || !transformation)
		return geometry;
	ComPtr<ID2D1TransformedGeometry> result;
	if (FAILED (factory ()->CreateTransformedGeometry (geometry.Get (), toD2D (*transformation), &result)))
		return nullptr;
	return result;
}
} // namespace

void Context::drawGraphicsPath (CGraphicsPath* path, PathDrawMode mode, CGraphicsTransform* transformation)
{
	// DrawBlock tests only the context's own transform, so the path's additional one is tested
	// here.
	if (!path || (transformation && !isInvertible (*transformation)))
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	// A transformed geometry is stroked after its transformation: the width stays as it is.
	auto geometry = transformed (createPath (*path, mode == kPathFilledEvenOdd), transformation);
	// Both filled modes are the same from here on, because the even-odd rule is already part of
	// the geometry.
	fillAndStroke (geometry.Get (), mode == kPathStroked ? kDrawStroked : kDrawFilled);
}

void Context::fillLinearGradient (CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                                  const CPoint& endPoint, bool evenOdd, CGraphicsTransform* transformation)
{
	if (!path || (transformation && !isInvertible (*transformation)) || gradient.getColorStops ().empty ())
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	auto geometry = transformed (createPath (*path, evenOdd), transformation);
	std::vector<D2D1_GRADIENT_STOP> stops;
	// The global alpha goes into each stop, because this brush does not come from createBrush,
	// which applies it to solid colours.
	const float alpha = getCurrentState ().globalAlpha;
	for (const auto& stop : gradient.getColorStops ())
		stops.push_back ({static_cast<float> (stop.first), toD2D (stop.second, alpha)});
	// Clamping continues the first and last colours beyond the end points.
	ComPtr<ID2D1GradientStopCollection> collection;
	ComPtr<ID2D1LinearGradientBrush> brush;
	if (!geometry ||
	    FAILED (target->CreateGradientStopCollection (stops.data (), static_cast<UINT32> (stops.size ()),
	                                                  D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, &collection)) ||
	    FAILED (target->CreateLinearGradientBrush (
	        D2D1::LinearGradientBrushProperties (toD2D (startPoint), toD2D (endPoint)), collection.Get (), &brush)))
		return;
	// The end points are in the path's own coordinates.
	if (transformation)
		brush->SetTransform (toD2D (*transformation));
	target->FillGeometry (geometry.Get (), brush.Get ());
}

// --- pixels

bool Context::getPixel (int32_t x, int32_t y, CColor& color) const
{
	if (x < 0 || y < 0 || x >= getWidth () || y >= getHeight ())
		return false;
	endSession ();
	const WICRect pixel {x, y, 1, 1};
	ComPtr<IWICBitmapLock> lock;
	UINT size = 0;
	BYTE* data = nullptr;
	// Only the one pixel is locked, so data points straight at its four bytes. The lock is
	// released when its ComPtr goes out of scope.
	if (FAILED (bitmap->Lock (&pixel, WICBitmapLockRead, &lock)) || FAILED (lock->GetDataPointer (&size, &data)) ||
	    size < 4)
		return false;
	const uint32_t a = data[3];
	// Stored premultiplied; undo it with rounding.
	auto unpremultiply = [a] (uint32_t c) -> uint8_t {
		// With an alpha of 128, a stored 64 becomes (64 * 255 + 64) / 128 = 128. Alpha 0 holds no
		// colour to recover and would divide by zero.
		return a == 0 ? 0 : static_cast<uint8_t> ((c * 255 + a / 2) / a);
	};
	color = CColor (unpremultiply (data[2]), unpremultiply (data[1]), unpremultiply (data[0]), static_cast<uint8_t> (a));
	return true;
}

bool Context::writePNG (UTF8StringPtr path) const
{
	const std::wstring file = toWide (path);
	IWICImagingFactory* wic = imagingFactory ();
	if (file.empty () || !wic)
		return false;
	endSession ();
	// PNG stores straight alpha.
	ComPtr<IWICFormatConverter> converter;
	ComPtr<IWICStream> stream;
	ComPtr<IWICBitmapEncoder> encoder;
	ComPtr<IWICBitmapFrameEncode> frame;
	UINT width = 0, height = 0;
	// Passed in and out: the encoder may replace it with the nearest format it supports. The
	// comparison below then stops the export, as the converted pixels would not match.
	WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
	// The chain ends at the first failure and its order matters: the frame needs size and format
	// before its pixels, and has to be committed before the encoder.
	return SUCCEEDED (wic->CreateFormatConverter (&converter)) &&
	       SUCCEEDED (converter->Initialize (bitmap.Get (), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
	                                         nullptr, 0., WICBitmapPaletteTypeCustom)) &&
	       SUCCEEDED (wic->CreateStream (&stream)) &&
	       SUCCEEDED (stream->InitializeFromFilename (file.c_str (), GENERIC_WRITE)) &&
	       SUCCEEDED (wic->CreateEncoder (GUID_ContainerFormatPng, nullptr, &encoder)) &&
	       SUCCEEDED (encoder->Initialize (stream.Get (), WICBitmapEncoderNoCache)) &&
	       SUCCEEDED (encoder->CreateNewFrame (&frame, nullptr)) && SUCCEEDED (frame->Initialize (nullptr)) &&
	       SUCCEEDED (bitmap->GetSize (&width, &height)) && SUCCEEDED (frame->SetSize (width, height)) &&
	       SUCCEEDED (frame->SetPixelFormat (&format)) && format == GUID_WICPixelFormat32bppBGRA &&
	       SUCCEEDED (frame->WriteSource (converter.Get (), nullptr)) && SUCCEEDED (frame->Commit ()) &&
	       SUCCEEDED (encoder->Commit ());
}

} // namespace Direct2D

SharedPointer<COffscreenContext> COffscreenContext::create (const CPoint& size, double scaleFactor)
{
	// Rounded up to keep a partly covered last pixel: 10.2 units at scale 1.5 are 15.3 and give 16
	// pixels. Context::create turns a size of zero or less into null.
	const auto width = static_cast<int32_t> (std::ceil (size.x * scaleFactor));
	const auto height = static_cast<int32_t> (std::ceil (size.y * scaleFactor));
	auto context = Direct2D::Context::create (width, height, scaleFactor);
	if (!context)
		return nullptr;
	return SharedPointer<COffscreenContext> (context.get ());
}

} // namespace VSTGUI
