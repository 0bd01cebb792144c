/*
 * Makes the Direct2D, DirectWrite and WIC factories on demand, counts their holders, and converts
 * UTF-8 text to UTF-16. The first hold of a type calls the matching makeFactory, and the end of
 * the last hold releases the result. Count and pointer are plain statics without a lock.
 */
#include "direct2d.h"

namespace VSTGUI {
namespace Direct2D {

namespace {

template <typename Factory> Factory* makeFactory ();

template <> ID2D1Factory* makeFactory ()
{
	ID2D1Factory* created = nullptr;
	// Editors of several hosts' threads may share the module.
	return SUCCEEDED (D2D1CreateFactory (D2D1_FACTORY_TYPE_MULTI_THREADED, &created)) ? created : nullptr;
}

template <> IDWriteFactory* makeFactory ()
{
	// DWriteCreateFactory hands back an IUnknown, but the pointer is the interface asked for by
	// its id, so the static cast needs no QueryInterface.
	IUnknown* created = nullptr;
	if (FAILED (DWriteCreateFactory (DWRITE_FACTORY_TYPE_SHARED, __uuidof (IDWriteFactory), &created)))
		return nullptr;
	return static_cast<IDWriteFactory*> (created);
}

template <> IWICImagingFactory* makeFactory ()
{
	IWICImagingFactory* created = nullptr;
	HRESULT result = CoCreateInstance (CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS (&created));
	// A host that has not started COM on its user-interface thread: start it the way such
	// threads need it.
	if (result == CO_E_NOTINITIALIZED && SUCCEEDED (CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED)))
		result = CoCreateInstance (CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS (&created));
	return SUCCEEDED (result) ? created : nullptr;
}

} // namespace

template <typename Factory>
Factory*& FactoryHold<Factory>::instance ()
{
	// One pointer for each Factory type, as each instantiation has its own static.
	static Factory* factory = nullptr;
	return factory;
}

template <typename Factory>
int& FactoryHold<Factory>::holds ()
{
	static int count = 0;
	return count;
}

template <typename Factory>
FactoryHold<Factory>::FactoryHold ()
{
	// The count rises even if creation fails: instance stays null, and the next attempt comes only
	// after the count has returned to 0.
	if (holds ()++ == 0)
		instance () = makeFactory<Factory> ();
}

template <typename Factory>
FactoryHold<Factory>::~FactoryHold () noexcept
{
	if (--holds () == 0 && instance ())
	{
		instance ()->Release ();
		instance () = nullptr;
	}
}

// The members are defined in this source file, so other files can link only to the types
// instantiated here.
template class FactoryHold<ID2D1Factory>;
template class FactoryHold<IDWriteFactory>;
template class FactoryHold<IWICImagingFactory>;

std::wstring toWide (UTF8StringPtr text)
{
	if (!text || !*text)
		return {};
	// The length -1 makes the count include the terminator: "abc" gives 4. A failure gives 0, so
	// the next test catches both malformed and empty text.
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
