// How a frame on Linux reaches the host's run loop: the frame's X connection and its redraws
// are driven through handlers and timers registered here, with no thread of its own.
#pragma once

#include "../../vstguibase.h"
#include "../iplatformframe.h"

namespace VSTGUI {
namespace X11 {

struct IEventHandler
{
	virtual void onEvent () = 0;

protected:
	~IEventHandler () noexcept = default;
};

struct ITimerHandler
{
	virtual void onTimer () = 0;

protected:
	~ITimerHandler () noexcept = default;
};

// A run loop that calls handlers when a file descriptor is readable and timers periodically.
// Implementations must allow registering and unregistering from inside any callback.
class IRunLoop : virtual public IReference
{
public:
	virtual bool registerEventHandler (int fd, IEventHandler* handler) = 0;
	virtual bool unregisterEventHandler (IEventHandler* handler) = 0;
	virtual bool registerTimer (uint64_t intervalMilliseconds, ITimerHandler* handler) = 0;
	virtual bool unregisterTimer (ITimerHandler* handler) = 0;
};

// The run loop that CFrame::open uses when it gets no FrameConfig. The editor base sets it for
// the duration of its open call; each frame keeps its own reference.
class RunLoop
{
public:
	static void init (const SharedPointer<IRunLoop>& runLoop);
	static void exit ();
	static const SharedPointer<IRunLoop>& get ();
};

struct FrameConfig : IPlatformFrameConfig
{
	SharedPointer<IRunLoop> runLoop;
};

} // namespace X11
} // namespace VSTGUI
