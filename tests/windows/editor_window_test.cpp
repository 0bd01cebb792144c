// The editor in a window of a small Windows host: the host loads the module, opens the editor
// in a child window of its own top-level window, takes a screenshot from the screen, and drives
// the editor with synthetic mouse and keyboard input, watching what reaches its component
// handler.
//
//   editor_window_tests PLUGIN SCREENSHOT.png [gtest options]
#include "module.h"
#include "parameter.h"
#include "plugininstance.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The host's own copies of the ids of the view interfaces that it uses beyond the view itself.
namespace Steinberg {
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
} // namespace Steinberg

namespace {

using namespace Steinberg;
using Microsoft::WRL::ComPtr;
using Synth::ParameterId::ID;

std::string bundlePath;
std::string screenshotPath;

constexpr int editorWidth = 710;
constexpr int editorHeight = 425;

// What the editor tells the host, in order.
struct Edit {
  char kind; // 'b'egin, 'p'erform, 'e'nd, 'm'enu
  Vst::ParamID id;
  Vst::ParamValue value;
  bool operator==(const Edit& o) const { return kind == o.kind && id == o.id && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Edit& edit)
{
  return out << edit.kind << '(' << edit.id << ", " << edit.value << ')';
}

class RecordingHandler : public Vst::IComponentHandler, public Vst::IComponentHandler3 {
public:
  tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return record({'b', id, 0}); }
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override { return record({'p', id, value}); }
  tresult PLUGIN_API endEdit(Vst::ParamID id) override { return record({'e', id, 0}); }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
  // The host has no menu to offer; the request is what counts.
  Vst::IContextMenu* PLUGIN_API createContextMenu(IPlugView*, const Vst::ParamID* id) override
  {
    record({'m', id ? *id : 0, 0});
    return nullptr;
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
  {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
      *object = static_cast<Vst::IComponentHandler*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler3::iid))
      *object = static_cast<Vst::IComponentHandler3*>(this);
    else {
      *object = nullptr;
      return kNoInterface;
    }
    return kResultOk;
  }
  // Owned by the host.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  std::vector<Edit> edits;

private:
  tresult record(const Edit& edit)
  {
    edits.push_back(edit);
    return kResultOk;
  }
};

// Runs the thread's message loop until done says so or the time is up; true if done.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void pumpFor(std::chrono::milliseconds time)
{
  const auto end = std::chrono::steady_clock::now() + time;
  pumpUntil([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::seconds(1));
}

bool isToolkitWindow(HWND window)
{
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return std::wstring(name) == L"VSTGUIWindow";
}

// 24-bit pixels of a window area as it is on the screen, top row first.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<BYTE> bgr;
  bool operator==(const Screenshot& o) const { return width == o.width && height == o.height && bgr == o.bgr; }
  // Pixels that differ from other's inside the rectangle.
  int differences(const Screenshot& other, const RECT& area) const
  {
    int count = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x)
        count += at(x, y) != other.at(x, y);
    return count;
  }
  int stride() const { return (width * 3 + 3) & ~3; }
  COLORREF at(int x, int y) const
  {
    const BYTE* p = &bgr[size_t(y) * size_t(stride()) + size_t(x) * 3];
    return RGB(p[2], p[1], p[0]);
  }
};

