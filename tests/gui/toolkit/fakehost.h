// A host's side of the plug-in view for the tests: a plug frame with a run loop that calls
// handlers the simple way, from a snapshot of raw pointers taken before each round.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"
#include <algorithm>
#include <vector>

namespace ToolkitTest {

using namespace Steinberg;

class FakeHost : public FObject, public IPlugFrame, public Linux::IRunLoop
{
public:
	struct Timer
	{
		Linux::ITimerHandler* handler;
		Linux::TimerInterval interval;
	};
	struct EventHandler
	{
		Linux::IEventHandler* handler;
		Linux::FileDescriptor fd;
	};

	tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultFalse; }

	tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
	{
		eventHandlers.push_back ({handler, fd});
		return kResultTrue;
	}
	tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
	{
		return eraseIf (eventHandlers, [&] (const EventHandler& e) { return e.handler == handler; });
	}
	tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
	{
		timers.push_back ({handler, ms});
		return kResultTrue;
	}
	tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
	{
		return eraseIf (timers, [&] (const Timer& t) { return t.handler == handler; });
	}

	// One round: every timer registered when the round starts is called once.
	void fireTimers ()
	{
		auto snapshot = timers;
		for (auto& t : snapshot)
			t.handler->onTimer ();
	}
	void fireEventHandlers ()
	{
		auto snapshot = eventHandlers;
		for (auto& e : snapshot)
			e.handler->onFDIsSet (e.fd);
	}

	std::vector<Timer> timers;
	std::vector<EventHandler> eventHandlers;

	OBJ_METHODS (FakeHost, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (IPlugFrame)
		DEF_INTERFACE (Linux::IRunLoop)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	template <typename T, typename P>
	static tresult eraseIf (std::vector<T>& list, P predicate)
	{
		auto it = std::find_if (list.begin (), list.end (), predicate);
		if (it == list.end ())
			return kResultFalse;
		list.erase (it);
		return kResultTrue;
	}
};

// A plug frame without a run loop.
class PlugFrameWithoutRunLoop : public FObject, public IPlugFrame
{
public:
	tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultFalse; }
	OBJ_METHODS (PlugFrameWithoutRunLoop, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (IPlugFrame)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

} // namespace ToolkitTest
