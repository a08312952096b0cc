#pragma once
// The second analytics service: it counts (event, label) pairs. Our own small layer: each pair
// becomes a record of the game's event log with the source name in "refer", so the server sees
// one stream and the counts are made there. Main thread only.
#include <string>

namespace Korvo::Game {

class AnalyticsSdk {
public:
    static constexpr const char* kSource = "analytics_sdk";

    struct Options {
        std::string appKey;  // issued for the app (a setting)
        std::string channel; // the store the app came from
        bool debugLog = false;
        // Asks for encrypted records. The records travel inside the event log, so they are as
        // private as its transport (the API host's scheme); the layer keeps no files of its own.
        bool encryptLog = false;
    };

    static void Start(Options options);
    static bool IsStarted();
    static const Options& Current();

    // One counted pair. Before Start the pair still counts, without a channel.
    static void OnEvent(const std::string& event, const std::string& label);

    // Forgets the start (tests).
    static void Reset();
};

} // namespace Korvo::Game
