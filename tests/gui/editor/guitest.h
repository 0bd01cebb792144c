// Offscreen drawing and pixel access for the tests of the editor's views.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "vstgui/vstgui.h"

namespace VSTGUI {

inline void PrintTo(const CColor& color, std::ostream* out)
{
  *out << "(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ", "
       << int(color.alpha) << ")";
}

} // namespace VSTGUI

namespace GuiTest {

using namespace VSTGUI;

const CColor black(0, 0, 0, 255);
const CColor white(255, 255, 255, 255);
const CColor blue(11, 164, 241, 255);
const CColor orange(252, 192, 79, 255);
const CColor red(252, 128, 128, 255);
const CColor lightGrey(238, 238, 238, 255);

// An image of the given size, cleared to `background`, with the view drawn on it.
inline SharedPointer<COffscreenContext> drawOffscreen(CView& view, CPoint size,
                                                      CColor background = white)
{
  auto context = COffscreenContext::create(size);
  if (!context) return context;
  context->beginDraw();
  context->setFillColor(background);
  context->drawRect(CRect(CPoint(0, 0), size), kDrawFilled);
  view.draw(context);
  context->endDraw();
  return context;
}

inline CColor pixelAt(const COffscreenContext& image, int32_t x, int32_t y)
{
  CColor color;
  EXPECT_TRUE(image.getPixel(x, y, color)) << "pixel (" << x << ", " << y << ") outside";
  return color;
}

// Whether any pixel in the rectangle (right and bottom excluded) differs from `background`.
inline bool hasInk(const COffscreenContext& image, const CRect& area, CColor background = white)
{
  for (int32_t y = int32_t(area.top); y < int32_t(area.bottom); ++y)
    for (int32_t x = int32_t(area.left); x < int32_t(area.right); ++x) {
      CColor color;
      if (image.getPixel(x, y, color) && color != background) return true;
    }
  return false;
}

// Whether two images agree on every pixel of the area.
inline bool sameArea(const COffscreenContext& a, const COffscreenContext& b, const CRect& area)
{
  for (int32_t y = int32_t(area.top); y < int32_t(area.bottom); ++y)
    for (int32_t x = int32_t(area.left); x < int32_t(area.right); ++x) {
      CColor ca, cb;
      if (a.getPixel(x, y, ca) != b.getPixel(x, y, cb) || ca != cb) return false;
    }
  return true;
}

} // namespace GuiTest
