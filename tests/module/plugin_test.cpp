// The module as a host sees it in-process: the factory, the real processor and the controller.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostfakes.h"
#include "parameter.h"
#include "plugids.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/main/moduleentry.h"
#include "public.sdk/source/main/pluginfactory.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "version.h"

using namespace Steinberg;
using namespace Steinberg::Synth;
using namespace HostFakes;

namespace {

// Needs a terminating zero. As a string object the text is compared by content, where two bare
// pointers would be compared by address.
std::u16string text(const Vst::TChar* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

template <typename Interface> IPtr<Interface> create(IPluginFactory& factory, const FUID& cid)
{
  void* object = nullptr;
  if (factory.createInstance(cid.toTUID(), Interface::iid.toTUID(), &object) != kResultOk)
    return nullptr;
  // createInstance hands over an object that already carries one reference. owned takes that one
  // without adding another, so the object goes when the returned pointer does. Failure gives a
  // null pointer, which callers have to check.
  return owned(static_cast<Interface*>(object));
}

// A state whose every entry differs from its default; `shift` makes distinct states.
Bytes stateWithShift(double shift)
{
  ParameterTable table;
  // Entry i gets the fraction of shift × (i + 1): a shift of 0.37 sets 0.37, 0.74, 0.11 and so on,
  // so the values stay within 0 to 1.
  for (size_t i = 0; i < table.values.size(); ++i)
    table.values[i]->setNormalizedValue(std::fmod(shift * double(i + 1), 1.0));
  return bytesWrittenBy([&](IBStream* stream) { table.writeState(stream); });
}

// The length must not exceed the size of the bytes; nothing checks it.
Bytes prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

// Takes the bytes by value, so the caller's state stays as it was.
Bytes withTrailingBytes(Bytes bytes)
{
  bytes.insert(bytes.end(), 16, 0xA5);
  return bytes;
}

// A saved state cut short in the places that matter, whole, and with bytes behind it.
struct StreamCase {
  const char* name;
  Bytes stream;
  // What the reader of the stream should return. Processor and controller share these codes but
  // differ in what they keep after a failure.
  tresult result;
};

std::vector<StreamCase> streamCases(const Bytes& incoming)
{
  // The cuts rely on a whole state of 208 bytes. That fits 8 stepped entries of 4 bytes and 22
  // continuous ones of 8. Ids 0 to 15 hold 7 stepped and 9 continuous entries, 28 + 72 = 100
  // bytes, so that cut falls exactly between two entries. At 207 the last entry lacks a single
  // byte.
  return {
    {"complete", incoming, kResultOk},
    {"100 bytes: ids 0 to 15 only", prefix(incoming, 100), kResultFalse},
    {"ends inside the last entry", prefix(incoming, 207), kResultFalse},
    {"over-long: the rest is never read", withTrailingBytes(incoming), kResultOk},
    {"empty", {}, kResultFalse},
  };
}

// The table a processor holds after reading these streams in turn from its defaults.
Bytes stateAfterReading(const std::vector<Bytes>& streams)
{
  // One table reads all the streams, so whatever a short stream doesn't reach keeps its value from
  // the one before.
  ParameterTable table;
  for (const auto& bytes : streams) {
    MemoryStream stream;
    fill(stream, bytes);
    // The result is ignored on purpose, since short streams are among the inputs; the tests check
    // the codes themselves.
    table.readState(&stream);
  }
  return bytesWrittenBy([&](IBStream* stream) { table.writeState(stream); });
}

class Factory : public ::testing::Test {
protected:
  // Each test takes its own reference and drops it at its end. Being a base class member, the
  // factory outlives the components and controllers that derived fixtures hold.
  IPtr<IPluginFactory> factory = owned(GetPluginFactory());
};

} // namespace

TEST_F(Factory, InformationNamesTheVendorWithUnicodeFlag)
{
  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Vurdle");
  EXPECT_STREQ(info.url, "");
  EXPECT_STREQ(info.email, Product::email);
  // The value of PFactoryInfo::kUnicode alone, with no other flag set.
  EXPECT_EQ(info.flags, 16);
}

TEST_F(Factory, ListsProcessorThenControllerWithEveryField)
{
  struct Record {
    FUID cid;
    const char* category;
    const char* name;
    uint32 classFlags;
    const char* subCategories;
  };
  // In the order of registration, which is the order in which a host walks the indexes.
  const Record records[] = {
    {ProcessorClassId, "Audio Module Class", "Zorvalith", 1, "Fx|Instrument"},
    {ControllerClassId, "Component Controller Class", "ZorvalithController", 0, ""},
  };
  // Asks the factory for the interface through queryInterface and stays null if it doesn't have
  // it.
  FUnknownPtr<IPluginFactory3> factory3(factory);
  ASSERT_TRUE(factory3);

  ASSERT_EQ(factory->countClasses(), 2);
  for (int32 index = 0; index < 2; ++index) {
    SCOPED_TRACE(records[index].name);
    const auto& expected = records[index];

    PClassInfo2 info;
    ASSERT_EQ(factory3->getClassInfo2(index, &info), kResultOk);
    EXPECT_EQ(FUID::fromTUID(info.cid), expected.cid);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, expected.category);
    EXPECT_STREQ(info.name, expected.name);
    EXPECT_EQ(info.classFlags, expected.classFlags);
    EXPECT_STREQ(info.subCategories, expected.subCategories);
    EXPECT_STREQ(info.vendor, "");
    EXPECT_STREQ(info.version, "0.1.0.0");
    EXPECT_STREQ(info.sdkVersion, "VST 3.6.13");

    // The same class again through the older, smaller record, which has no flags, version or
    // vendor. Hosts may use any of the three, so they have to agree.
    PClassInfo basic;
    ASSERT_EQ(factory3->getClassInfo(index, &basic), kResultOk);
    EXPECT_EQ(FUID::fromTUID(basic.cid), expected.cid);
    EXPECT_EQ(basic.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(basic.category, expected.category);
    EXPECT_STREQ(basic.name, expected.name);

    // In the wide record the name and versions are UTF-16, while category and subcategories remain
    // narrow strings.
    PClassInfoW wide;
    ASSERT_EQ(factory3->getClassInfoUnicode(index, &wide), kResultOk);
    EXPECT_EQ(FUID::fromTUID(wide.cid), expected.cid);
    EXPECT_STREQ(wide.category, expected.category);
    // The expected name is widened character by character, which is right only as long as the
    // names are plain ASCII.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.name)),
              std::u16string(expected.name, expected.name + std::strlen(expected.name)));
    EXPECT_EQ(wide.classFlags, expected.classFlags);
    EXPECT_STREQ(wide.subCategories, expected.subCategories);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.version)), u"0.1.0.0");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.sdkVersion)), u"VST 3.6.13");
  }
  PClassInfo2 beyond;
  // With two classes the valid indexes are 0 and 1, so these are the nearest ones outside on
  // either side.
  EXPECT_EQ(factory3->getClassInfo2(2, &beyond), kInvalidArgument);
  EXPECT_EQ(factory3->getClassInfo2(-1, &beyond), kInvalidArgument);
}

