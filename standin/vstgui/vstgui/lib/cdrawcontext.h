#pragma once

#include "ccolor.h"
#include "cfont.h"
#include "cgraphicstransform.h"
#include "clinestyle.h"
#include <stack>
#include <utility>
#include <vector>

namespace VSTGUI {

enum CDrawModeFlags : uint32_t
{
	kAliasing = 0,
	kAntiAliasing = 1,
	// Without it, lines and rectangles are aligned to whole pixels.
	kNonIntegralMode = 0xF000000
};

class CDrawMode
{
public:
	constexpr CDrawMode (uint32_t mode = kAliasing) : mode (mode) {}
	constexpr uint32_t modeIgnoringIntegralMode () const { return mode & ~kNonIntegralMode; }
	constexpr bool integralMode () const { return (mode & kNonIntegralMode) == 0; }
	constexpr bool antiAliasing () const { return modeIgnoringIntegralMode () == kAntiAliasing; }
	constexpr uint32_t operator() () const { return mode; }
	constexpr bool operator== (const CDrawMode& o) const { return mode == o.mode; }
	constexpr bool operator!= (const CDrawMode& o) const { return mode != o.mode; }

private:
	uint32_t mode;
};

// Draws into a surface. This base keeps the drawing state (colours, line, font, clip, transform
// stack); a platform subclass does the drawing. Coordinates are those of the current transform.
class CDrawContext : public CBaseObject
{
public:
	using LinePair = std::pair<CPoint, CPoint>;
	using LineList = std::vector<LinePair>;
	using PointList = std::vector<CPoint>;

	enum PathDrawMode
	{
		kPathFilled,
		kPathFilledEvenOdd,
		kPathStroked
	};

	// Pushes a transform for the lifetime of the object.
	struct Transform
	{
		Transform (CDrawContext& context, const CGraphicsTransform& transformation);
		~Transform () noexcept;
		Transform (const Transform&) = delete;
		Transform& operator= (const Transform&) = delete;

	private:
		CDrawContext& context;
		bool transformed;
	};

	// --- state
	void setDrawMode (CDrawMode mode) { currentState.drawMode = mode; }
	CDrawMode getDrawMode () const { return currentState.drawMode; }
	void setLineWidth (CCoord width) { currentState.frameWidth = width; }
	CCoord getLineWidth () const { return currentState.frameWidth; }
	void setLineStyle (const CLineStyle& style) { currentState.lineStyle = style; }
	const CLineStyle& getLineStyle () const { return currentState.lineStyle; }
	void setFillColor (const CColor& color) { currentState.fillColor = color; }
	CColor getFillColor () const { return currentState.fillColor; }
	void setFrameColor (const CColor& color) { currentState.frameColor = color; }
	CColor getFrameColor () const { return currentState.frameColor; }
	void setFontColor (const CColor& color) { currentState.fontColor = color; }
	CColor getFontColor () const { return currentState.fontColor; }
	// size > 0 or style != -1 draw with a copy of the font changed accordingly.
	void setFont (const CFontRef font, const CCoord& size = 0, const int32_t& style = -1);
	CFontRef getFont () const { return currentState.font; }
	void setGlobalAlpha (float newAlpha) { currentState.globalAlpha = newAlpha; }
	float getGlobalAlpha () const { return currentState.globalAlpha; }

	// The clip rectangle, in current coordinates (kept in surface coordinates).
	void setClipRect (const CRect& clip);
	CRect& getClipRect (CRect& clip) const;
	void resetClipRect ();

	void saveGlobalState ();
	void restoreGlobalState ();

	const CGraphicsTransform& getCurrentTransform () const { return transformStack.top (); }
	const CRect& getSurfaceRect () const { return surfaceRect; }
	CCoord getHairlineSize () const { return 1.; }

	// --- primitives
	void drawLine (const CPoint& start, const CPoint& end) { drawLine (std::make_pair (start, end)); }
	virtual void drawLine (const LinePair& line) = 0;
	virtual void drawLines (const LineList& lines);
	virtual void drawPolygon (const PointList& polygonPointList, const CDrawStyle drawStyle = kDrawStroked) = 0;
	virtual void drawRect (const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) = 0;
	// Angles in degrees, clockwise from the positive x axis; the arc runs clockwise.
	virtual void drawArc (const CRect& rect, const float startAngle1, const float endAngle2,
	                      const CDrawStyle drawStyle = kDrawStroked) = 0;
	virtual void drawEllipse (const CRect& rect, const CDrawStyle drawStyle = kDrawStroked) = 0;
	virtual void drawPoint (const CPoint& point, const CColor& color) = 0;
	virtual void clearRect (const CRect& rect) = 0;

	// --- text, in the font colour
	// Horizontally aligned in the rectangle, vertically centred on the font's cap height.
	void drawString (UTF8StringPtr string, const CRect& rect, const CHoriTxtAlign hAlign = kCenterText,
	                 bool antialias = true);
	// Starting at the baseline point.
	void drawString (UTF8StringPtr string, const CPoint& point, bool antialias = true);
	CCoord getStringWidth (UTF8StringPtr string);

	// --- paths (created with one reference for the caller)
	CGraphicsPath* createGraphicsPath ();
	CGraphicsPath* createRoundRectGraphicsPath (const CRect& size, CCoord radius);
	virtual void drawGraphicsPath (CGraphicsPath* path, PathDrawMode mode = kPathFilled,
	                               CGraphicsTransform* transformation = nullptr) = 0;
	virtual void fillLinearGradient (CGraphicsPath* path, const CGradient& gradient,
	                                 const CPoint& startPoint, const CPoint& endPoint,
	                                 bool evenOdd = false,
	                                 CGraphicsTransform* transformation = nullptr) = 0;

	virtual void beginDraw () {}
	virtual void endDraw () {}

protected:
	explicit CDrawContext (const CRect& surfaceRect);
	~CDrawContext () noexcept override;

	void pushTransform (const CGraphicsTransform& transformation);
	void popTransform ();

	// For the platform subclasses. In integral mode, points on whole pixels (in surface
	// coordinates; under a scaling transform, on whole scaled pixels): strokes of odd width run
	// along pixel centres, a rectangle's stroke along the pixels just inside its edges.
	CPoint alignForStroke (const CPoint& p) const;
	CPoint alignRectForStroke (const CPoint& p, bool bottomRight) const;
	CPoint alignForFill (const CPoint& p) const;

	struct State
	{
		SharedPointer<CFontDesc> font;
		CColor frameColor {kWhiteCColor};
		CColor fillColor {kBlackCColor};
		CColor fontColor {kWhiteCColor};
		CCoord frameWidth {1.};
		CLineStyle lineStyle {kLineSolid};
		CDrawMode drawMode {kAliasing};
		CRect clipRect; // surface coordinates
		float globalAlpha {1.f};
	};
	const State& getCurrentState () const { return currentState; }

private:
	CRect surfaceRect;
	State currentState;
	std::stack<State> globalStatesStack;
	std::stack<CGraphicsTransform> transformStack;
};

} // namespace VSTGUI
