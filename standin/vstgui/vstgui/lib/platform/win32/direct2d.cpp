#include "direct2d.h"

namespace VSTGUI {
namespace Direct2D {

// The factories are deliberately never released: releasing COM objects while the module is
// being unloaded (under the loader lock) is not safe, and they are cheap to keep.

ID2D1Factory* factory ()
{
	static ID2D1Factory* instance = [] {
		ID2D1Factory* created = nullptr;
		// Editors of several hosts' threads may share the module.
		if (FAILED (D2D1CreateFactory (D2D1_FACTORY_TYPE_MULTI_THREADED, &created)))
			return static_cast<ID2D1Factory*> (nullptr);
		return created;
	}();
	return instance;
}

IDWriteFactory* writeFactory ()
{
	static IDWriteFactory* instance = [] {
		IUnknown* created = nullptr;
		if (FAILED (DWriteCreateFactory (DWRITE_FACTORY_TYPE_SHARED, __uuidof (IDWriteFactory), &created)))
			return static_cast<IDWriteFactory*> (nullptr);
		return static_cast<IDWriteFactory*> (created);
	}();
	return instance;
}

IWICImagingFactory* imagingFactory ()
{
	static IWICImagingFactory* instance = [] {
		IWICImagingFactory* created = nullptr;
		HRESULT result = CoCreateInstance (CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
		                                   IID_PPV_ARGS (&created));
		// A host that has not started COM on its user-interface thread: start it the way such
		// threads need it.
		if (result == CO_E_NOTINITIALIZED && SUCCEEDED (CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED)))
			result = CoCreateInstance (CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS (&created));
		return SUCCEEDED (result) ? created : nullptr;
	}();
	return instance;
}

std::wstring toWide (UTF8StringPtr text)
{
	if (!text || !*text)
		return {};
	const int length = MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
	if (length <= 1)
		return {};
	std::wstring wide (static_cast<size_t> (length), L'\0');
	MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data (), length);
	wide.pop_back (); // the terminator
	return wide;
}

} // namespace Direct2D
} // namespace VSTGUI
