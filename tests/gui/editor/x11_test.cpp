// The editor in a real X11 window: a host with a run loop of its own attaches the view under a
// virtual X server that the test starts, moves the pointer with synthetic X events and sees the
// edits arrive through its component handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editorhost.h"
#include "guitest.h"
#include "parameter.h"
#include "plugeditor.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace Steinberg;
using namespace EditorHost;
using Synth::ParameterId::ID;
using VSTGUI::CPoint;
using Clock = std::chrono::steady_clock;

// Xvfb on a display number it picks itself, for the whole test program.
class VirtualDisplay {
public:
  static VirtualDisplay& get()
  {
    static VirtualDisplay display;
    return display;
  }
  const std::string& name() const { return displayName; }

  ~VirtualDisplay()
  {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }

private:
  VirtualDisplay()
  {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // Its notes on display numbers already in use are no news.
      if (int devNull = open("/dev/null", O_WRONLY); devNull >= 0) dup2(devNull, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
             "1600x1000x24", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) displayName = ":" + number;
  }

  pid_t pid = -1;
  std::string displayName;
};

// The host's window frame: answers the run loop that the editor asks for and runs it.
// Handlers and timers added or removed while one of them is called are only marked; the lists
// are swept after the dispatch.
class HostFrame : public IPlugFrame, public Linux::IRunLoop {
public:
  // Takes every size the view asks for; the test resizes the parent window to it.
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect* size) override
  {
    if (!size) return kInvalidArgument;
    resizes.push_back(*size);
    return kResultTrue;
  }
  std::vector<ViewRect> resizes;

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler,
                                          Linux::FileDescriptor fd) override
  {
    if (!handler) return kInvalidArgument;
    handler->addRef();
    eventHandlers.push_back({handler, fd});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
  {
    return markRemoved(eventHandlers, handler);
  }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                   Linux::TimerInterval milliseconds) override
  {
    if (!handler || milliseconds == 0) return kInvalidArgument;
    handler->addRef();
    const auto interval = std::chrono::milliseconds(milliseconds);
    timers.push_back({handler, interval, Clock::now() + interval});
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
  {
    return markRemoved(timers, handler);
  }

  // One round: the handlers whose descriptor is readable within `wait`, then the due timers.
  // Returns whether any descriptor was readable.
  bool runOnce(std::chrono::milliseconds wait)
  {
    std::vector<pollfd> fds;
    std::vector<Linux::IEventHandler*> ready;
    for (const auto& e : eventHandlers)
      if (e.handler) fds.push_back({e.fd, POLLIN, 0});
    const bool readable = poll(fds.data(), fds.size(), int(wait.count())) > 0;
    ++dispatchDepth;
    for (size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents & POLLIN)
        for (const auto& e : eventHandlers)
          if (e.handler && e.fd == fds[i].fd) e.handler->onFDIsSet(e.fd);
    const auto now = Clock::now();
    for (size_t i = 0; i < timers.size(); ++i) {
      if (!timers[i].handler || timers[i].due > now) continue;
      timers[i].due = now + timers[i].interval;
      timers[i].handler->onTimer();
    }
    --dispatchDepth;
    sweep(eventHandlers);
    sweep(timers);
    return readable;
  }

  // Runs until `done` holds; false if it does not within a generous deadline.
  bool runUntil(const std::function<bool()>& done)
  {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      runOnce(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Runs until the editor's connection has nothing more to read.
  void settle()
  {
    while (runOnce(std::chrono::milliseconds(20))) {
    }
  }

  size_t registeredCount() const
  {
    return size_t(std::count_if(eventHandlers.begin(), eventHandlers.end(),
                                [](const auto& e) { return e.handler; }))
      + size_t(std::count_if(timers.begin(), timers.end(), [](const auto& t) { return t.handler; }));
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid)
        || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
      *obj = static_cast<IPlugFrame*>(this);
    } else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
      *obj = static_cast<Linux::IRunLoop*>(this);
    } else {
      *obj = nullptr;
      return kNoInterface;
    }
    return kResultOk;
  }
  // Lives as long as the test.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

private:
  struct EventHandler {
    Linux::IEventHandler* handler; // null once removed
    Linux::FileDescriptor fd;
  };
  struct Timer {
    Linux::ITimerHandler* handler; // null once removed
    std::chrono::milliseconds interval;
    Clock::time_point due;
  };

  template <typename Entry, typename Handler>
  tresult markRemoved(std::vector<Entry>& entries, Handler* handler)
  {
    for (auto& entry : entries)
      if (entry.handler == handler) {
        entry.handler->release();
        entry.handler = nullptr;
        if (dispatchDepth == 0) sweep(entries);
        return kResultOk;
      }
    return kInvalidArgument;
  }
  template <typename Entry> void sweep(std::vector<Entry>& entries)
  {
    if (dispatchDepth > 0) return;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry& e) { return e.handler == nullptr; }),
                  entries.end());
  }

  std::vector<EventHandler> eventHandlers;
  std::vector<Timer> timers;
  int dispatchDepth = 0;
};

