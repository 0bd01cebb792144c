// A timer on the Windows message loop: a window that only receives messages carries it, so that
// a timer ended from inside its own callback, or with messages still queued, is never called
// again.
#pragma once

#include "win32window.h"
#include <cstdint>

namespace VSTGUI {
namespace Win32 {

struct ITimerHandler
{
	virtual void onTimer () = 0;

protected:
	~ITimerHandler () noexcept = default;
};

class Timer final : public IMessageHandler
{
public:
	// Calls handler every interval milliseconds from this thread's message loop until the timer
	// is destroyed. The handler may destroy the timer from inside its call.
	Timer (uint32_t intervalMilliseconds, ITimerHandler* handler);
	~Timer () noexcept;
	Timer (const Timer&) = delete;
	Timer& operator= (const Timer&) = delete;

	// False if the system refused the timer.
	bool isRunning () const { return window != nullptr; }

	LRESULT onMessage (HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
	ITimerHandler* handler;
	HWND window {nullptr};
};

} // namespace Win32
} // namespace VSTGUI
