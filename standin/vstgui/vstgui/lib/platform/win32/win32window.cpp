#include "win32window.h"

namespace VSTGUI {
namespace Win32 {

namespace {

constexpr const wchar_t* className = L"VSTGUIWindow";

// The module's own instance: window classes belong to it, and it may be loaded more than once
// with other copies of the toolkit beside it.
HINSTANCE moduleInstance ()
{
	HMODULE module = nullptr;
	GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
	                    reinterpret_cast<LPCWSTR> (&moduleInstance), &module);
	return module;
}

// Windows of the class that exist, from their first message to their last: the class is
// unregistered with the last one, so that no class outlives a module that the host unloads.
int windowCount = 0;

LRESULT CALLBACK windowProcedure (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	if (message == WM_NCCREATE)
	{
		++windowCount;
		auto create = reinterpret_cast<const CREATESTRUCTW*> (lParam);
		SetWindowLongPtrW (window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (create->lpCreateParams));
	}
	auto handler = reinterpret_cast<IMessageHandler*> (GetWindowLongPtrW (window, GWLP_USERDATA));
	const LRESULT result =
	    handler ? handler->onMessage (window, message, wParam, lParam) : DefWindowProcW (window, message, wParam, lParam);
	// The window is gone, also when its parent took it along: its handler has been told.
	if (message == WM_NCDESTROY)
	{
		SetWindowLongPtrW (window, GWLP_USERDATA, 0);
		--windowCount;
	}
	return result;
}

bool registerClass ()
{
	if (windowCount > 0)
		return true;
	// A registration left by windows that went with their parent goes first.
	UnregisterClassW (className, moduleInstance ());
	WNDCLASSEXW windowClass {};
	windowClass.cbSize = sizeof (windowClass);
	windowClass.lpfnWndProc = &windowProcedure;
	windowClass.hInstance = moduleInstance ();
	windowClass.hCursor = LoadCursorW (nullptr, MAKEINTRESOURCEW (32512)); // IDC_ARROW
	windowClass.lpszClassName = className;
	return RegisterClassExW (&windowClass) != 0;
}

void unregisterClass ()
{
	if (windowCount == 0)
		UnregisterClassW (className, moduleInstance ());
}

} // namespace

HWND createWindow (IMessageHandler* handler, DWORD style, HWND parent, const RECT& rect)
{
	if (!registerClass ())
		return nullptr;
	HWND window = CreateWindowExW (0, className, L"", style, rect.left, rect.top, rect.right - rect.left,
	                               rect.bottom - rect.top, parent, nullptr, moduleInstance (), handler);
	if (!window)
		unregisterClass ();
	return window;
}

void destroyWindow (HWND window)
{
	if (!window || !IsWindow (window))
		return;
	// Its handler may be going away: it hears nothing of the destruction.
	SetWindowLongPtrW (window, GWLP_USERDATA, 0);
	DestroyWindow (window);
	unregisterClass ();
}

} // namespace Win32
} // namespace VSTGUI