// The editor attached at the content scale of the test's parameter, set before attaching as
// hosts on Linux do. Positions that the tests name are in the editor's layout; the pointer
// moves in the window's pixels, which are the layout's times the scale.
class EditorWindow : public ::testing::TestWithParam<double> {
protected:
  double scale = 1.0;
  int width = 710;
  int height = 425;
  Display* display = nullptr;
  Window parent = 0;
  HostFrame host;
  Log log;
  ComponentHandler handler{log};
  IPtr<Controller> controller = Steinberg::owned(new Controller(log));
  IPtr<IPlugView> view;

  void SetUp() override
  {
    const std::string& name = VirtualDisplay::get().name();
    ASSERT_FALSE(name.empty()) << "could not start Xvfb (Debian package xvfb)";
    setenv("DISPLAY", name.c_str(), 1);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
    scale = GetParam();
    width = int(std::lround(710 * scale));
    height = int(std::lround(425 * scale));
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                 unsigned(height), 0, 0,
                                 BlackPixel(display, DefaultScreen(display)));
    XMapWindow(display, parent);
    XSync(display, False);

    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    view = Steinberg::owned(controller->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_EQ(view->setFrame(&host), kResultOk);
    if (scale != 1.0) {
      FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
      ASSERT_TRUE(scaling);
      ASSERT_EQ(scaling->setContentScaleFactor(float(scale)), kResultTrue);
    }
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(size.getWidth(), width);
    ASSERT_EQ(size.getHeight(), height);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    host.settle();
  }

  void TearDown() override
  {
    if (view) {
      view->removed();
      EXPECT_EQ(host.registeredCount(), 0u) << "the editor leaves no handler or timer behind";
      view->setFrame(nullptr);
      view = nullptr;
    }
    controller->terminate();
    if (display) {
      XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
  }

  VSTGUI::CFrame* frame() const { return dynamic_cast<Vst::PlugEditor*>(view.get())->getFrame(); }
  VSTGUI::CControl* control(ID id) const
  {
    for (uint32_t i = 0; i < frame()->getNbViews(); ++i)
      if (auto c = dynamic_cast<VSTGUI::CControl*>(frame()->getView(i)); c && c->getTag() == int32_t(id))
        return c;
    return nullptr;
  }

  // The pointer at a layout position, and the left button, as the X server sees them.
  void pointerTo(CPoint where)
  {
    int x, y;
    Window child;
    XTranslateCoordinates(display, parent, DefaultRootWindow(display), int(where.x * scale),
                          int(where.y * scale), &x, &y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    host.settle();
  }
  void leftButton(bool down) { button(1, down); }
  void button(unsigned int number, bool down)
  {
    XTestFakeButtonEvent(display, number, down ? True : False, CurrentTime);
    XSync(display, False);
    host.settle();
  }

  void controlKey(bool down)
  {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_L), down ? True : False,
                      CurrentTime);
    XSync(display, False);
    host.settle();
  }

  // Pixels of the window that differ from the frame drawn offscreen, at most `limit` listed.
  std::vector<std::string> differencesFromOffscreen(size_t limit = 5)
  {
    std::vector<std::string> found;
    auto expected = VSTGUI::renderFrameOffscreen(frame());
    XImage* shot = XGetImage(display, parent, 0, 0, unsigned(width), unsigned(height), AllPlanes,
                             ZPixmap);
    if (!expected || !shot) return {"no image"};
    if (expected->getWidth() != width || expected->getHeight() != height) return {"image size"};
    for (int y = 0; y < height && found.size() < limit; ++y)
      for (int x = 0; x < width && found.size() < limit; ++x) {
        const unsigned long pixel = XGetPixel(shot, x, y);
        const VSTGUI::CColor seen(uint8_t((pixel & shot->red_mask) >> 16),
                                  uint8_t((pixel & shot->green_mask) >> 8),
                                  uint8_t(pixel & shot->blue_mask), 255);
        const VSTGUI::CColor drawn = GuiTest::pixelAt(*expected, x, y);
        if (seen != drawn)
          found.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
      }
    XDestroyImage(shot);
    return found;
  }
};

TEST_P(EditorWindow, KnobDragReachesTheHostAsOneEdit)
{
  const CPoint start = control(ID::fdnTime)->getViewSize().getCenter();
  const float startValue = control(ID::fdnTime)->getValueNormalized();
  pointerTo(start);
  leftButton(true);
  for (int step = 1; step <= 5; ++step) pointerTo(start - CPoint(0, 10 * step));
  leftButton(false);
  ASSERT_TRUE(host.runUntil([&] { return !log.empty() && log.back().kind == Event::endEdit; }));

  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.front(), (Event{Event::beginEdit, ID::fdnTime}));
  EXPECT_EQ(log.back(), (Event{Event::endEdit, ID::fdnTime}));
  double previous = startValue;
  for (size_t i = 1; i + 1 < log.size(); i += 2) {
    EXPECT_EQ(log[i].kind, Event::setParamNormalized) << i;
    EXPECT_EQ(log[i + 1], (Event{Event::performEdit, ID::fdnTime, log[i].value})) << i;
    EXPECT_GT(log[i].value, previous) << "an upward drag raises the value";
    previous = log[i].value;
  }
  EXPECT_NEAR(previous, startValue + 50 * 0.004, 1e-6);
  EXPECT_EQ(controller->getParamNormalized(ID::fdnTime), previous);
}

