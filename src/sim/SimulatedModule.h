#pragma once
// vx16t::SimulatedModule: one VX16-T on a pseudo-terminal, for tests, demos and benchmarks: a
// SimulatedLine with a single module at station 1 (setConfig() changes it), whose registers are
// reached on the object itself. SimulatedLine.h describes how it answers and misbehaves.

#include "sim/SimulatedLine.h"

namespace vx16t {

class SimulatedModule : public SimulatedLine, public SimulatedLine::Module {
    Q_OBJECT

public:
    // The seed fixes the temperatures' start and drift, the random identifier and the noise.
    explicit SimulatedModule(std::uint64_t seed = 1, QObject* parent = nullptr)
        : SimulatedLine({1}, seed, parent), SimulatedLine::Module(this, 0)
    {
    }
};

} // namespace vx16t