Screenshot capture(HWND window, int width, int height)
{
  Screenshot shot;
  shot.width = width;
  shot.height = height;
  shot.bgr.resize(size_t(shot.stride()) * size_t(height));
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  GetDIBits(memory, bitmap, 0, UINT(height), shot.bgr.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return shot;
}

bool writePNG(const Screenshot& shot, const std::string& path)
{
  ComPtr<IWICImagingFactory> wic;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  std::wstring file(path.begin(), path.end());
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) &&
         SUCCEEDED(wic->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
         SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(UINT(shot.width), UINT(shot.height))) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
         format == GUID_WICPixelFormat24bppBGR &&
         SUCCEEDED(frame->WritePixels(UINT(shot.height), UINT(shot.stride()), UINT(shot.bgr.size()),
                                      const_cast<BYTE*>(shot.bgr.data()))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

LRESULT CALLBACK hostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(window, message, wParam, lParam);
}

// The host's frame around the view: resizes its window to whatever size the view asks for.
class HostPlugFrame : public IPlugFrame {
public:
  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* size) override
  {
    if (!view || !size) return kInvalidArgument;
    resizes.push_back(*size);
    RECT frame{0, 0, size->getWidth(), size->getHeight()};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    view->onSize(size);
    return kResultTrue;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
  {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugFrame::iid)) {
      *object = static_cast<IPlugFrame*>(this);
      return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

  HWND window = nullptr;
  std::vector<ViewRect> resizes;
};

// A host with one plug-in instance whose editor is open in a top-level window of its own. The
// host sets the content scale of the test's parameter right after attaching, as hosts on
// Windows do; positions the tests name are the editor's layout, which the window shows at the
// scale.
class EditorWindow : public testing::TestWithParam<double> {
protected:
  void SetUp() override
  {
    scale = GetParam();
    module = VstHost::Module::load(bundlePath);
    hostContext = owned(new Vst::HostApplication());
    instance = std::make_unique<VstHost::PluginInstance>(*module, hostContext);
    instance->controller().setComponentHandler(&handler);

    view = owned(instance->controller().createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(size.getWidth(), editorWidth);
    ASSERT_EQ(size.getHeight(), editorHeight);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &hostWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"EditorTestHost";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, editorWidth, editorHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    hostWindow = CreateWindowW(L"EditorTestHost", L"Zorvalith", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    ASSERT_NE(hostWindow, nullptr);
    plugFrame.window = hostWindow;
    ASSERT_EQ(view->setFrame(&plugFrame), kResultOk);
    ASSERT_EQ(view->attached(hostWindow, kPlatformTypeHWND), kResultOk);
    editorWindow = GetWindow(hostWindow, GW_CHILD);
    ASSERT_NE(editorWindow, nullptr);
    if (scale != 1.0) {
      FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
      ASSERT_TRUE(scaling);
      ASSERT_EQ(scaling->setContentScaleFactor(float(scale)), kResultTrue);
      ASSERT_EQ(plugFrame.resizes.size(), 1u);
    }
    // Until the first paint has reached the screen.
    pumpFor(std::chrono::milliseconds(300));
  }

  void TearDown() override
  {
    if (view) {
      view->removed();
      view->setFrame(nullptr);
    }
    view = nullptr;
    if (hostWindow)
      DestroyWindow(hostWindow);
    pumpFor(std::chrono::milliseconds(50));
  }

  // A layout length or position in window pixels.
  int px(double layout) const { return int(std::lround(layout * scale)); }
  int width() const { return px(editorWidth); }
  int height() const { return px(editorHeight); }
  Screenshot shoot() const { return capture(hostWindow, width(), height()); }
  // The screenshot file for this scale: NAME.png at 1, NAME@2x.png at 2.
  std::string screenshotFile(const std::string& suffix = "") const
  {
    std::string path = screenshotPath;
    path.insert(path.size() - std::string(".png").size(), suffix + (scale == 1.0 ? "" : "@2x"));
    return path;
  }

  POINT onScreen(int x, int y) const
  {
    POINT point{x, y};
    ClientToScreen(editorWindow, &point);
    return point;
  }

  void sendMouse(DWORD flags)
  {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
  }

  // A mouse message posted to the editor's window, handled before this returns.
  void post(UINT message, WPARAM keys, int x, int y)
  {
    PostMessageW(editorWindow, message, keys, MAKELPARAM(x, y));
    pumpUntil([] { return GetQueueStatus(QS_POSTMESSAGE) == 0; });
  }

  // Presses the left button at (x, y), moves up by pixels in steps of one and releases.
  void drag(int x, int y, int pixels, WPARAM modifiers)
  {
    post(WM_LBUTTONDOWN, MK_LBUTTON | modifiers, x, y);
    for (int i = 1; i <= pixels; ++i)
      post(WM_MOUSEMOVE, MK_LBUTTON | modifiers, x, y - i);
    post(WM_LBUTTONUP, modifiers, x, y - pixels);
  }

  // Moves the pointer to the editor point, and lets the editor see it get there.
  void moveTo(int x, int y)
  {
    POINT point = onScreen(x, y);
    SetCursorPos(point.x, point.y);
    pumpUntil([&] {
      POINT cursor;
      return GetCursorPos(&cursor) && cursor.x == point.x && cursor.y == point.y;
    });
    pumpFor(std::chrono::milliseconds(50));
  }

  // Presses and releases a button, and waits until the editor has handled expected edits.
  void click(int x, int y, DWORD down, DWORD up, size_t expectedEdits)
  {
    moveTo(x, y);
    sendMouse(down);
    pumpFor(std::chrono::milliseconds(50));
    sendMouse(up);
    pumpUntil([&] { return handler.edits.size() >= expectedEdits; });
    pumpFor(std::chrono::milliseconds(50));
  }

  double scale = 1.0;
  HostPlugFrame plugFrame;
  std::unique_ptr<VstHost::Module> module;
  IPtr<Vst::HostApplication> hostContext;
  std::unique_ptr<VstHost::PluginInstance> instance;
  RecordingHandler handler;
  IPtr<IPlugView> view;
  HWND hostWindow = nullptr;
  HWND editorWindow = nullptr;
};

TEST_P(EditorWindow, OpensAsAChildWindowOfTheHostsWindowAtItsFullSize)
{
  RECT client;
  GetClientRect(editorWindow, &client);
  EXPECT_EQ(client.right, width());
  EXPECT_EQ(client.bottom, height());
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), width());
  EXPECT_EQ(size.getHeight(), height());
  EXPECT_TRUE(GetWindowLongW(editorWindow, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(editorWindow));
}

TEST_P(EditorWindow, ShowsTheLayoutOnTheScreen)
{
  const Screenshot shot = shoot();
  ASSERT_TRUE(writePNG(shot, screenshotFile())) << "cannot write " << screenshotFile();
  const COLORREF white = RGB(255, 255, 255), blue = RGB(11, 164, 241);
  // Background between the groups and beyond the last column.
  EXPECT_EQ(shot.at(px(700), px(150)), white);
  EXPECT_EQ(shot.at(px(100), px(150)), white);
  // The gain slider stands at half: its lower half is filled with the highlight colour.
  EXPECT_EQ(shot.at(px(55), px(250)), blue);
  EXPECT_EQ(shot.at(px(55), px(100)), white);
  // Text is drawn: the caption under the slider is black, smoothed at its edges.
  int darkPixels = 0;
  for (int y = px(292); y < px(313); ++y)
    for (int x = px(20); x < px(90); ++x) {
      const COLORREF c = shot.at(x, y);
      darkPixels += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
    }
  EXPECT_GT(darkPixels, px(px(20))) << "no caption under the slider";
}

TEST_P(EditorWindow, ClickOnAButtonReachesTheComponentHandler)
{
  // The "Stick" on/off button: a click switches it in one edit.
  const double switched = 1.0 - instance->controller().getParamNormalized(ID::stick);
  click(px(190), px(30), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 3);
  const std::vector<Edit> expected{{'b', ID::stick, 0}, {'p', ID::stick, switched}, {'e', ID::stick, 0}};
  EXPECT_EQ(handler.edits, expected);
  EXPECT_EQ(instance->controller().getParamNormalized(ID::stick), switched);
}

// Modifier keys come as mouse messages: Wine takes the modifiers of synthetic key presses back
// from the X server whenever the pointer moves, so these tests post the messages themselves.
TEST_P(EditorWindow, ControlClickResetsAKnobToItsDefault)
{
  // The "Decay" knob, dragged away from its default first.
  drag(px(150), px(80), px(40), 0);
  ASSERT_GE(handler.edits.size(), 3u);
  ASSERT_NE(handler.edits[1].value, handler.edits[0].value);
  handler.edits.clear();

  post(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, px(150), px(80));
  post(WM_LBUTTONUP, MK_CONTROL, px(150), px(80));

  Synth::ParameterTable table;
  const double defaultValue = float(table.values[ID::stickDecay]->getDefaultNormalized());
  // One begin, perform and end: the reset's own edit nests inside the press's.
  const std::vector<Edit> expected{
    {'b', ID::stickDecay, 0}, {'p', ID::stickDecay, defaultValue}, {'e', ID::stickDecay, 0}};
  EXPECT_EQ(handler.edits, expected);
}

TEST_P(EditorWindow, ShiftMakesAKnobDragFiner)
{
  // The same drag of the "ToneMix" knob, without and with Shift.
  auto distance = [&](WPARAM modifiers) {
    const double before = instance->controller().getParamNormalized(ID::stickToneMix);
    handler.edits.clear();
    drag(px(230), px(80), px(20), modifiers);
    return instance->controller().getParamNormalized(ID::stickToneMix) - before;
  };
  const double normal = distance(0);
  const double fine = distance(MK_SHIFT);
  EXPECT_GT(normal, 0.0);
  EXPECT_GT(fine, 0.0);
  EXPECT_LT(fine, normal);
  // 20 layout pixels are 20 window pixels times the scale: the same turn at every scale (the
  // value adds up each move's change in single precision).
  EXPECT_NEAR(normal, 20 * 0.004, 1e-5);
  EXPECT_NEAR(fine, 20 * 0.0008, 1e-5);
}

TEST_P(EditorWindow, RightClickOnAControlAsksTheHostForItsContextMenu)
{
  click(px(150), px(80), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1);
  const std::vector<Edit> expected{{'m', ID::stickDecay, 0}};
  EXPECT_EQ(handler.edits, expected);
}

TEST_P(EditorWindow, TitleOpensAndClosesTheCreditsWithoutTellingTheHost)
{
  // The pointer away from every control, so that nothing is highlighted.
  moveTo(px(700), px(150));
  pumpFor(std::chrono::milliseconds(100));
  const Screenshot before = shoot();

  click(px(570), px(385), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0);
  moveTo(px(700), px(150));
  pumpFor(std::chrono::milliseconds(200));
  const Screenshot credits = shoot();
  const std::string creditsPath = screenshotFile("-credits");
  EXPECT_TRUE(writePNG(credits, creditsPath)) << "cannot write " << creditsPath;
  // The overlay covers the window 20 pixels in from every edge.
  EXPECT_GT(credits.differences(before, RECT{px(20), px(20), px(690), px(405)}), 10000);
  EXPECT_EQ(credits.differences(before, RECT{0, 0, px(710), px(20)}), 0);

  // A click on the overlay closes it.
  click(px(300), px(200), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0);
  moveTo(px(700), px(150));
  pumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(shoot() == before);
  EXPECT_TRUE(handler.edits.empty());
}

TEST_P(EditorWindow, IdleTimerRunsWhileAttachedAndEndsWithTheView)
{
  int ticks = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_TIMER && isToolkitWindow(message.hwnd))
        ++ticks;
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  EXPECT_GT(ticks, 0);
  EXPECT_NE(FindWindowExW(HWND_MESSAGE, nullptr, L"VSTGUIWindow", nullptr), nullptr);
  view->removed();
  view = nullptr;
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"VSTGUIWindow", nullptr), nullptr);
  EXPECT_EQ(GetWindow(hostWindow, GW_CHILD), nullptr);
}