TEST_F(Factory, IsOneObjectUntilTheLastReleaseGoes)
{
  // A second call returns the same object with one more reference, which has to be released here
  // or the count would never reach zero below.
  IPluginFactory* again = GetPluginFactory();
  EXPECT_EQ(again, factory.get());
  again->release();
  // The fixture's own reference still keeps the object alive.
  EXPECT_EQ(gPluginFactory, factory.get());

  factory = nullptr; // the last reference
  EXPECT_EQ(gPluginFactory, nullptr);
  // With the global cleared, the next call has to build a new factory and register both classes
  // again.
  factory = owned(GetPluginFactory());
  EXPECT_EQ(factory->countClasses(), 2);
}

TEST_F(Factory, ProcessorNamesTheControllerRecordAsItsController)
{
  auto component = create<Vst::IComponent>(*factory, ProcessorClassId);
  ASSERT_TRUE(component);
  TUID controllerId;
  ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);

  FUnknownPtr<IPluginFactory2> factory2(factory);
  ASSERT_TRUE(factory2);
  PClassInfo2 controllerRecord;
  // Index 1 is the controller's record, as the listing test establishes. A host uses this ID to
  // create the matching controller, so a mismatch would leave the processor without one.
  ASSERT_EQ(factory2->getClassInfo2(1, &controllerRecord), kResultOk);
  // A TUID is a plain array, and comparing two of them directly would compare addresses; FUID
  // compares the sixteen bytes.
  EXPECT_EQ(FUID::fromTUID(controllerId), FUID::fromTUID(controllerRecord.cid));
}

