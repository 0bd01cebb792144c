// The built bundle as a host meets it: loaded with the platform loader, its factory walked, both
// components created through the factory and connected only through their interfaces.
#include "module.h"
#include "offlinerenderer.h"
#include "parametercatalog.h"
#include "platform.h"
#include "plugininstance.h"

#include "audiofiles.h"
#include "options.h"
#include "session.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using VstHost::Module;

// Loads the built bundle as a host would and checks what its factory, its two components and its
// rendered sound give back. The fixture gives a test its own loaded module and host context; the
// derived render fixture adds a running plug-in instance and a helper that collects a job's
// samples. The early tests create components by hand through the factory, while the later ones go
// through PluginInstance. Parameter ids, the 208-byte state and the seed's place in it are shared
// knowledge, so a change to the parameter list or state layout touches several tests.
class LoaderTest : public testing::Test {
protected:
  // Declared first and so destroyed last: the host context, and in the derived fixture the plug-in
  // instance, are gone before the library that holds their code can be unloaded.
  std::unique_ptr<Module> module = Module::load(ZORVALITH_BUNDLE);
  HostApplication host;
};

TEST_F(LoaderTest, FactoryNamesTheVendorAndOffersProcessorThenController)
{
  PFactoryInfo info = module->factoryInfo();
  EXPECT_STREQ(info.vendor, "Vurdle");
  EXPECT_STREQ(info.url, "");
  // Compared as a whole rather than masked, so an extra factory flag fails as well.
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

  const auto& classes = module->classes();
  // Fatal on purpose, since the loop below indexes two entries.
  ASSERT_EQ(classes.size(), 2u);
  // Rows stand in factory order, processor at 0 and controller at 1. Other tests here pick their
  // class by these positions.
  struct Expected {
    const char* category;
    const char* name;
    uint32 flags;
    const char* subCategories;
  } expected[] = {
    {kVstAudioEffectClass, "Zorvalith", 1, "Fx|Instrument"},
    {kVstComponentControllerClass, "ZorvalithController", 0, ""},
  };
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(classes[i].category, expected[i].category) << i;
    EXPECT_EQ(classes[i].name, expected[i].name) << i;
    EXPECT_EQ(classes[i].classFlags, expected[i].flags) << i;
    EXPECT_EQ(classes[i].subCategories, expected[i].subCategories) << i;
    EXPECT_EQ(classes[i].cardinality, PClassInfo::kManyInstances) << i;
    EXPECT_EQ(classes[i].vendor, "") << i;
    EXPECT_EQ(classes[i].version, "0.1.0.0") << i;
    EXPECT_EQ(classes[i].sdkVersion, "VST 3.6.13") << i;
  }
  // Hosts create objects by class id, so two equal ids would make one of the classes unreachable.
  EXPECT_NE(classes[0].classId, classes[1].classId);
}

TEST_F(LoaderTest, GetPluginFactoryReturnsTheSameFactoryEveryTime)
{
  std::string error;
  // The platform loader hands out a library already in memory instead of mapping a second copy, so
  // this handle sees the same static data as the module and the factory addresses can be compared.
  auto library = VstHost::SharedLibrary::open(module->binaryPath(), error);
  ASSERT_TRUE(library) << error;
  auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(library->symbol("GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  IPluginFactory* first = getFactory();
  IPluginFactory* second = getFactory();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, &module->factory());
  // GetPluginFactory gives its caller a reference at each call, so two calls need two releases;
  // the module's own reference stays untouched.
  first->release();
  second->release();
}

TEST_F(LoaderTest, ComponentsCreatedByTheFactoryConnectThroughTheirInterfaces)
{
  auto component = module->create<IComponent>(module->classes()[0].classId);
  ASSERT_TRUE(component);
  ASSERT_EQ(component->initialize(&host), kResultOk);
  // The processor names its controller by class id, and the controller is then created from that
  // answer, as a host does, rather than from its place in the factory.
  TUID controllerId;
  ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
  EXPECT_EQ(FUID::fromTUID(controllerId), module->classes()[1].classId);
  // A successful interface query shows that the same object also does the audio processing.
  EXPECT_TRUE(FUnknownPtr<IAudioProcessor>(component));

  auto controller = module->create<IEditController>(FUID::fromTUID(controllerId));
  ASSERT_TRUE(controller);
  ASSERT_EQ(controller->initialize(&host), kResultOk);

  // FUnknownPtr asks the object for the interface and is null when it is not offered, hence the
  // two fatal checks before connecting.
  FUnknownPtr<IConnectionPoint> componentPoint(component);
  FUnknownPtr<IConnectionPoint> controllerPoint(controller);
  ASSERT_TRUE(componentPoint);
  ASSERT_TRUE(controllerPoint);
  // Connecting is one-way, so a host makes the call on both sides, each with the other as its
  // peer.
  EXPECT_EQ(componentPoint->connect(controllerPoint), kResultOk);
  EXPECT_EQ(controllerPoint->connect(componentPoint), kResultOk);

  // Buses as the host sees them.
  struct Bus {
    MediaType type;
    BusDirection direction;
    const char* name;
    int32 channels;
  } buses[] = {{kAudio, kInput, "StereoInput", 2}, {kAudio, kOutput, "StereoOutput", 2}, {kEvent, kInput, "EventInput", 1}};
  for (const auto& bus : buses) {
    // Fatal, because bus index 0 is asked for next and exists only if the count is at least one.
    ASSERT_EQ(component->getBusCount(bus.type, bus.direction), 1) << bus.name;
    BusInfo info{};
    ASSERT_EQ(component->getBusInfo(bus.type, bus.direction, 0, info), kResultOk) << bus.name;
    // Bus names are fixed arrays of 128 UTF-16 units, so they are converted before comparing with
    // the narrow literal.
    EXPECT_EQ(VstHost::toUtf8(info.name, 128), bus.name);
    EXPECT_EQ(info.channelCount, bus.channels) << bus.name;
    EXPECT_EQ(info.busType, kMain) << bus.name;
  }
  EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);

  // The processor's state travels to the controller only as a stream through the host.
  MemoryStream state;
  ASSERT_EQ(component->getState(&state), kResultOk);
  EXPECT_EQ(state.getSize(), 208);
  // Writing left the stream's position at its end; without going back to 0 the controller would
  // find nothing to read.
  state.seek(0, IBStream::kIBSeekSet, nullptr);
  EXPECT_EQ(controller->setComponentState(&state), kResultOk);

  // Teardown mirrors the setup: both links are cut while both sides are still initialised, and
  // then the controller and the component are terminated.
  EXPECT_EQ(componentPoint->disconnect(controllerPoint), kResultOk);
  EXPECT_EQ(controllerPoint->disconnect(componentPoint), kResultOk);
  EXPECT_EQ(controller->terminate(), kResultOk);
  EXPECT_EQ(component->terminate(), kResultOk);
}

