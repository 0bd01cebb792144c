#pragma once

#include "cpoint.h"

namespace VSTGUI {

// Image content is not supported by this toolkit: a bitmap is only a size, and the views that
// accept one draw without it.
class CBitmap : public CBaseObject
{
public:
	explicit CBitmap (const CPoint& size) : size (size) {}
	CCoord getWidth () const { return size.x; }
	CCoord getHeight () const { return size.y; }

private:
	CPoint size;
};

} // namespace VSTGUI
