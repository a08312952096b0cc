#pragma once
// What one player does in one sitting, as the game asks it of the server: its device id and the
// server's time, the song list, one song's stage info, an unlock of that song, a result report
// of a play of it, its push token, an upload of its event log and a push poll. Every request is
// signed for the player's own device id; every answer is checked for its envelope.
#include "tools/load/LoadConnection.h"
#include "tools/load/LoadStats.h"

#include <cstdint>
#include <random>
#include <string>

namespace Quorlin::Load {

class PlayerSitting {
public:
    PlayerSitting(LoadConnection& connection, LoadStats& stats, std::string udid, int64_t signatureConstant,
                  int eventsPerUpload, uint64_t seed);

    // False when a step failed so that the sitting could not go on (each failure is counted).
    bool Run();

private:
    // Sends one signed request and books its latency; the envelope's "data", or null on an error.
    bool Call(const char* endpoint, const std::string& method, const std::string& path, const std::string& query,
              const std::string& body, std::string* data, const std::string& headers = "");
    std::string Target(const std::string& method, const std::string& path, const std::string& query,
                       const std::string& body);

    LoadConnection& _connection;
    LoadStats& _stats;
    std::string _udid;
    int64_t _signatureConstant;
    int _eventsPerUpload;
    std::mt19937_64 _random;
};

} // namespace Quorlin::Load
