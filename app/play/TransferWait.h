#pragma once
// Headless runs go on virtual time as fast as the machine can, while a transfer to the server
// takes real time. Before each frame a headless run waits (a bounded real time) for the
// transfers in flight, so a transfer always looks instant to the run and what the run does —
// whether an advertisement is ready when the revive is offered, when a report lands — never
// depends on how loaded the machine is. Long polls are not waited for.
#include <chrono>

namespace Quorlin::Play {

inline constexpr std::chrono::milliseconds kTransferWait{15'000};

void WaitForTransfers();

} // namespace Quorlin::Play
