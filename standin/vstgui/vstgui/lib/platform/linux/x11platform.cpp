/*
 * Keeps one shared run loop reference and turns a request for a platform frame into an X11 frame.
 * A run loop in the config takes precedence over the shared one, which init sets and exit drops,
 * so a frame without such a config has to be created between those two calls.
 */
#include "x11platform.h"
#include "x11frame.h"

namespace VSTGUI {
namespace X11 {

namespace {
SharedPointer<IRunLoop>& currentRunLoop ()
{
	static SharedPointer<IRunLoop> runLoop;
	return runLoop;
}
} // namespace

void RunLoop::init (const SharedPointer<IRunLoop>& runLoop) { currentRunLoop () = runLoop; }

void RunLoop::exit () { currentRunLoop () = nullptr; }

const SharedPointer<IRunLoop>& RunLoop::get () { return currentRunLoop (); }

} // namespace X11

SharedPointer<IPlatformFrame> IPlatformFrame::createPlatformFrame (IPlatformFrameCallback* frame,
                                                                   const CRect& size, void* parent,
                                                                   PlatformType parentType,
                                                                   IPlatformFrameConfig* config)
{
	if (parentType != PlatformType::kX11EmbedWindowID && parentType != PlatformType::kDefaultNative)
		return nullptr;
	SharedPointer<X11::IRunLoop> runLoop = X11::RunLoop::get ();
	if (auto x11Config = dynamic_cast<X11::FrameConfig*> (config))
		if (x11Config->runLoop)
			runLoop = x11Config->runLoop;
	// The pointer carries the window id as its value, so it is converted and not dereferenced.
	auto window = static_cast<::Window> (reinterpret_cast<uintptr_t> (parent));
	return X11::Frame::create (frame, CRect (0, 0, size.getWidth (), size.getHeight ()), window, runLoop);
}

} // namespace VSTGUI
