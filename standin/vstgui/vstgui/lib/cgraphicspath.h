#pragma once

#include "cgraphicstransform.h"
#include <vector>

namespace VSTGUI {

// A vector path, recorded as elements that the platform draw context replays.
class CGraphicsPath : public CBaseObject
{
public:
	struct Element
	{
		enum Type
		{
			kBeginSubpath,
			kLine,
			kBezierCurve,
			kArc,
			kEllipse,
			kRect,
			kRoundRect,
			kCloseSubpath
		};
		Type type;
		CRect rect;                 // arc, ellipse, rect, round rect
		CPoint point;               // begin, line, bezier end
		CPoint control1, control2;  // bezier
		double startAngle {0.};     // arc, degrees clockwise from +x
		double endAngle {0.};
		bool clockwise {true};
		CCoord radius {0.};         // round rect
	};
	using ElementList = std::vector<Element>;

	CGraphicsPath () = default;

	void beginSubpath (const CPoint& start);
	void addLine (const CPoint& to);
	void addBezierCurve (const CPoint& control1, const CPoint& control2, const CPoint& end);
	void addArc (const CRect& rect, double startAngle, double endAngle, bool clockwise);
	void addEllipse (const CRect& rect);
	void addRect (const CRect& rect);
	void addRoundRect (const CRect& rect, CCoord radius);
	void closeSubpath ();

	const ElementList& getElements () const { return elements; }
	bool empty () const { return elements.empty (); }

private:
	ElementList elements;
};

} // namespace VSTGUI