TEST_F(LoaderTest, ControllerPublishesTheThirtyParametersByKey)
{
  // The position in this list is the parameter id. So bypass is 0 and seed is 1, the numbers that
  // other tests pass directly; inserting a key in the middle shifts the ids after it.
  const char* keys[] = {"bypass",
                        "seed",
                        "retriggerTime",
                        "retriggerStick",
                        "retriggerTremolo",
                        "fdn",
                        "fdnTime",
                        "fdnFeedback",
                        "fdnCascadeMix",
                        "allpassMix",
                        "allpass1Saturation",
                        "allpass1Time",
                        "allpass1Feedback",
                        "allpass1HighpassCutoff",
                        "allpass2Time",
                        "allpass2Feedback",
                        "allpass2HighpassCutoff",
                        "tremoloMix",
                        "tremoloDepth",
                        "tremoloFrequency",
                        "tremoloDelayTime",
                        "randomTremoloDepth",
                        "randomTremoloFrequency",
                        "randomTremoloDelayTime",
                        "stick",
                        "stickDecay",
                        "stickToneMix",
                        "smoothness",
                        "gain",
                        "pitchBend"};
  VstHost::PluginInstance instance(*module, &host);
  VstHost::ParameterCatalog catalog(instance.controller());
  ASSERT_EQ(catalog.all().size(), 30u);
  for (size_t id = 0; id < 30; ++id) {
    EXPECT_EQ(catalog.all()[id].id, id);
    EXPECT_EQ(catalog.all()[id].key, keys[id]);
  }
  const auto& seed = *catalog.find("seed");
  EXPECT_TRUE(seed.plainIsStepIndex);
  EXPECT_EQ(seed.maximum, 16777215);
  EXPECT_EQ(seed.defaultPlain, 6583421);
  // Exact comparison: the conversion has to be the plain division by the maximum, here about
  // 0.3924, with no offset or detour through float.
  EXPECT_EQ(catalog.toNormalized(seed, 6583421), 6583421.0 / 16777215.0);
  const auto& feedback = *catalog.find("fdnFeedback");
  EXPECT_EQ(feedback.minimum, 0);
  EXPECT_EQ(feedback.maximum, 4);
  EXPECT_FALSE(feedback.stepped());
}

TEST_F(LoaderTest, ControllerFollowsAStateSetThroughTheHost)
{
  VstHost::PluginInstance instance(*module, &host);
  auto state = instance.getState();
  // Fatal, because the copy below writes bytes 4 to 7 of this buffer.
  ASSERT_EQ(state.size(), 208u);
  const uint32 seed = 12345; // little-endian at offset 4
  std::memcpy(state.data() + 4, &seed, sizeof(seed));
  instance.setState(state);
  // The whole state comes back byte for byte, so the patched seed was taken as it is and no other
  // field moved.
  EXPECT_EQ(instance.getState(), state);
  // Setting the state must also update the controller, whose seed now stands at 12345 of 16777215,
  // about 0.00074.
  EXPECT_EQ(instance.controller().getParamNormalized(1), 12345.0 / 16777215.0);
}

// Rendering through process(): a note rings; bypass passes the input through unchanged.
class LoaderRenderTest : public LoaderTest {
protected:
  // Built after the base fixture's module and host, which it uses, and destroyed before them.
  VstHost::PluginInstance instance{*module, &host};

