// Reference counting and the small shared types of the toolkit.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace VSTGUI {

using CCoord = double;
using UTF8StringPtr = const char*;
using IdStringPtr = const char*;

//------------------------------------------------------------------------
// Objects shared between owners: the last forget() deletes.
class IReference
{
public:
	virtual void remember () = 0;
	virtual void forget () = 0;
	virtual ~IReference () noexcept = default;
};

template <typename Counter>
class ReferenceCounted : virtual public IReference
{
public:
	ReferenceCounted () = default;
	// A copy is a new object with its own single reference.
	ReferenceCounted (const ReferenceCounted&) {}
	ReferenceCounted& operator= (const ReferenceCounted&) { return *this; }

	void remember () override { ++nbReference; }
	void forget () override
	{
		if (--nbReference == 0)
		{
			beforeDelete ();
			delete this;
		}
	}
	int32_t getNbReference () const { return nbReference; }

protected:
	virtual void beforeDelete () {}

private:
	Counter nbReference {1};
};

using NonAtomicReferenceCounted = ReferenceCounted<int32_t>;
using AtomicReferenceCounted = ReferenceCounted<std::atomic<int32_t>>;

//------------------------------------------------------------------------
enum CMessageResult
{
	kMessageUnknown = 0,
	kMessageNotified = 1
};

// Base of every view, control, font and gradient.
class CBaseObject : public NonAtomicReferenceCounted
{
public:
	CBaseObject () = default;
	CBaseObject (const CBaseObject&) : NonAtomicReferenceCounted () {}
	CBaseObject& operator= (const CBaseObject&) { return *this; }
	~CBaseObject () noexcept override = default;

	virtual CMessageResult notify (CBaseObject* /*sender*/, IdStringPtr /*message*/)
	{
		return kMessageUnknown;
	}
	// A new object of the same class (nullptr where copying makes no sense).
	virtual CBaseObject* newCopy () const { return nullptr; }
};

#define CLASS_METHODS(name, parent) \
	CBaseObject* newCopy () const override { return new name (*this); }
#define CLASS_METHODS_NOCOPY(name, parent) \
	CBaseObject* newCopy () const override { return nullptr; }
#define CLASS_METHODS_VIRTUAL(name, parent) CBaseObject* newCopy () const override = 0;

//------------------------------------------------------------------------
// Holds one reference to a reference-counted object.
template <class I>
class SharedPointer
{
public:
	SharedPointer () noexcept = default;
	SharedPointer (I* ptr, bool remember = true) noexcept : ptr (ptr)
	{
		if (ptr && remember)
			ptr->remember ();
	}
	SharedPointer (const SharedPointer& other) noexcept : SharedPointer (other.ptr) {}
	template <class T>
	SharedPointer (const SharedPointer<T>& other) noexcept : SharedPointer (other.get ())
	{
	}
	SharedPointer (SharedPointer&& other) noexcept : ptr (std::exchange (other.ptr, nullptr)) {}
	~SharedPointer () noexcept
	{
		if (ptr)
			ptr->forget ();
	}

	SharedPointer& operator= (I* newPtr) noexcept
	{
		if (newPtr != ptr)
		{
			if (newPtr)
				newPtr->remember ();
			if (ptr)
				ptr->forget ();
			ptr = newPtr;
		}
		return *this;
	}
	SharedPointer& operator= (const SharedPointer& other) noexcept { return *this = other.ptr; }
	SharedPointer& operator= (SharedPointer&& other) noexcept
	{
		if (this != &other)
		{
			if (ptr)
				ptr->forget ();
			ptr = std::exchange (other.ptr, nullptr);
		}
		return *this;
	}

	I* get () const noexcept { return ptr; }
	I* operator-> () const noexcept { return ptr; }
	I& operator* () const noexcept { return *ptr; }
	operator I* () const noexcept { return ptr; }
	explicit operator bool () const noexcept { return ptr != nullptr; }

	template <class T>
	T* cast () const
	{
		return dynamic_cast<T*> (ptr);
	}

private:
	I* ptr {nullptr};
};

// Takes over the reference that creating the object gave.
template <class I>
SharedPointer<I> owned (I* p) noexcept
{
	return SharedPointer<I> (p, false);
}

template <class I, typename... Args>
SharedPointer<I> makeOwned (Args&&... args)
{
	return SharedPointer<I> (new I (std::forward<Args> (args)...), false);
}

// Keeps an object alive for the duration of a call into it.
class CBaseObjectGuard
{
public:
	explicit CBaseObjectGuard (IReference* obj) : obj (obj)
	{
		if (obj)
			obj->remember ();
	}
	~CBaseObjectGuard () noexcept
	{
		if (obj)
			obj->forget ();
	}
	CBaseObjectGuard (const CBaseObjectGuard&) = delete;
	CBaseObjectGuard& operator= (const CBaseObjectGuard&) = delete;

private:
	IReference* obj;
};

} // namespace VSTGUI
