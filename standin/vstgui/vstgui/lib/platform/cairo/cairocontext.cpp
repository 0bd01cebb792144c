/*
 * Draws the toolkit's shapes with cairo into an image surface in memory. Each drawing call opens a
 * DrawBlock, which loads clip, transform and antialiasing from the current state and puts cairo
 * back when it goes out of scope; inside it the call builds a path, sets colour and pen, and fills
 * or strokes. Since cairo keeps none of these settings between calls, the state held by the base
 * class alone decides how a shape looks. getPixel and writePNG read the finished surface.
 */
#include "cairocontext.h"
#include "../../cgradient.h"
#include "../../cgraphicspath.h"
#include <cmath>
#include <cstring>

namespace VSTGUI {
namespace Cairo {

namespace {
constexpr double degreesToRadians = M_PI / 180.;

cairo_matrix_t toCairo (const CGraphicsTransform& t)
{
	cairo_matrix_t m;
	// cairo takes the matrix column by column, so m21 comes before m12; swapped, rotations would
	// turn the other way.
	cairo_matrix_init (&m, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
	return m;
}

// A zero determinant, as from scale (0, 1), flattens everything to a line. Setting such a matrix
// would put the cairo context into an error state that it does not leave, so callers test first.
bool isInvertible (const CGraphicsTransform& t) { return t.m11 * t.m22 - t.m12 * t.m21 != 0.; }

} // namespace

// --- creation


SharedPointer<Context> Context::create (int32_t width, int32_t height, double scale)
{
	if (width <= 0 || height <= 0)
		return nullptr;
	cairo_surface_t* surface = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
	// On failure cairo returns an error surface rather than null, so the status has to be checked
	// and the surface still destroyed.
	if (cairo_surface_status (surface) != CAIRO_STATUS_SUCCESS)
	{
		cairo_surface_destroy (surface);
		return nullptr;
	}
	auto context = owned (new Context (surface, width, height));
	// The scale lies beneath later transforms, so callers draw in unscaled units: at scale 2 the
	// point (10, 10) lands on pixel (20, 20).
	if (scale != 1.)
		context->pushTransform (CGraphicsTransform ().scale (scale, scale));
	return context;
}

Context::Context (cairo_surface_t* surface, int32_t width, int32_t height)
: COffscreenContext (CRect (0, 0, width, height)), surface (surface), cr (cairo_create (surface))
{
}

Context::~Context () noexcept
{
	// cairo_create took its own reference to the surface, so the context and the surface are each
	// released once.
	cairo_destroy (cr);
	cairo_surface_destroy (surface);
}

void Context::endDraw () { cairo_surface_flush (surface); }

// --- draw blocks

Context::DrawBlock::DrawBlock (Context& context) : context (context)
{
	const State& state = context.getCurrentState ();
	const CRect& clip = state.clipRect;
	// An empty clip, a flattened transform or a cairo error turns the whole drawing call into a
	// no-op.
	drawable = !clip.isEmpty () && isInvertible (context.getCurrentTransform ()) &&
	           cairo_status (context.cr) == CAIRO_STATUS_SUCCESS;
	if (!drawable)
		return;
	cairo_t* cr = context.cr;
	cairo_save (cr);
	// The clip rectangle is applied in surface pixels, before the transform is set. cairo can only
	// narrow a clip, so it is the restore at the end of the block that lets the next call use a
	// larger one.
	cairo_identity_matrix (cr);
	cairo_rectangle (cr, clip.left, clip.top, clip.getWidth (), clip.getHeight ());
	cairo_clip (cr);
	cairo_matrix_t m = toCairo (context.getCurrentTransform ());
	cairo_set_matrix (cr, &m);
	cairo_set_antialias (cr, state.drawMode.antiAliasing () ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
}

Context::DrawBlock::~DrawBlock () noexcept
{
	// Restores only if the constructor saved; an unmatched restore would be a cairo error.
	if (drawable)
		cairo_restore (context.cr);
}

void Context::setSourceColor (const CColor& color)
{
	// The colour's alpha is multiplied by the global one: 0.5 under a global 0.5 paints at 0.25.
	cairo_set_source_rgba (cr, color.normRed (), color.normGreen (), color.normBlue (),
	                       color.normAlpha () * getCurrentState ().globalAlpha);
}

void Context::setupStroke ()
{
	const State& state = getCurrentState ();
	const CLineStyle& style = state.lineStyle;
	cairo_set_line_width (cr, state.frameWidth);
	// Both tables are indexed by the line style's values, so their order must match those enums.
	static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
	static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
	cairo_set_line_cap (cr, caps[style.getLineCap ()]);
	cairo_set_line_join (cr, joins[style.getLineJoin ()]);
	// Dash lengths are in units of the line width.
	std::vector<double> dashes (style.getDashLengths ().begin (), style.getDashLengths ().end ());
	// At a line width of 2, dashes of 3 and 1 become 6 and 2. An empty list gives a solid line.
	for (auto& dash : dashes)
		dash *= state.frameWidth;
	cairo_set_dash (cr, dashes.data (), static_cast<int> (dashes.size ()), style.getDashPhase ());
	setSourceColor (state.frameColor);
}

void Context::fillAndStroke (CDrawStyle drawStyle)
{
	// The fill goes first so that the outline lies on top. cairo_fill discards the path, so the
	// combined style has to use the preserving form to have something left to stroke.
	if (drawStyle == kDrawFilled || drawStyle == kDrawFilledAndStroked)
	{
		setSourceColor (getCurrentState ().fillColor);
		if (drawStyle == kDrawFilledAndStroked)
			cairo_fill_preserve (cr);
		else
			cairo_fill (cr);
	}
	if (drawStyle == kDrawStroked || drawStyle == kDrawFilledAndStroked)
	{
		setupStroke ();
		cairo_stroke (cr);
	}
}

// --- primitives

void Context::drawLine (const LinePair& line)
{
	DrawBlock block (*this);
	if (!block)
		return;
	const CPoint start = alignForStroke (line.first);
	const CPoint end = alignForStroke (line.second);
	cairo_move_to (cr, start.x, start.y);
	cairo_line_to (cr, end.x, end.y);
	setupStroke ();
	cairo_stroke (cr);
}

void Context::drawPolygon (const PointList& points, const CDrawStyle drawStyle)
{
	if (points.empty ())
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	cairo_move_to (cr, points[0].x, points[0].y);
	for (size_t i = 1; i < points.size (); ++i)
		cairo_line_to (cr, points[i].x, points[i].y);
	// A stroked polygon stays open: three points give two sides. The filled styles join the last
	// point to the first, so their outline has the third side as well.
	if (drawStyle != kDrawStroked)
		cairo_close_path (cr);
	fillAndStroke (drawStyle);
}

void Context::drawRect (const CRect& _rect, const CDrawStyle drawStyle)
{
	CRect rect (_rect);
	rect.normalize ();
	DrawBlock block (*this);
	if (!block)
		return;
	// Fill and outline are aligned to the pixels differently, so each traces its own rectangle
	// instead of sharing one path through fillAndStroke.
	auto trace = [&] (const CPoint& a, const CPoint& b) {
		cairo_rectangle (cr, a.x, a.y, b.x - a.x, b.y - a.y);
	};
	if (drawStyle != kDrawStroked)
	{
		trace (alignForFill (rect.getTopLeft ()), alignForFill (rect.getBottomRight ()));
		setSourceColor (getCurrentState ().fillColor);
		cairo_fill (cr);
	}
	if (drawStyle != kDrawFilled)
	{
		trace (alignRectForStroke (rect.getTopLeft (), false), alignRectForStroke (rect.getBottomRight (), true));
		setupStroke ();
		cairo_stroke (cr);
	}
}

void Context::addEllipticArc (const CRect& rect, double startAngle, double endAngle, bool clockwise)
{
	const CPoint center = rect.getCenter ();
	// Draws a unit circle stretched to the rectangle: 40 by 20 gives scales of 20 and 10. A zero
	// side would make the matrix singular, so callers check the size first. The restore leaves the
	// path in place and only undoes the stretch, so a later stroke has an even width.
	cairo_save (cr);
	cairo_translate (cr, center.x, center.y);
	cairo_scale (cr, rect.getWidth () / 2., rect.getHeight () / 2.);
	// cairo_arc runs towards growing angles, adding full turns to the end until it is past the
	// start: 350 to 10 degrees sweeps 20.
	if (clockwise)
		cairo_arc (cr, 0., 0., 1., startAngle * degreesToRadians, endAngle * degreesToRadians);
	else
		cairo_arc_negative (cr, 0., 0., 1., startAngle * degreesToRadians, endAngle * degreesToRadians);
	cairo_restore (cr);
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
		cairo_move_to (cr, r.getCenter ().x, r.getCenter ().y);
		addEllipticArc (r, startAngle1, endAngle2, true);
		cairo_close_path (cr);
		setSourceColor (getCurrentState ().fillColor);
		cairo_fill (cr);
	}
	if (drawStyle != kDrawFilled)
	{
		// The outline is the arc alone, without the two radii of the pie slice. With no current
		// point, cairo adds no line leading to the start of the arc.
		cairo_new_path (cr);
		addEllipticArc (r, startAngle1, endAngle2, true);
		setupStroke ();
		cairo_stroke (cr);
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
	// Starts without a current point, so no line leads into the ellipse.
	cairo_new_sub_path (cr);
	addEllipticArc (r, 0., 360., true);
	cairo_close_path (cr);
	fillAndStroke (drawStyle);
}

void Context::drawPoint (const CPoint& point, const CColor& color)
{
	DrawBlock block (*this);
	if (!block)
		return;
	const CPoint p = alignForFill (point);
	// One unit in the current transform, so at scale 2 the point covers two by two pixels.
	cairo_rectangle (cr, p.x, p.y, 1., 1.);
	setSourceColor (color);
	cairo_fill (cr);
}

void Context::clearRect (const CRect& rect)
{
	DrawBlock block (*this);
	if (!block)
		return;
	const CPoint a = alignForFill (rect.getTopLeft ());
	const CPoint b = alignForFill (rect.getBottomRight ());
	cairo_rectangle (cr, a.x, a.y, b.x - a.x, b.y - a.y);
	// Sets the covered pixels to fully transparent whatever the colour or global alpha. The
	// operator belongs to the saved state, so the end of the block resets it.
	cairo_set_operator (cr, CAIRO_OPERATOR_CLEAR);
	cairo_fill (cr);
}

// --- paths

void Context::addPath (const CGraphicsPath& path)
{
	// The current path is not part of what cairo saves and restores, so leftovers must be dropped
	// here.
	cairo_new_path (cr);
	for (const auto& e : path.getElements ())
	{
		switch (e.type)
		{
			case CGraphicsPath::Element::kBeginSubpath:
				cairo_move_to (cr, e.point.x, e.point.y);
				break;
			case CGraphicsPath::Element::kLine:
				cairo_line_to (cr, e.point.x, e.point.y);
				break;
			case CGraphicsPath::Element::kBezierCurve:
				cairo_curve_to (cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x, e.point.y);
				break;
			case CGraphicsPath::Element::kArc:
				// If the subpath already has a point, cairo joins it to the start of the arc with
				// a line. Arcs without width or height are skipped, as they cannot be scaled.
				if (e.rect.getWidth () > 0. && e.rect.getHeight () > 0.)
					addEllipticArc (e.rect, e.startAngle, e.endAngle, e.clockwise);
				break;
			case CGraphicsPath::Element::kEllipse:
				if (e.rect.getWidth () > 0. && e.rect.getHeight () > 0.)
				{
					cairo_new_sub_path (cr);
					addEllipticArc (e.rect, 0., 360., true);
					cairo_close_path (cr);
				}
				break;
			case CGraphicsPath::Element::kRect:
				cairo_rectangle (cr, e.rect.left, e.rect.top, e.rect.getWidth (), e.rect.getHeight ());
				break;
			case CGraphicsPath::Element::kRoundRect:
			{
				const CRect& r = e.rect;
				// Limited to half of each side so that the corners do not run into each other: 20
				// by 10 with radius 8 uses 5.
				const double radius = std::min ({e.radius, r.getWidth () / 2., r.getHeight () / 2.});
				if (radius <= 0.)
				{
					cairo_rectangle (cr, r.left, r.top, r.getWidth (), r.getHeight ());
					break;
				}
				cairo_new_sub_path (cr);
				// The corners go clockwise from the top right; cairo_arc draws the straight sides
				// between them by itself.
				cairo_arc (cr, r.right - radius, r.top + radius, radius, -M_PI / 2., 0.);
				cairo_arc (cr, r.right - radius, r.bottom - radius, radius, 0., M_PI / 2.);
				cairo_arc (cr, r.left + radius, r.bottom - radius, radius, M_PI / 2., M_PI);
				cairo_arc (cr, r.left + radius, r.top + radius, radius, M_PI, 1.5 * M_PI);
				cairo_close_path (cr);
				break;
			}
			case CGraphicsPath::Element::kCloseSubpath:
				cairo_close_path (cr);
				break;
		}
	}
}

void Context::drawGraphicsPath (CGraphicsPath* path, PathDrawMode mode, CGraphicsTransform* transformation)
{
	if (!path || (transformation && !isInvertible (*transformation)))
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	if (transformation)
	{
		cairo_matrix_t m = toCairo (*transformation);
		// Combined with the context's matrix, so the path's own transformation applies first and
		// the context's after it.
		cairo_transform (cr, &m);
	}
	addPath (*path);
	if (mode == kPathStroked)
	{
		// The stroke width is not transformed with the path.
		if (transformation)
		{
			// Points already added are held in surface coordinates, so putting back the context's
			// matrix affects only the pen.
			cairo_matrix_t m = toCairo (getCurrentTransform ());
			cairo_set_matrix (cr, &m);
		}
		setupStroke ();
		cairo_stroke (cr);
		return;
	}
	// For two nested circles drawn in the same direction, even-odd leaves a hole and winding fills
	// both.
	cairo_set_fill_rule (cr, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
	setSourceColor (getCurrentState ().fillColor);
	cairo_fill (cr);
}

void Context::fillLinearGradient (CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
                                  const CPoint& endPoint, bool evenOdd, CGraphicsTransform* transformation)
{
	if (!path || (transformation && !isInvertible (*transformation)))
		return;
	DrawBlock block (*this);
	if (!block)
		return;
	if (transformation)
	{
		cairo_matrix_t m = toCairo (*transformation);
		cairo_transform (cr, &m);
	}
	addPath (*path);
	cairo_pattern_t* pattern = cairo_pattern_create_linear (startPoint.x, startPoint.y, endPoint.x, endPoint.y);
	const double alpha = getCurrentState ().globalAlpha;
	// Global alpha is worked into every stop, because setSourceColor is not used for a gradient.
	for (const auto& stop : gradient.getColorStops ())
		cairo_pattern_add_color_stop_rgba (pattern, stop.first, stop.second.normRed (),
		                                   stop.second.normGreen (), stop.second.normBlue (),
		                                   stop.second.normAlpha () * alpha);
	// cairo ties the pattern to the matrix in force at this call, so the start and end points
	// follow the path's transformation too.
	cairo_set_source (cr, pattern);
	cairo_set_fill_rule (cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
	cairo_fill (cr);
	// The source holds its own reference; this releases the one from creation.
	cairo_pattern_destroy (pattern);
}

// --- pixels

bool Context::getPixel (int32_t x, int32_t y, CColor& color) const
{
	// Pending drawing must reach the memory before it is read directly. x and y are surface pixels
	// and are not transformed.
	cairo_surface_flush (surface);
	const int width = cairo_image_surface_get_width (surface);
	const int height = cairo_image_surface_get_height (surface);
	if (x < 0 || y < 0 || x >= width || y >= height)
		return false;
	const unsigned char* data = cairo_image_surface_get_data (surface);
	const int stride = cairo_image_surface_get_stride (surface);
	uint32_t pixel;
	// Rows are stride bytes apart, which may be more than four times the width. Each pixel is one
	// 32-bit word in native byte order with alpha in the top byte, so it is read whole and split
	// by shifts.
	std::memcpy (&pixel, data + y * stride + x * 4, sizeof (pixel));
	const uint32_t a = pixel >> 24;
	// Stored premultiplied; undo it with rounding.
	auto unpremultiply = [a] (uint32_t c) -> uint8_t {
		// For alpha 128 a stored 64 gives (64 * 255 + 64) / 128 = 128. Alpha 0 holds no colour and
		// would divide by zero.
		return a == 0 ? 0 : static_cast<uint8_t> ((c * 255 + a / 2) / a);
	};
	color = CColor (unpremultiply ((pixel >> 16) & 0xff), unpremultiply ((pixel >> 8) & 0xff),
	                unpremultiply (pixel & 0xff), static_cast<uint8_t> (a));
	return true;
}

bool Context::writePNG (UTF8StringPtr path) const
{
	cairo_surface_flush (surface);
	return path && cairo_surface_write_to_png (surface, path) == CAIRO_STATUS_SUCCESS;
}

} // namespace Cairo

SharedPointer<COffscreenContext> COffscreenContext::create (const CPoint& size, double scaleFactor)
{
	// Rounded up so that a partly covered pixel still has room: 10.5 at scale 1.5 is 15.75 and
	// gives 16.
	const auto width = static_cast<int32_t> (std::ceil (size.x * scaleFactor));
	const auto height = static_cast<int32_t> (std::ceil (size.y * scaleFactor));
	auto context = Cairo::Context::create (width, height, scaleFactor);
	// A size of zero or less, or a surface that cairo could not create, ends here as null.
	if (!context)
		return nullptr;
	// The new pointer takes its own reference before the local one lets go on return.
	return SharedPointer<COffscreenContext> (context.get ());
}

} // namespace VSTGUI