  // Renders at 48 kHz in blocks of 256 and returns the left channel. The right one is appended to
  // the vector passed in, which should therefore start empty; with null it is dropped.
  std::vector<float> render(const VstHost::RenderJob& job, std::vector<float>* right = nullptr)
  {
    VstHost::OfflineRenderer renderer(instance, 48000, 256);
    std::vector<float> left;
    renderer.render(job, [&](const float* l, const float* r, int32 size) {
      left.insert(left.end(), l, l + size);
      if (right)
        right->insert(right->end(), r, r + size);
    });
    return left;
  }
};

TEST_F(LoaderRenderTest, NoteRingsAlikeOnBothChannels)
{
  VstHost::RenderJob job;
  job.length = 4800;
  job.notes = {VstHost::Note{60, 1.0f, 0, std::nullopt}};
  std::vector<float> right;
  auto left = render(job, &right);
  ASSERT_EQ(left.size(), 4800u);
  // Exact equality of the samples; a NaN would fail here too, as it never equals itself.
  EXPECT_EQ(left, right);
  // Two silent channels would also be equal, so the peak shows that the note sounded at all.
  float peak = 0;
  for (float sample : left)
    peak = std::max(peak, std::abs(sample));
  EXPECT_GT(peak, 0.0f);
}

TEST_F(LoaderRenderTest, BypassCopiesTheInput)
{
  VstHost::RenderJob job;
  // Not a multiple of the 256-sample block: three blocks make 768 and 232 samples remain, so the
  // job ends inside a block.
  job.length = 1000;
  // The note is there to be suppressed: if it still sounded under bypass, the output would differ
  // from the input.
  job.notes = {VstHost::Note{60, 1.0f, 0, std::nullopt}};
  // Id 0 is bypass, and 1.0 switches it on.
  job.parameters = {VstHost::ParameterChange{0, 1.0}};
  auto input = std::make_shared<VstHost::StereoInput>();
  for (int i = 0; i < 1000; ++i) {
    input->left.push_back(static_cast<float>(i) / 1000);
    // The right ramp is the negated left one, so swapped or merged channels would not pass.
    input->right.push_back(-static_cast<float>(i) / 1000);
  }
  job.input = input;
  std::vector<float> right;
  EXPECT_EQ(render(job, &right), input->left);
  EXPECT_EQ(right, input->right);
}

// A factory preset file applied as a host applies one, through the SDK's preset helper by hand:
// the processor's setState from the component chunk, then the controller's setComponentState
// from the same chunk and its setState from its own; the bundle then renders the same samples as
// zorvalith-render --preset.
TEST_F(LoaderRenderTest, PresetAppliedAsAHostDoesRendersAsTheRendererDoes)
{
  const std::string file = std::string(BANK_DIR) + "/Temple Bell.vstpreset";
  auto bytes = Render::readBytes(file);
  // The stream wraps this memory without copying it, so the bytes have to outlive both the stream
  // and the preset helper.
  MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
  PresetFile preset(&stream);
  // Has to come first: the later calls look their chunks up in the list read here.
  ASSERT_TRUE(preset.readChunkList());
  EXPECT_EQ(preset.getClassID(), instance.processorClass().classId);
  ASSERT_TRUE(preset.contains(kComponentState));
  ASSERT_TRUE(preset.restoreComponentState(&instance.component()));
  ASSERT_TRUE(preset.restoreComponentState(&instance.controller()));
  ASSERT_TRUE(preset.restoreControllerState(&instance.controller()));
  EXPECT_EQ(instance.getState().size(), 208u);
  EXPECT_NE(instance.controller().getParamNormalized(1), 6583421.0 / 16777215.0); // the seed moved

  VstHost::RenderJob job;
  // One second at 48 kHz, the same as --length 1 below. The block size of 256 also agrees on both
  // sides, so the two renders are cut alike.
  job.length = 48000;
  job.notes = {VstHost::Note{60, 0.8f, 0, std::nullopt}};
  std::vector<float> right;
  auto left = render(job, &right);

  const std::string output = testing::TempDir() + "loader-test-preset.wav";
  // No note is given here, so the renderer's defaults have to match the note of the job above for
  // the samples to agree.
  const char* argv[] = {"zorvalith-render", "-o", output.c_str(), "--length", "1", "--block", "256",
                        "--preset", file.c_str(), "--plugin", ZORVALITH_BUNDLE};
  std::atomic<bool> stop{false};
  std::ostringstream out;
  Render::runSession(Render::parseOptions(static_cast<int>(std::size(argv)), argv), stop, out);
  auto rendered = Render::readStereoAudio(output);
  std::remove(output.c_str());
  // Compared without tolerance, which also requires the WAV file to hold the float samples without
  // loss.
  EXPECT_EQ(rendered.left, left);
  EXPECT_EQ(rendered.right, right);
  // A floor of 0.01, or -40 dB, keeps two equally silent renders from passing.
  EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.01f);
}

} // namespace
