// The draw context of the cairo backend: draws into an ARGB image in memory.
#pragma once

#include "../../coffscreencontext.h"
#include <cairo.h>

namespace VSTGUI {
namespace Cairo {

class Context final : public COffscreenContext
{
public:
	// A transparent image of width × height pixels, drawn into at the given scale; null if
	// cairo cannot make one.
	static SharedPointer<Context> create (int32_t width, int32_t height, double scale = 1.);

	cairo_surface_t* getSurface () const { return surface; }

	void drawLine (const LinePair& line) override;
	void drawPolygon (const PointList& polygonPointList, const CDrawStyle drawStyle = kDrawStroked) override;
	void drawRect (const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) override;
	void drawArc (const CRect& rect, const float startAngle1, const float endAngle2,
	              const CDrawStyle drawStyle = kDrawStroked) override;
	void drawEllipse (const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) override;
	void drawPoint (const CPoint& point, const CColor& color) override;
	void clearRect (const CRect& rect) override;
	void drawGraphicsPath (CGraphicsPath* path, PathDrawMode mode = kPathFilled,
	                       CGraphicsTransform* transformation = nullptr) override;
	void fillLinearGradient (CGraphicsPath* path, const CGradient& gradient, const CPoint& startPoint,
	                         const CPoint& endPoint, bool evenOdd = false,
	                         CGraphicsTransform* transformation = nullptr) override;
	void endDraw () override;

	bool getPixel (int32_t x, int32_t y, CColor& color) const override;
	bool writePNG (UTF8StringPtr path) const override;

	// Sets up cairo with the current clip, transform and draw mode for one drawing operation,
	// and restores it afterwards. Check it before drawing: false if nothing can be drawn.
	class DrawBlock
	{
	public:
		explicit DrawBlock (Context& context);
		~DrawBlock () noexcept;
		explicit operator bool () const { return drawable; }
		cairo_t* cr () const { return context.cr; }
		DrawBlock (const DrawBlock&) = delete;
		DrawBlock& operator= (const DrawBlock&) = delete;

	private:
		Context& context;
		bool drawable;
	};

	// The colour as cairo source, with the global alpha applied.
	void setSourceColor (const CColor& color);

private:
	Context (cairo_surface_t* surface, int32_t width, int32_t height);
	~Context () noexcept override;

	void setupStroke ();
	void fillAndStroke (CDrawStyle drawStyle);
	void addEllipticArc (const CRect& rect, double startAngle, double endAngle, bool clockwise);
	void addPath (const CGraphicsPath& path);

	cairo_surface_t* surface;
	cairo_t* cr;
};

} // namespace Cairo
} // namespace VSTGUI
