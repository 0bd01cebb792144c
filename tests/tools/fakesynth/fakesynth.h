// What the host tests know of the fake module: its parameter ids and ranges.
#pragma once

namespace FakeSynth {

enum ParameterId { level, on, steps, shift, parameterCount };

constexpr double levelMaximum = 4;   // "level": plain 0..4, continuous
constexpr int stepsCount = 10;       // "steps": 10 steps, plain reported as normalized
                                     // "shift": plain -2..2 in 4 steps
constexpr int stateSize = parameterCount * 8;

} // namespace FakeSynth
