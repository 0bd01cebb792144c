// The draw context of the Windows backend: Direct2D drawing into a 32-bit premultiplied image
// in memory (a WIC bitmap), which the window shows and tests can read.
#pragma once

#include "../../coffscreencontext.h"
#include "direct2d.h"

namespace VSTGUI {
namespace Direct2D {

class Context final : public COffscreenContext
{
public:
	// A transparent image of width × height pixels, drawn into at the given scale; null if
	// Direct2D cannot make one.
	static SharedPointer<Context> create (int32_t width, int32_t height, double scale = 1.);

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
	// Drawing opens a Direct2D drawing session by itself; this ends it, so that the image is
	// complete.
	void endDraw () override;

	bool getPixel (int32_t x, int32_t y, CColor& color) const override;
	bool writePNG (UTF8StringPtr path) const override;

	// The image with everything drawn so far: premultiplied blue, green, red, alpha.
	IWICBitmap* getBitmap () const;

	// Sets up the render target with the current clip, transform and draw mode for one drawing
	// operation, and restores it afterwards. Check it before drawing: false if nothing can be
	// drawn.
	class DrawBlock
	{
	public:
		explicit DrawBlock (Context& context);
		~DrawBlock () noexcept;
		explicit operator bool () const { return drawable; }
		ID2D1RenderTarget* target () const { return context.target.Get (); }
		DrawBlock (const DrawBlock&) = delete;
		DrawBlock& operator= (const DrawBlock&) = delete;

	private:
		Context& context;
		bool drawable;
	};

	// A brush of the colour with the global alpha applied; null if the target refuses.
	ComPtr<ID2D1SolidColorBrush> createBrush (const CColor& color);

private:
	Context (ComPtr<IWICBitmap> bitmap, ComPtr<ID2D1RenderTarget> target, int32_t width, int32_t height);
	~Context () noexcept override;

	void beginSession () const;
	void endSession () const;
	ComPtr<ID2D1StrokeStyle> createStrokeStyle () const;
	void stroke (ID2D1Geometry* geometry);
	void fillAndStroke (ID2D1Geometry* geometry, CDrawStyle drawStyle);
	ComPtr<ID2D1PathGeometry> createPath (const CGraphicsPath& path, bool evenOdd) const;

	// First, so that the factories outlast what was made with them.
	D2DFactoryHold d2dHold;
	ImagingFactoryHold imagingHold;
	ComPtr<IWICBitmap> bitmap;
	ComPtr<ID2D1RenderTarget> target;
	mutable bool inSession {false};
};

} // namespace Direct2D
} // namespace VSTGUI