TEST_F(Factory, CreatesOnlyWhatItRegisteredWithTheInterfacesTheyHave)
{
  struct Case {
    const char* name;
    FUID cid;
    FUID iid;
    bool created;
  };
  const FUID unknownClass(1, 2, 3, 4);
  const Case cases[] = {
    {"processor as component", ProcessorClassId, Vst::IComponent::iid, true},
    {"processor as audio processor", ProcessorClassId, Vst::IAudioProcessor::iid, true},
    {"processor as connection point", ProcessorClassId, Vst::IConnectionPoint::iid, true},
    {"controller as edit controller", ControllerClassId, Vst::IEditController::iid, true},
    {"controller as MIDI mapping", ControllerClassId, Vst::IMidiMapping::iid, true},
    {"processor has no edit controller", ProcessorClassId, Vst::IEditController::iid, false},
    {"controller has no audio processor", ControllerClassId, Vst::IAudioProcessor::iid, false},
    {"unknown class", unknownClass, FUnknown::iid, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts out non-null, so a refused creation passes only if the factory itself writes null.
    void* object = reinterpret_cast<void*>(1);
    tresult result = factory->createInstance(c.cid.toTUID(), c.iid.toTUID(), &object);
    // An unknown class and an interface that the class lacks give the same code.
    EXPECT_EQ(result, c.created ? kResultOk : kNoInterface);
    EXPECT_EQ(object != nullptr, c.created);
    // A created object comes with one reference. Each interface in the table derives from
    // FUnknown, so release can be called through that type.
    if (object) static_cast<FUnknown*>(object)->release();
  }
}

TEST(ModuleEntry, RunsTheHooksOnceAndRemembersWhereTheModuleLives)
{
  // Stands in for the handle a host passes; the test needs nothing but its address, to compare
  // with what the module stored.
  int handle = 0;
  EXPECT_TRUE(ModuleEntry(&handle));
  EXPECT_TRUE(ModuleEntry(&handle)); // a host may enter twice
  EXPECT_EQ(moduleHandle, &handle);
  std::string directory = gPath;
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  // With the trailing slash, a file name can be appended as it is.
  EXPECT_EQ(directory.back(), '/');
  // Entries are counted: two entries allow two exits, and the third exit finds the count at zero
  // and fails.
  EXPECT_TRUE(ModuleExit());
  EXPECT_TRUE(ModuleExit());
  EXPECT_FALSE(ModuleExit()); // more exits than entries

  // Starts from zero again because the exits above balanced the entries; one InitDll allows one
  // ExitDll.
  EXPECT_TRUE(InitDll());
  EXPECT_TRUE(ExitDll());
  EXPECT_FALSE(ExitDll());
}

// ---------------------------------------------------------------------------------------------
// The processor with the real engine.

class ProcessorState : public Factory {
protected:
  // Declared before the component and so destroyed after it, as the component is initialized with
  // a pointer to it.
  HostContext host;
  IPtr<Vst::IComponent> component;

  void SetUp() override
  {
    component = create<Vst::IComponent>(*factory, ProcessorClassId);
    ASSERT_TRUE(component);
    ASSERT_EQ(component->initialize(&host), kResultOk);
  }
  // terminate is the counterpart of initialize and has to come before the last reference goes,
  // which happens when the fixture is destroyed.
  void TearDown() override { component->terminate(); }

  Bytes state()
  {
    return bytesWrittenBy([&](IBStream* stream) { EXPECT_EQ(component->getState(stream), kResultOk); });
  }
  tresult setState(const Bytes& bytes)
  {
    MemoryStream stream;
    // Leaves the stream rewound, so the component reads from the first byte.
    fill(stream, bytes);
    return component->setState(&stream);
  }
};

TEST_F(ProcessorState, DefaultStateRoundTripsByteForByte)
{
  Bytes defaults = state();
  EXPECT_EQ(defaults.size(), 208u);
  // With no streams to read, the helper writes out a table at its defaults.
  EXPECT_EQ(defaults, stateAfterReading({}));
  EXPECT_EQ(setState(defaults), kResultOk);
  EXPECT_EQ(state(), defaults);
}

TEST_F(ProcessorState, ShortStreamKeepsTheEntriesReadBeforeIt)
{
  // Two different states, so that each entry kept or replaced can be traced to its source.
  const Bytes before = stateWithShift(0.37), incoming = stateWithShift(0.61);
  for (const auto& c : streamCases(incoming)) {
    SCOPED_TRACE(c.name);
    // Set again for each case, because the case before left its own entries behind.
    ASSERT_EQ(setState(before), kResultOk);
    EXPECT_EQ(setState(c.stream), c.result);
    // A short stream isn't rolled back: its entries stay although setState reports kResultFalse.
    // The controller behaves differently and keeps its old values.
    EXPECT_EQ(state(), stateAfterReading({before, c.stream}));
  }
  // The 100-byte case in bytes: the first 100 come from the stream, the rest stay.
  ASSERT_EQ(setState(before), kResultOk);
  setState(prefix(incoming, 100));
  Bytes mixed = prefix(incoming, 100);
  // Bytes can simply be joined here because 100 is a boundary between entries. Unlike the loop
  // above, this expectation doesn't pass through ParameterTable, so it would also notice a mistake
  // in the table's own reading.
  mixed.insert(mixed.end(), before.begin() + 100, before.end());
  EXPECT_EQ(state(), mixed);
}

TEST_F(ProcessorState, NullStreamIsRefused)
{
  EXPECT_EQ(component->setState(nullptr), kResultFalse);
  EXPECT_EQ(component->getState(nullptr), kResultFalse);
}

TEST_F(ProcessorState, ProcessBeforeActivationWritesSilence)
{
  FUnknownPtr<Vst::IAudioProcessor> processor(component);
  ASSERT_TRUE(processor);
  // setupProcessing and setActive haven't been called. The block still carries a note and a
  // running transport, so the silence isn't due to a lack of something to play.
  Block block;
  block.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
  block.context.state = Vst::ProcessContext::kPlaying;

  EXPECT_EQ(processor->process(block.data), kResultOk);
  // The block's outputs start at -123, so zeros here mean that the processor wrote them.
  EXPECT_TRUE(block.outputIsSilent(0));
  EXPECT_TRUE(block.outputIsSilent(1));
}

TEST_F(ProcessorState, PlaysThroughAHostsLifecycle)
{
  FUnknownPtr<Vst::IAudioProcessor> processor(component);
  ASSERT_TRUE(processor);
  Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
  // Follows the order a host keeps: bus arrangement and setup while inactive, then activation,
  // then processing.
  ASSERT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  // The largest block is 64 samples, which is the size of the blocks sent below.
  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.0};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);

  // The second round shows that the same instance plays again after it was switched off.
  for (int activation = 0; activation < 2; ++activation) {
    SCOPED_TRACE(::testing::Message() << "activation " << activation);
    ASSERT_EQ(component->setActive(true), kResultOk);
    bool heard = false;
    // 32 blocks of 64 samples make 2048, leaving room for that delay.
    for (int i = 0; i < 32; ++i) { // a strike may take several hundred samples to come out
      Block block(64);
      // Clears the ramps that Block puts on its inputs; otherwise input passed through could be
      // mistaken for the note.
      for (auto& channel : block.in) std::fill(channel.begin(), channel.end(), 0.0f);
      block.context.state = Vst::ProcessContext::kPlaying;
      if (i == 0) block.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
      // The block is new in each turn, so a note or a parameter change acts in its own block only
      // and isn't sent twice.
      if (i == 5) block.events.events = {noteOff(1)};
      // Bypass goes on for block 3 and off again in block 4, while the note is still held, so both
      // switches happen in the middle of playing.
      if (i == 3) block.changes.add(ParameterId::bypass, {1.0});
      if (i == 4) block.changes.add(ParameterId::bypass, {0.0});
      ASSERT_EQ(processor->process(block.data), kResultOk);
      for (int c = 0; c < 2; ++c)
        for (float x : block.out[c]) {
          // Checked before the line below, since a NaN differs from zero and would count as sound.
          ASSERT_TRUE(std::isfinite(x)) << "block " << i;
          heard = heard || x != 0.0f;
        }
    }
    EXPECT_TRUE(heard); // the note reached the engine
    ASSERT_EQ(component->setActive(false), kResultOk);
  }
}

