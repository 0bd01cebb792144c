// Forward declarations and the enumerations shared by views, controls and draw contexts.
#pragma once

#include "vstguibase.h"

namespace VSTGUI {

struct CPoint;
struct CRect;
struct CColor;
struct CButtonState;
struct CGraphicsTransform;
class CLineStyle;
class CDrawMode;
class UTF8String;
class CBitmap;
class CFontDesc;
class CGradient;
class CGraphicsPath;
class CDrawContext;
class COffscreenContext;
class CView;
class CViewContainer;
class CFrame;
class CControl;
class IControlListener;
class IMouseObserver;
class VSTGUIEditorInterface;
class IPlatformFrame;
class IPlatformFrameCallback;
class IPlatformFont;
struct IPlatformFrameConfig;

using CFontRef = CFontDesc*;
using ModalViewSessionID = uint32_t; // 0: no session

// What a view made of a mouse event.
enum CMouseEventResult
{
	kMouseEventNotImplemented = 0,
	kMouseEventHandled,
	kMouseEventNotHandled,
	kMouseDownEventHandledButDontNeedMovedOrUpEvents,
	kMouseMoveEventHandledButDontNeedMoreEvents
};

enum CHoriTxtAlign
{
	kLeftText = 0,
	kCenterText,
	kRightText
};

enum CDrawStyle
{
	kDrawStroked = 0,
	kDrawFilled,
	kDrawFilledAndStroked
};

enum CTxtFace
{
	kNormalFace = 0,
	kBoldFace = 1 << 1,
	kItalicFace = 1 << 2,
	kUnderlineFace = 1 << 3,
	kStrikethroughFace = 1 << 4
};

// The kind of native parent handed to CFrame::open.
enum class PlatformType : int32_t
{
	kHWND,
	kWindowRef,
	kNSView,
	kUIView,
	kHWNDTopLevel,
	kX11EmbedWindowID,
	kDefaultNative = -1
};

} // namespace VSTGUI
