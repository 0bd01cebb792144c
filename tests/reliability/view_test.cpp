// Hosts that open and close the editor over and over, or call the view out of order: nothing
// crashes or leaks (the sanitizer build checks), and the controller goes on working.
#include <gtest/gtest.h>

#include "parameter.h"
#include "plugcontroller.h"
#include "plugeditor.h"

using namespace Steinberg;
using Steinberg::Vst::PlugEditor;

namespace {

class Views : public ::testing::Test {
protected:
  IPtr<Synth::PlugController> controller = owned(new Synth::PlugController);

  void SetUp() override { ASSERT_EQ(controller->initialize(nullptr), kResultOk); }
  void TearDown() override { controller->terminate(); }

  IPtr<IPlugView> createEditor() { return owned(controller->createView(Vst::ViewType::kEditor)); }
};

PlugEditor& editorOf(IPlugView& view) { return dynamic_cast<PlugEditor&>(view); }

} // namespace

TEST_F(Views, EditorsOpenAndCloseOverAndOver)
{
  IPtr<IPlugView> kept = createEditor();
  ASSERT_TRUE(kept);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    IPtr<IPlugView> view = createEditor();
    ASSERT_TRUE(view);
    ASSERT_TRUE(editorOf(*view).open(nullptr));
    editorOf(*view).close();

    ASSERT_TRUE(editorOf(*kept).open(nullptr)); // one view opened again and again
    EXPECT_EQ(controller->setParamNormalized(Synth::ParameterId::gain, 0.03 * round), kResultOk);
    editorOf(*kept).close();
  }
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(Synth::ParameterId::gain), 0.33);
}

// Released while open, an editor closes itself; views still open when the host lets go of
// them free their frames.
TEST_F(Views, EditorReleasedWhileOpenClosesItself)
{
  for (int round = 0; round < 3; ++round) {
    IPtr<IPlugView> view = createEditor();
    ASSERT_TRUE(editorOf(*view).open(nullptr));
  }
  IPtr<IPlugView> after = createEditor();
  EXPECT_TRUE(editorOf(*after).open(nullptr));
  editorOf(*after).close();
}

// A host that removes a view it never attached, attaches one to nothing or to a window system
// that is not there, or closes twice, gets a refusal or nothing at all.
TEST_F(Views, OutOfOrderViewCallsAreRefusedOrHarmless)
{
  IPtr<IPlugView> view = createEditor();
  view->removed();
  EXPECT_NE(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_NE(view->attached(nullptr, "no such window system"), kResultOk);
  EXPECT_NE(view->isPlatformTypeSupported("no such window system"), kResultTrue);
  view->removed();
  editorOf(*view).close();
  editorOf(*view).close();
  ASSERT_TRUE(editorOf(*view).open(nullptr));
  editorOf(*view).close();
}