// ---------------------------------------------------------------------------------------------
// The controller.

class Controller : public Factory {
protected:
  HostContext host;
  IPtr<Vst::IEditController> controller;

  void SetUp() override
  {
    controller = create<Vst::IEditController>(*factory, ControllerClassId);
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->initialize(&host), kResultOk);
  }
  // Ends what initialize began while the host context still exists.
  void TearDown() override { controller->terminate(); }

  tresult setComponentState(const Bytes& bytes)
  {
    MemoryStream stream;
    fill(stream, bytes);
    return controller->setComponentState(&stream);
  }
  std::vector<double> normalizedValues()
  {
    std::vector<double> values;
    // Relies on the IDs running from 0 without gaps. The order is that of the table in decoded(),
    // so the two vectors can be compared entry by entry.
    for (Vst::ParamID id = 0; id < parameterCount; ++id) values.push_back(controller->getParamNormalized(id));
    return values;
  }
};

std::vector<double> decoded(const Bytes& bytes)
{
  ParameterTable table;
  MemoryStream stream;
  fill(stream, bytes);
  // Meant for complete states only: a short one fails the test that calls this.
  EXPECT_EQ(table.readState(&stream), kResultOk);
  std::vector<double> values;
  // Going through the table gives the values the same conversions as reading a state does, so
  // callers can compare them exactly.
  for (auto& value : table.values) values.push_back(value->getNormalizedValue());
  return values;
}

