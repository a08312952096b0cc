#pragma once
// Push messages and deep links in the running game, set up once per process by the flow:
//
// - the inbox of `quorlin open` (the Unix socket in the data directory) from the start, its
//   links raised as the app's deep-link event;
// - on each visit of the main list: the launch link (once) and the launch push (first visit);
// - from the start: the push-messaging client over the game server's queue as the push
//   manager's client (the splash starts the registration) and the push handler as its
//   listener; the client polls once the device's token is reported;
// - after the start-up services (the first visit of the main list): the registration if
//   nothing started it, and the push manager's scene front.
// Every arriving push shows as a desktop notification (a click opens it); when the game is in
// front it opens its view at once as well.
#include <filesystem>

namespace Quorlin::App {

class PushStartup {
public:
    enum class Notifications { Recorded, Desktop };

    // Once per process; later calls do nothing. `dataDir` holds the inbox's socket.
    static void Install(const std::filesystem::path& dataDir, Notifications notifications);
    // Stops the poll and the inbox (the shutdown's service step runs it).
    static void Stop();
};

} // namespace Quorlin::App
