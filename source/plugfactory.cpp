// The module's class factory: the processor and its edit controller.
#include <new>

#include "plugcontroller.h"
#include "plugids.h"
#include "plugprocessor.h"
#include "public.sdk/source/main/moduleentry.h"
#include "public.sdk/source/main/pluginfactory.h"
#include "version.h"

// No module-wide state needs explicit setup or teardown, so both hooks just report success.
bool InitModule() { return true; }
bool DeinitModule() { return true; }

namespace Steinberg::Synth {
namespace {

FUnknown* createProcessorInstance(void* /*context*/)
{
  // With nothrow, a failed allocation reaches the host as a null instance, not as an exception
  // crossing the module boundary.
  auto processor = new (std::nothrow) PlugProcessor();
  // The cast picks one interface because the class reaches FUnknown by several paths, which makes
  // a direct conversion ambiguous.
  return processor ? static_cast<Vst::IAudioProcessor*>(processor) : nullptr;
}

FUnknown* createControllerInstance(void* /*context*/)
{
  auto controller = new (std::nothrow) PlugController();
  return controller ? static_cast<Vst::IEditController*>(controller) : nullptr;
}

} // namespace
} // namespace Steinberg::Synth

// The controller id registered below must be the one PlugProcessor passes to setControllerClass,
// since the host uses it to find the matching controller.
BEGIN_FACTORY_DEF(Synth::Product::vendor, Synth::Product::url, Synth::Product::email)

DEF_CLASS2(INLINE_UID_FROM_FUID(Synth::ProcessorClassId), PClassInfo::kManyInstances,
           kVstAudioEffectClass, Synth::Product::name, Vst::kDistributable,
           Synth::Product::subCategories, Synth::Product::version, Synth::Product::sdkVersion,
           Synth::createProcessorInstance)

DEF_CLASS2(INLINE_UID_FROM_FUID(Synth::ControllerClassId), PClassInfo::kManyInstances,
           kVstComponentControllerClass, Synth::Product::controllerName, 0, "",
           Synth::Product::version, Synth::Product::sdkVersion, Synth::createControllerInstance)

END_FACTORY
