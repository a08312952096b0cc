#pragma once
// The ad start-up of the launch: the ad configuration and the ad manager, once per process
// whoever asks (the splash's start-up, its retries, the launch event, the --stage path).
namespace Quorlin::App {

class AdStartup {
public:
    // Makes the not-ready callback of the ad helper the "ad_no_fill_retry_later" toast and
    // starts the ads, the first time only. Returns whether this call did the start.
    static bool RunOnce();
    static bool Done();
    // Forgets the start (a new run in the same process: tests, the headless runner).
    static void Reset();

private:
    static void Run();
};

} // namespace Quorlin::App
