// A real processor with the real engine in a small in-memory host: initialized, set up for a
// sample rate and active, ready for the host fakes' blocks.
#pragma once

#include "hostfakes.h"
#include "plugprocessor.h"

namespace Reliability {

using namespace Steinberg;

// Opens the processor's protected members to the tests.
struct Processor : Synth::PlugProcessor {
  using PlugProcessor::engine;
  using PlugProcessor::lastTransportState;
};

class ProcessorHost {
public:
  explicit ProcessorHost(double sampleRate = 48000.0, int32 maxSamplesPerBlock = 4096)
  {
    processor->initialize(&context);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate};
    processor->setupProcessing(setup);
    processor->setActive(true);
  }
  ~ProcessorHost()
  {
    processor->setActive(false);
    processor->terminate();
  }
  ProcessorHost(const ProcessorHost&) = delete;
  ProcessorHost& operator=(const ProcessorHost&) = delete;

  Processor& operator*() { return *processor; }
  Processor* operator->() { return processor.get(); }

  tresult process(HostFakes::Block& block) { return processor->process(block.data); }

private:
  HostFakes::HostContext context;
  IPtr<Processor> processor = owned(new Processor);
};

} // namespace Reliability