TEST_F(Controller, PublishesThirtyParametersInIdOrder)
{
  constexpr int32 automate = Vst::ParameterInfo::kCanAutomate;
  constexpr int32 bypassFlags = automate | Vst::ParameterInfo::kIsBypass;
  struct Expected {
    const char16_t* title;
    int32 stepCount;
    int32 flags;
    double defaultNormalized;
  };
  // The position in this list is the expected ID as well. A step count of 1 makes a switch and 0 a
  // continuous value; the seed has 16777215 steps, and its default is step 6583421, about 0.3924
  // normalized.
  const Expected parameters[] = {
    {u"bypass", 1, bypassFlags, 0.0},
    {u"seed", 16777215, automate, 6583421.0 / 16777215.0},
    {u"retriggerTime", 1, automate, 1.0},
    {u"retriggerStick", 1, automate, 0.0},
    {u"retriggerTremolo", 1, automate, 0.0},
    {u"fdn", 1, automate, 1.0},
    {u"fdnTime", 0, automate, 0.2},
    {u"fdnFeedback", 0, automate, 0.5},
    {u"fdnCascadeMix", 0, automate, 0.5},
    {u"allpassMix", 0, automate, 0.75},
    {u"allpass1Saturation", 1, automate, 1.0},
    {u"allpass1Time", 0, automate, 0.5},
    {u"allpass1Feedback", 0, automate, 0.75},
    {u"allpass1HighpassCutoff", 0, automate, 0.5},
    {u"allpass2Time", 0, automate, 0.5},
    {u"allpass2Feedback", 0, automate, 0.5},
    {u"allpass2HighpassCutoff", 0, automate, 0.5},
    {u"tremoloMix", 0, automate, 0.2},
    {u"tremoloDepth", 0, automate, 0.8},
    {u"tremoloFrequency", 0, automate, 0.5},
    {u"tremoloDelayTime", 0, automate, 0.25},
    {u"randomTremoloDepth", 0, automate, 0.35},
    {u"randomTremoloFrequency", 0, automate, 0.35},
    {u"randomTremoloDelayTime", 0, automate, 0.35},
    {u"stick", 1, automate, 1.0},
    {u"stickDecay", 0, automate, 0.5},
    {u"stickToneMix", 0, automate, 0.5},
    {u"smoothness", 0, automate, 0.1},
    {u"gain", 0, automate, 0.5},
    {u"pitchBend", 0, automate, 0.5},
  };
  ASSERT_EQ(controller->getParameterCount(), 30);
  for (int32 index = 0; index < 30; ++index) {
    const auto& expected = parameters[index];
    Vst::ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
    SCOPED_TRACE(::testing::Message() << "index " << index);
    EXPECT_EQ(info.id, Vst::ParamID(index));
    EXPECT_EQ(text(info.title), expected.title);
    EXPECT_EQ(text(info.shortTitle), u"");
    EXPECT_EQ(text(info.units), u"");
    EXPECT_EQ(info.stepCount, expected.stepCount);
    EXPECT_EQ(info.flags, expected.flags);
    // Compared exactly, so a default that is off by a rounding error fails.
    EXPECT_EQ(info.defaultNormalizedValue, expected.defaultNormalized);
    EXPECT_EQ(info.unitId, Vst::kRootUnitId);
    // A controller that was only just initialized has to stand at its defaults.
    EXPECT_EQ(controller->getParamNormalized(info.id), expected.defaultNormalized);
  }
}