TEST_P(EditorWindow, SurvivesTheHostDestroyingItsWindowFirstAndOpensAgain)
{
  DestroyWindow(hostWindow);
  hostWindow = nullptr;
  pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(view->removed(), kResultOk);
  view = nullptr;

  // A new view in a new window of the host.
  view = owned(instance->controller().createView(Vst::ViewType::kEditor));
  ASSERT_TRUE(view);
  hostWindow = CreateWindowW(L"EditorTestHost", L"Zorvalith", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, editorWidth,
                             editorHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_EQ(view->attached(hostWindow, kPlatformTypeHWND), kResultOk);
  EXPECT_TRUE(isToolkitWindow(GetWindow(hostWindow, GW_CHILD)));
}

// Hosts that leave the scale to the plug-in: the editor follows its window's DPI, which Windows
// announces to the host's top-level window.
using HostWithoutScale = EditorWindow;

TEST_P(HostWithoutScale, EditorFollowsTheWindowsDpiUntilTheHostSetsAScale)
{
  // A new view that the host does not scale.
  view->removed();
  view->setFrame(nullptr);
  view = owned(instance->controller().createView(Vst::ViewType::kEditor));
  ASSERT_TRUE(view);
  plugFrame.resizes.clear();
  ASSERT_EQ(view->setFrame(&plugFrame), kResultOk);
  ASSERT_EQ(view->attached(hostWindow, kPlatformTypeHWND), kResultOk);
  editorWindow = GetWindow(hostWindow, GW_CHILD);
  ASSERT_TRUE(isToolkitWindow(editorWindow));
  ASSERT_TRUE(plugFrame.resizes.empty()) << "the virtual screen is at 96 DPI";

  RECT suggested{40, 40, 40 + 2 * editorWidth, 40 + 2 * editorHeight};
  SendMessageW(hostWindow, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(plugFrame.resizes.size(), 1u);
  EXPECT_EQ(plugFrame.resizes[0].getWidth(), 2 * editorWidth);
  EXPECT_EQ(plugFrame.resizes[0].getHeight(), 2 * editorHeight);
  RECT client;
  GetClientRect(editorWindow, &client);
  EXPECT_EQ(client.right, 2 * editorWidth);
  EXPECT_EQ(client.bottom, 2 * editorHeight);

  // Once the host sets a scale, only the host's counts.
  FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
  ASSERT_TRUE(scaling);
  ASSERT_EQ(scaling->setContentScaleFactor(1.5f), kResultTrue);
  SendMessageW(hostWindow, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(288, 288), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(plugFrame.resizes.size(), 2u);
  EXPECT_EQ(plugFrame.resizes[1].getWidth(), 1065);
  GetClientRect(editorWindow, &client);
  EXPECT_EQ(client.right, 1065);
  EXPECT_EQ(client.bottom, 638);
}

INSTANTIATE_TEST_SUITE_P(Dpi, HostWithoutScale, testing::Values(1.0));

// The window suites at the window's own scale and at twice it.
INSTANTIATE_TEST_SUITE_P(Scales, EditorWindow, testing::Values(1.0, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                           return info.param == 1.0 ? std::string("AtScale1") : std::string("AtScale2");
                         });

} // namespace

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: editor_window_tests PLUGIN SCREENSHOT.png [gtest options]\n");
    return 2;
  }
  bundlePath = argv[1];
  screenshotPath = argv[2];
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}
