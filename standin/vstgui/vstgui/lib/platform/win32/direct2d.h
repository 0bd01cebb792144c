// Shared pieces of the Windows backend: the Direct2D, DirectWrite and WIC factories, and
// conversions from the toolkit's types to theirs.
#pragma once

#include "../../ccolor.h"
#include "../../cgraphicstransform.h"
#include "../../crect.h"
#include <d2d1.h>
#include <dwrite.h>
#include <string>
#include <wincodec.h>
#include <wrl/client.h>

namespace VSTGUI {
namespace Direct2D {

using Microsoft::WRL::ComPtr;

// A process-wide factory, held by the objects that draw or measure with it: made with the first
// holder and released with the last, so that no device or cache outlives its use (none is left
// for the process's exit to tear down). For the user-interface thread.
template <typename Factory>
class FactoryHold
{
public:
	FactoryHold ();
	~FactoryHold () noexcept;
	FactoryHold (const FactoryHold&) : FactoryHold () {}
	FactoryHold& operator= (const FactoryHold&) { return *this; }

	// The factory while any hold exists; null if the system cannot make one.
	static Factory* get () { return instance (); }

private:
	static Factory*& instance ();
	static int& holds ();
};

using D2DFactoryHold = FactoryHold<ID2D1Factory>;
using WriteFactoryHold = FactoryHold<IDWriteFactory>;
using ImagingFactoryHold = FactoryHold<IWICImagingFactory>;

inline ID2D1Factory* factory () { return D2DFactoryHold::get (); }
inline IDWriteFactory* writeFactory () { return WriteFactoryHold::get (); }
inline IWICImagingFactory* imagingFactory () { return ImagingFactoryHold::get (); }

// UTF-8 as the system's UTF-16; an empty string for null or malformed text.
std::wstring toWide (UTF8StringPtr text);

inline D2D1_COLOR_F toD2D (const CColor& color, float alpha = 1.f)
{
	return D2D1::ColorF (color.normRed<float> (), color.normGreen<float> (), color.normBlue<float> (),
	                     color.normAlpha<float> () * alpha);
}

inline D2D1_POINT_2F toD2D (const CPoint& p)
{
	return D2D1::Point2F (static_cast<float> (p.x), static_cast<float> (p.y));
}

inline D2D1_RECT_F toD2D (const CRect& r)
{
	return D2D1::RectF (static_cast<float> (r.left), static_cast<float> (r.top), static_cast<float> (r.right),
	                    static_cast<float> (r.bottom));
}

// Direct2D multiplies row vectors: x' = x·_11 + y·_21 + _31.
inline D2D1_MATRIX_3X2_F toD2D (const CGraphicsTransform& t)
{
	return D2D1::Matrix3x2F (static_cast<float> (t.m11), static_cast<float> (t.m21), static_cast<float> (t.m12),
	                         static_cast<float> (t.m22), static_cast<float> (t.dx), static_cast<float> (t.dy));
}

} // namespace Direct2D
} // namespace VSTGUI
