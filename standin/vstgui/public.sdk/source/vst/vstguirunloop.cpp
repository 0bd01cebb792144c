#include "vstguirunloop.h"

#if SMTG_OS_LINUX
#include "base/source/fobject.h"
#include <algorithm>

namespace Steinberg {

// The ids of the handler interfaces that only a view on Linux needs (the view and frame
// interfaces' ids come with the class factory).
namespace Linux {
DEF_CLASS_IID (IEventHandler)
DEF_CLASS_IID (ITimerHandler)
} // namespace Linux

namespace Vst {

// What the host calls: forwards to one toolkit handler or timer until it is detached.
class RunLoop::HostHandler final : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
	HostHandler (RunLoop* owner, VSTGUI::X11::IEventHandler* handler, int fd)
	: owner (owner), eventHandler (handler), fd (fd)
	{
	}
	HostHandler (RunLoop* owner, VSTGUI::X11::ITimerHandler* handler, uint64_t interval)
	: owner (owner), timerHandler (handler), interval (interval)
	{
	}

	void* target () const
	{
		return eventHandler ? static_cast<void*> (eventHandler) : static_cast<void*> (timerHandler);
	}
	bool isTimer () const { return interval != 0; }
	bool isDetached () const { return detached; }
	// No more calls reach the toolkit handler.
	void detach () { detached = true; }

	void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
	{
		if (detached || !eventHandler)
			return;
		Dispatch dispatch (*this);
		eventHandler->onEvent ();
	}
	void PLUGIN_API onTimer () override
	{
		if (detached || !timerHandler)
			return;
		Dispatch dispatch (*this);
		timerHandler->onTimer ();
	}

	OBJ_METHODS (HostHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::IEventHandler)
		DEF_INTERFACE (Linux::ITimerHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	// Keeps this object and the run loop alive through the callback, and lets the run loop
	// apply what the callback changed once it is over.
	struct Dispatch
	{
		explicit Dispatch (HostHandler& handler) : handler (handler), owner (handler.owner)
		{
			handler.addRef ();
			owner->remember ();
			owner->dispatchBegin ();
		}
		~Dispatch () noexcept
		{
			owner->dispatchEnd ();
			owner->forget ();
			handler.release ();
		}
		HostHandler& handler;
		RunLoop* owner;
	};

	RunLoop* owner;
	VSTGUI::X11::IEventHandler* eventHandler {nullptr};
	VSTGUI::X11::ITimerHandler* timerHandler {nullptr};
	bool detached {false};

public:
	const int fd {-1};
	const uint64_t interval {0};
	bool registered {false}; // the host knows it
	bool pendingAdd {false}; // registered during a callback: the host is told afterwards
};

RunLoop::RunLoop (Linux::IRunLoop* hostRunLoop) : host (hostRunLoop)
{
	if (host)
		host->addRef ();
}

RunLoop::~RunLoop () noexcept
{
	unregisterAll ();
	for (auto handler : retired)
		handler->release ();
	if (host)
		host->release ();
}

bool RunLoop::add (HostHandler* handler)
{
	handlers.push_back (handler);
	if (dispatchDepth > 0)
	{
		handler->pendingAdd = true;
		return true;
	}
	const tresult result = handler->isTimer () ? host->registerTimer (handler, handler->interval)
	                                           : host->registerEventHandler (handler, handler->fd);
	if (result != kResultTrue)
	{
		handlers.erase (std::find (handlers.begin (), handlers.end (), handler));
		handler->release ();
		return false;
	}
	handler->registered = true;
	return true;
}

bool RunLoop::registerEventHandler (int fd, VSTGUI::X11::IEventHandler* handler)
{
	if (!host || !handler || fd < 0)
		return false;
	return add (new HostHandler (this, handler, fd));
}

bool RunLoop::registerTimer (uint64_t intervalMilliseconds, VSTGUI::X11::ITimerHandler* handler)
{
	if (!host || !handler)
		return false;
	return add (new HostHandler (this, handler, intervalMilliseconds > 0 ? intervalMilliseconds : 1));
}

bool RunLoop::remove (void* target)
{
	auto it = std::find_if (handlers.begin (), handlers.end (), [&] (HostHandler* h) {
		return !h->isDetached () && h->target () == target;
	});
	if (it == handlers.end ())
		return false;
	(*it)->detach ();
	if (dispatchDepth == 0)
		sweep ();
	return true;
}

bool RunLoop::unregisterEventHandler (VSTGUI::X11::IEventHandler* handler) { return remove (handler); }

bool RunLoop::unregisterTimer (VSTGUI::X11::ITimerHandler* handler) { return remove (handler); }

void RunLoop::dispatchBegin () { ++dispatchDepth; }

void RunLoop::dispatchEnd ()
{
	if (--dispatchDepth == 0)
		sweep ();
}

// Outside any callback: tells the host what changed and frees what was removed. Host calls may
// call back into us; whatever those callbacks change is handled in the next round.
void RunLoop::sweep ()
{
	if (sweeping)
		return;
	sweeping = true;
	for (;;)
	{
		std::vector<HostHandler*> removed;
		std::vector<HostHandler*> added;
		for (auto it = handlers.begin (); it != handlers.end ();)
		{
			HostHandler* handler = *it;
			if (handler->isDetached ())
			{
				removed.push_back (handler);
				it = handlers.erase (it);
				continue;
			}
			if (handler->pendingAdd)
			{
				handler->pendingAdd = false;
				handler->addRef ();
				added.push_back (handler);
			}
			++it;
		}
		if (removed.empty () && added.empty ())
			break;
		for (auto handler : removed)
		{
			if (handler->registered)
			{
				handler->registered = false;
				if (handler->isTimer ())
					host->unregisterTimer (handler);
				else
					host->unregisterEventHandler (handler);
			}
			retired.push_back (handler);
		}
		for (auto handler : added)
		{
			if (!handler->isDetached ())
			{
				const tresult result = handler->isTimer ()
				                           ? host->registerTimer (handler, handler->interval)
				                           : host->registerEventHandler (handler, handler->fd);
				handler->registered = result == kResultTrue;
				// Refused by the host: it can never be called, so it goes.
				if (!handler->registered)
					handler->detach ();
			}
			handler->release ();
		}
	}
	sweeping = false;
}

void RunLoop::unregisterAll ()
{
	for (auto handler : handlers)
		handler->detach ();
	if (dispatchDepth == 0)
		sweep ();
}

size_t RunLoop::activeCount () const
{
	return static_cast<size_t> (std::count_if (handlers.begin (), handlers.end (),
	                                           [] (HostHandler* h) { return !h->isDetached (); }));
}

} // namespace Vst
} // namespace Steinberg
#endif
