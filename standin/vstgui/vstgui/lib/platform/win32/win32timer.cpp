#include "win32timer.h"

namespace VSTGUI {
namespace Win32 {

namespace {
constexpr UINT_PTR timerId = 1;
}

Timer::Timer (uint32_t intervalMilliseconds, ITimerHandler* handler) : handler (handler)
{
	window = createWindow (this, 0, HWND_MESSAGE, RECT {});
	if (window && !SetTimer (window, timerId, intervalMilliseconds, nullptr))
	{
		destroyWindow (window);
		window = nullptr;
	}
}

Timer::~Timer () noexcept
{
	// Destroying the window ends its timer and drops its queued messages.
	destroyWindow (window);
}

LRESULT Timer::onMessage (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	if (message == WM_NCDESTROY)
		window = nullptr;
	if (message == WM_TIMER && wParam == timerId)
	{
		// The last use of this object: the handler may destroy it.
		handler->onTimer ();
		return 0;
	}
	return DefWindowProcW (hwnd, message, wParam, lParam);
}

} // namespace Win32
} // namespace VSTGUI