TEST_F(Controller, ShowsValuesAsTheirTexts)
{
  struct Case {
    Vst::ParamID id;
    double normalized;
    const char16_t* text;
  };
  // Most texts show the plain value with 16 decimals: the cutoff at 0.5 reads 10. Bypass is still
  // "Off" at exactly 0.5 and turns "On" above it. The seed shows its normalized value with four
  // decimals.
  const Case cases[] = {
    {ParameterId::gain, 0.5, u"0.0266769488813414"},
    {ParameterId::allpass1HighpassCutoff, 0.5, u"10.0000000000000000"},
    {ParameterId::allpassMix, 0.75, u"0.7500000000000000"},
    {ParameterId::bypass, 0.5, u"Off"},
    {ParameterId::bypass, 0.51, u"On"},
    {ParameterId::seed, 6583421.0 / 16777215.0, u"0.3924"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "id " << c.id << " at " << c.normalized);
    Vst::String128 shown{};
    ASSERT_EQ(controller->getParamStringByValue(c.id, c.normalized, shown), kResultOk);
    EXPECT_EQ(text(shown), c.text);
  }
}

TEST_F(Controller, ReadsEnteredTextsAsPlainValues)
{
  struct Case {
    const char16_t* entered;
    tresult result;
    double normalized;
  };
  // The reverse of the texts above: "10" gives back 0.5. A negative entry is held at 0.0 instead
  // of being refused, while a text that is no number fails and leaves the output as it was.
  const Case cases[] = {
    {u"10", kResultOk, 0.5},
    {u"100", kResultOk, 1.0},
    {u"-5", kResultOk, 0.0},
    {u"abc", kResultFalse, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entered, c.entered + std::char_traits<char16_t>::length(c.entered)));
    // The interface wants a pointer to writable characters, so the literal is copied first.
    std::u16string entered = c.entered;
    // Outside the range 0 to 1, so it shows whether the call wrote a value.
    Vst::ParamValue normalized = -1.0;
    EXPECT_EQ(controller->getParamValueByString(ParameterId::allpass1HighpassCutoff,
                                                reinterpret_cast<Vst::TChar*>(entered.data()),
                                                normalized),
              c.result);
    // Allows for the rounding of the conversion from plain to normalized values.
    EXPECT_NEAR(normalized, c.normalized, 1e-15);
  }
}

