// zorvalith-editor-png: draws the editor window, as it opens with the factory settings, into a
// PNG file, at any content scale from 1 to 4; optionally with the credits overlay shown.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "plugcontroller.h"
#include "plugeditor.h"
#include "splash.h"
#include "vstgui/vstgui.h"

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char* const usage = "Usage: zorvalith-editor-png [--credits] [--scale F] -o FILE.png\n"
                          "Draws the editor window (710 x 425 pixels at scale 1) into a PNG file.\n"
                          "\n"
                          "  -o, --output FILE  the PNG file to write\n"
                          "      --credits      show the credits overlay, as a click on the title does\n"
                          "      --scale F      draw at content scale F, from 1 to 4 (default 1): the\n"
                          "                     image is round(710 F) x round(425 F) pixels\n"
                          "  -h, --help         show this help and exit\n"
                          "\n"
                          "Exit status: 0 on success, 1 if drawing or writing failed, 2 for a usage "
                          "error.\n";

struct Options {
  std::string output;
  float scale = 1.0f;
  bool credits = false;
  bool help = false;
};

int fail(int status, const std::string& message)
{
  std::fprintf(stderr, "zorvalith-editor-png: %s\n", message.c_str());
  return status;
}

// A decimal factor within the range the editor accepts.
bool parseScale(const char* text, float& scale)
{
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (!*text || *end || !std::isfinite(value)) return false;
  using Editor = Steinberg::Vst::PlugEditor;
  if (value < Editor::minContentScaleFactor || value > Editor::maxContentScaleFactor) return false;
  scale = float(value);
  return true;
}

// Returns an error message, empty on success.
std::string parseOptions(int argc, char** argv, Options& options)
{
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
      options.help = true;
    } else if (!std::strcmp(arg, "--credits")) {
      options.credits = true;
    } else if (!std::strcmp(arg, "--scale")) {
      if (i + 1 == argc) return "--scale needs a factor from 1 to 4";
      if (!parseScale(argv[++i], options.scale))
        return std::string("bad scale '") + argv[i] + "' (allowed: a number from 1 to 4)";
    } else if (!std::strcmp(arg, "-o") || !std::strcmp(arg, "--output")) {
      if (i + 1 == argc || !*argv[i + 1]) return std::string(arg) + " needs a file name";
      options.output = argv[++i];
    } else {
      return std::string("unknown argument '") + arg + "' (allowed: -o FILE, --credits, --help)";
    }
  }
  if (!options.help && options.output.empty()) return "no output file: give -o FILE.png";
  return {};
}

// Opens the credits as a user does: a left click on the title.
bool showCredits(VSTGUI::CFrame& frame)
{
  for (uint32_t i = 0; i < frame.getNbViews(); ++i) {
    if (auto title = dynamic_cast<Steinberg::Vst::SplashLabel*>(frame.getView(i))) {
      // The window's pixels, as a click arrives, at whatever scale the frame draws.
      const double zoom = frame.getZoom();
      const VSTGUI::CPoint centre = title->getViewSize().getCenter();
      VSTGUI::CPoint where(centre.x * zoom, centre.y * zoom);
      frame.platformOnMouseDown(where, VSTGUI::CButtonState(VSTGUI::kLButton));
      frame.platformOnMouseUp(where, VSTGUI::CButtonState(VSTGUI::kLButton));
      return frame.getModalView() != nullptr;
    }
  }
  return false;
}

// Draws the editor into `path`; returns an error message, empty on success.
std::string drawEditor(const Options& options, const std::string& path)
{
  using namespace Steinberg;
  IPtr<Synth::PlugController> controller = owned(new Synth::PlugController);
  if (controller->initialize(nullptr) != kResultOk) return "the controller did not initialize";

  std::string error;
  {
    IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
    auto editor = dynamic_cast<Vst::PlugEditor*>(view.get());
    // Without a parent window the frame still builds and draws all its views.
    if (!editor || !editor->open(nullptr)) {
      error = "the editor did not open";
    } else if (editor->setContentScaleFactor(options.scale) != kResultTrue) {
      error = "the editor refused the scale";
      editor->close();
    } else {
      if (options.credits && !showCredits(*editor->getFrame()))
        error = "the credits did not open";
      else if (!VSTGUI::renderFrameToPNG(editor->getFrame(), path.c_str()))
        error = "cannot write '" + options.output + "'";
      editor->close();
    }
  }
  controller->terminate();
  return error;
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (std::string error = parseOptions(argc, argv, options); !error.empty())
    return fail(exitUsage, error);
  if (options.help) {
    std::fputs(usage, stdout);
    return 0;
  }

  // Written under a temporary name, so that the file appears only when complete.
  const std::string partial = options.output + ".part";
  if (std::string error = drawEditor(options, partial); !error.empty()) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return fail(exitFailure, error);
  }
  std::error_code renamed;
  std::filesystem::rename(partial, options.output, renamed);
  if (renamed) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return fail(exitFailure, "cannot write '" + options.output + "': " + renamed.message());
  }
  return 0;
}
