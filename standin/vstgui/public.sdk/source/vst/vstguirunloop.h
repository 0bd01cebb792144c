// Linux: the toolkit's run-loop interface on top of the host's Steinberg::Linux::IRunLoop.
#pragma once

#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include <vector>

#if SMTG_OS_LINUX
namespace Steinberg {
namespace Vst {

// Each toolkit handler and timer gets a host-side handler object. Handlers and timers may be
// registered and unregistered from inside any callback: while the host is calling into us,
// changes are only marked (a removed one is never called again), and the host is told once the
// callback is over. Host-side objects live as long as the run loop, so a host that still holds
// one from its current round of calls can call it safely: it does nothing.
class RunLoop final : public VSTGUI::X11::IRunLoop, public VSTGUI::NonAtomicReferenceCounted
{
public:
	explicit RunLoop (Linux::IRunLoop* hostRunLoop);

	bool registerEventHandler (int fd, VSTGUI::X11::IEventHandler* handler) override;
	bool unregisterEventHandler (VSTGUI::X11::IEventHandler* handler) override;
	bool registerTimer (uint64_t intervalMilliseconds, VSTGUI::X11::ITimerHandler* handler) override;
	bool unregisterTimer (VSTGUI::X11::ITimerHandler* handler) override;

	// Unregisters whatever is still registered; nothing is called afterwards.
	void unregisterAll ();
	// Handlers and timers that are registered and not marked for removal.
	size_t activeCount () const;

private:
	class HostHandler;
	friend class HostHandler;

	~RunLoop () noexcept override;
	bool add (HostHandler* handler);
	bool remove (void* target);
	void dispatchBegin ();
	void dispatchEnd ();
	void sweep ();

	Linux::IRunLoop* host;
	std::vector<HostHandler*> handlers;
	std::vector<HostHandler*> retired; // unregistered, released with the run loop
	int dispatchDepth {0};
	bool sweeping {false};
};

} // namespace Vst
} // namespace Steinberg
#endif
