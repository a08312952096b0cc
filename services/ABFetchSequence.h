#pragma once
// The flag table's once-per-launch fetch, step by step:
//
//   1  start the shared service check        8  fetch and activate (failures included, go on)
//   2  read the stored minimum interval      9  read the new interval and the three texts
//   3  wait for the check                   10  the boolean and the delay, in a guard of their own:
//   4  unavailable: stop, defaults stay          a wrong-typed value keeps both previous values
//   5  switch crash reporting on            11  store the new interval
//   6  service settings: time-out 0,        12  Fetched, then FetchedCallback
//      the stored interval                  13  service settings again, with the new interval
//   7  the whole table as the defaults
//
// An error outside the guard of step 10 is logged, handed to the exception handler, and ends the
// sequence. The interval is kept within MinimumFetchInterval's bounds; a refused remote value
// keeps this launch's interval. The table's own "configuration_minimum_fetch_interval" is never
// replaced: requests keep sending its default.
#include "platform/core/Task.h"

#include <cstdint>

namespace Korvo::Game {

class ABFetchSequence {
public:
    // `launch` is ABManager's launch number; the sequence stops at its next step when a new
    // launch has begun meanwhile.
    static Quorlin::Platform::Task<void> Run(uint64_t launch);
};

} // namespace Korvo::Game
