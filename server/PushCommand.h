#pragma once
// `quorlin-server push`: queues one push for a device's token in the server's database, beside
// a running server or before one starts (it delivers it at the device's next poll).
//
//   quorlin-server push --token T --sid S [--aid A | --content DIR] --text "..." [--title "..."]
//                       [--db FILE|URI]   (default: env QUORLIN_DB, else the server's default file)
//
// The push opens the song: its "open_url" is "local:push?sid=S&aid=A" (values percent-encoded).
// Without --aid the song is the one of stage S in the catalogue of --content.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Quorlin::Server {

class PushCommand {
public:
    // 0 queued, 1 refused or storage failure, 2 wrong command line. `args` follow "push".
    static int Run(const std::vector<std::string>& args, const std::function<std::string(const char*)>& env,
                   std::ostream& out, std::ostream& err);
    static std::string Usage();
    // The link a push for this stage and song opens.
    static std::string OpenUrlFor(const std::string& sid, const std::string& aid);
};

} // namespace Quorlin::Server