TEST_P(EditorWindow, ControlClickResetReachesTheHostAsOneBeginPerformEnd)
{
  controller->setParamNormalized(ID::fdnTime, 0.0);
  control(ID::fdnTime)->setValueNormalized(0.0f);
  log.clear();
  const double reset = double(control(ID::fdnTime)->getDefaultValue());
  pointerTo(control(ID::fdnTime)->getViewSize().getCenter());
  controlKey(true);
  leftButton(true);
  leftButton(false);
  controlKey(false);
  ASSERT_TRUE(host.runUntil([&] { return !log.empty() && log.back().kind == Event::endEdit; }));
  EXPECT_EQ(log, (Log{{Event::beginEdit, ID::fdnTime},
                      {Event::setParamNormalized, ID::fdnTime, reset},
                      {Event::performEdit, ID::fdnTime, reset},
                      {Event::endEdit, ID::fdnTime}}));
}

TEST_P(EditorWindow, RightClickAsksForTheMenuAtThePointersPositionInTheWindow)
{
  const CPoint where = control(ID::stickDecay)->getViewSize().getTopLeft() + CPoint(10, 12);
  pointerTo(where);
  button(3, true);
  button(3, false);
  ASSERT_TRUE(host.runUntil([&] { return !log.empty() && log.back().kind == Event::popup; }));
  EXPECT_EQ(log, (Log{{Event::contextMenu, ID::stickDecay},
                      {Event::popup, 0, 0.0, int32(where.x * scale), int32(where.y * scale)}}));
}

TEST_P(EditorWindow, ButtonClickTogglesItsParameter)
{
  const double before = controller->getParamNormalized(ID::fdn);
  const CPoint button = control(ID::fdn)->getViewSize().getCenter();
  pointerTo(button);
  leftButton(true);
  leftButton(false);
  ASSERT_TRUE(host.runUntil([&] { return !log.empty() && log.back().kind == Event::endEdit; }));
  const double after = 1.0 - before;
  EXPECT_EQ(log, (Log{{Event::beginEdit, ID::fdn},
                      {Event::setParamNormalized, ID::fdn, after},
                      {Event::performEdit, ID::fdn, after},
                      {Event::endEdit, ID::fdn}}));
}

TEST_P(EditorWindow, WindowShowsWhatTheFrameDrawsOffscreen)
{
  // With the pointer over a knob, so that the hover state shows as well.
  pointerTo(control(ID::fdnFeedback)->getViewSize().getCenter());
  std::vector<std::string> differences;
  const bool same = host.runUntil([&] {
    differences = differencesFromOffscreen();
    return differences.empty();
  });
  EXPECT_TRUE(same) << "first differing pixels: " << ::testing::PrintToString(differences);
  // The hovered knob's arc is red in the window too: the screenshot saw the pointer's effect.
  XImage* shot = XGetImage(display, parent, int(539 * scale), int(80 * scale), 1, 1, AllPlanes,
                           ZPixmap);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(XGetPixel(shot, 0, 0) & 0xffffff, 0xfc8080ul);
  XDestroyImage(shot);
}

TEST_P(EditorWindow, ScaleChangeWhileOpenAsksTheHostAndRedrawsEverything)
{
  // From 1 to 2, or from another scale back to 1.
  const double newScale = scale == 1.0 ? 2.0 : 1.0;
  FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
  ASSERT_TRUE(scaling);
  ASSERT_EQ(scaling->setContentScaleFactor(float(newScale)), kResultTrue);
  scale = newScale;
  width = int(std::lround(710 * scale));
  height = int(std::lround(425 * scale));
  ASSERT_EQ(host.resizes.size(), 1u);
  EXPECT_EQ(host.resizes[0].getWidth(), width);
  EXPECT_EQ(host.resizes[0].getHeight(), height);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), width);
  EXPECT_EQ(size.getHeight(), height);
  XResizeWindow(display, parent, unsigned(width), unsigned(height));
  XSync(display, False);

  pointerTo(control(ID::fdnFeedback)->getViewSize().getCenter());
  std::vector<std::string> differences;
  const bool same = host.runUntil([&] {
    differences = differencesFromOffscreen();
    return differences.empty();
  });
  EXPECT_TRUE(same) << "first differing pixels: " << ::testing::PrintToString(differences);
}

// The same gestures at the window's own scale, at twice it and at one and a half times it give
// the same values and the same edits at the host.
INSTANTIATE_TEST_SUITE_P(Scales, EditorWindow, ::testing::Values(1.0, 2.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& info) {
                           std::string name = "AtScale" + std::to_string(info.param);
                           name.erase(name.find_last_not_of('0') + 1);
                           if (name.back() == '.') name.pop_back();
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

} // namespace