TEST_F(Controller, MapsVolumeExpressionAndPitchBendOnEveryBusAndChannel)
{
  FUnknownPtr<Vst::IMidiMapping> mapping(controller);
  ASSERT_TRUE(mapping);
  // Is no parameter's ID, so finding it afterwards proves that a refused controller number wrote
  // nothing.
  constexpr Vst::ParamID untouched = 12345;
  struct Case {
    int32 bus;
    int16 channel;
    Vst::CtrlNumber controllerNumber;
    tresult result;
    Vst::ParamID id;
  };
  // Volume and expression lead to the same parameter. Bus and channel vary between the cases
  // without changing the answer.
  const Case cases[] = {
    {0, 0, Vst::kCtrlVolume, kResultOk, ParameterId::gain},
    {0, 15, Vst::kCtrlVolume, kResultOk, ParameterId::gain},
    {1, 3, Vst::kCtrlExpression, kResultOk, ParameterId::gain},
    {0, 15, Vst::kPitchBend, kResultOk, ParameterId::pitchBend},
    {0, 0, Vst::kCtrlModWheel, kResultFalse, untouched},
    {0, 0, Vst::kCtrlPan, kResultFalse, untouched},
    {0, 0, Vst::kAfterTouch, kResultFalse, untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "controller " << c.controllerNumber);
    Vst::ParamID id = untouched;
    EXPECT_EQ(mapping->getMidiControllerAssignment(c.bus, c.channel, c.controllerNumber, id), c.result);
    EXPECT_EQ(id, c.id);
  }
}

TEST_F(Controller, SecondInitializeRegistersNothing)
{
  // SetUp has initialized it once already. A second run that registered its parameters again would
  // also raise the count below.
  EXPECT_EQ(controller->initialize(&host), kResultFalse);
  EXPECT_EQ(controller->getParameterCount(), 30);

  auto withoutHost = create<Vst::IEditController>(*factory, ControllerClassId);
  // The SDK's base class recognizes a repeated call by the host context it stored, which is null
  // here, so the refusal on the next line needs some other record of the first call.
  ASSERT_EQ(withoutHost->initialize(nullptr), kResultOk);
  EXPECT_EQ(withoutHost->initialize(nullptr), kResultFalse);
  EXPECT_EQ(withoutHost->getParameterCount(), 30);
  // TearDown looks after the fixture's controller only.
  withoutHost->terminate();
}

TEST_F(Controller, FollowsOnlyCompleteComponentStates)
{
  const Bytes before = stateWithShift(0.37), incoming = stateWithShift(0.61);
  for (const auto& c : streamCases(incoming)) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(setComponentState(before), kResultOk);
    // Makes sure that the old values are in place, so the check below can tell "unchanged" from
    // "changed".
    ASSERT_EQ(normalizedValues(), decoded(before));
    EXPECT_EQ(setComponentState(c.stream), c.result);
    // All or nothing: a short stream leaves every value as it was, even those it did contain.
    // Bytes behind a complete state do no harm. The expectation is taken from incoming, since
    // decoded() wants a complete state.
    EXPECT_EQ(normalizedValues(), decoded(c.result == kResultOk ? incoming : before));
  }
  EXPECT_EQ(controller->setComponentState(nullptr), kResultFalse);
}

TEST_F(Controller, CreatesNoViewForOtherNames)
{
  // Near misses of "editor": another case, a trailing space, nothing at all and a shortened form,
  // so the name has to match exactly.
  for (const char* name : {"Editor", "editor ", "", "edit"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(controller->createView(name), nullptr);
  }
  EXPECT_EQ(controller->createView(nullptr), nullptr);
}

TEST_F(Controller, IdentifiesItselfAsPlugController)
{
  FUnknownPtr<Vst::IMidiMapping> mapping(controller);
  FUnknownPtr<Vst::IEditController2> controller2(controller);
  EXPECT_TRUE(mapping);
  EXPECT_TRUE(controller2);

  // Crosses from the interface to the SDK's object base class, which needs run-time type
  // information; the result is null if the controller doesn't derive from FObject.
  auto object = dynamic_cast<FObject*>(controller.get());
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->isA(), "PlugController");
  // By default the question includes the base classes; with false, as on the next line, it
  // concerns the object's own class alone.
  EXPECT_TRUE(object->isTypeOf("EditController"));
  EXPECT_FALSE(object->isTypeOf("EditController", false));
}
