// Native windows of the Windows backend. They share one window class of the module, which is
// registered while any of them exists, and each hands its messages to the object behind it.
#pragma once

#include <windows.h>

namespace VSTGUI {
namespace Win32 {

class IMessageHandler
{
public:
	// Called for every message of the window; DefWindowProc answers what this does not. The
	// last is WM_NCDESTROY when something else, such as the parent, destroys the window.
	virtual LRESULT onMessage (HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
	~IMessageHandler () noexcept = default;
};

// A window of the given style inside parent (HWND_MESSAGE for one that only receives messages)
// at rect in the parent's client coordinates; null on failure.
HWND createWindow (IMessageHandler* handler, DWORD style, HWND parent, const RECT& rect);

// Stops the window's messages from reaching its handler and destroys it, with its timers and
// queued messages.
void destroyWindow (HWND window);

} // namespace Win32
} // namespace VSTGUI
