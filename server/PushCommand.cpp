/*
 * Carries out the push subcommand: options are gathered into a map, the song's aid is settled, the
 * database is chosen and one push is queued. The command line and the catalogue are dealt with
 * before storage is touched, so a mistake there creates no directory and opens no queue. Results
 * go to out, reasons to err, and the return value is meant as the exit code.
 */
#include "server/PushCommand.h"

#include "platform/core/PercentEncoding.h"
#include "server/ContentStore.h"
#include "server/ServerOptions.h"
#include "server/storage/DatabaseTarget.h"
#include "server/storage/PushQueue.h"

#include <chrono>
#include <filesystem>
#include <map>

namespace Quorlin::Server {

std::string PushCommand::Usage() {
    return "usage: quorlin-server push --token T --sid S [--aid A | --content DIR] --text TEXT [--title TEXT]\n"
           "                           [--db FILE|URI]\n"
           "Queues one push that opens stage S for the device that reported token T.\n";
}

// Encoding keeps a "&" or "=" inside an id from being read as a separator of the link: the sid
// "a&b" becomes "a%26b".
std::string PushCommand::OpenUrlFor(const std::string& sid, const std::string& aid) {
    return "local:push?sid=" + Platform::PercentEncode(sid) + "&aid=" + Platform::PercentEncode(aid);
}

int PushCommand::Run(const std::vector<std::string>& args, const std::function<std::string(const char*)>& env,
                     std::ostream& out, std::ostream& err) {
    // Lookups below use operator[], which adds an empty string for an absent key, so an option
    // left out and one given as empty are treated alike.
    std::map<std::string, std::string> values;
    const char* known[] = {"--token", "--sid", "--aid", "--content", "--text", "--title", "--db"};
    for (size_t i = 0; i < args.size(); ++i) {
        // Help is recognised only where an option name is expected; in "--text --help" it is the
        // text.
        if (args[i] == "--help" || args[i] == "-h") {
            out << Usage();
            return 0;
        }
        bool ok = false;
        for (const char* k : known)
            ok = ok || args[i] == k;
        if (!ok || i + 1 >= args.size()) {
            err << "quorlin-server push: " << (ok ? "missing value for " : "unknown option ") << args[i] << "\n\n"
                << Usage();
            return 2;
        }
        // The value is taken as it stands, even if it begins with dashes, and a repeated option
        // replaces the earlier one. The extra step of i passes over the value.
        values[args[i]] = args[i + 1];
        ++i;
    }
    for (const char* required : {"--token", "--sid", "--text"}) {
        if (values[required].empty()) {
            err << "quorlin-server push: " << required << " is required\n\n" << Usage();
            return 2;
        }
    }
    std::string aid = values["--aid"];
    try {
        // A given aid is used as it is, without loading the catalogue or checking that the stage
        // exists in it.
        if (aid.empty()) {
            if (values["--content"].empty()) {
                err << "quorlin-server push: give --aid, or --content to find the song of the stage\n";
                return 2;
            }
            const ContentStore store = ContentStore::Load(values["--content"]);
            const auto* song = store.FindSongOfStage(values["--sid"]);
            if (song == nullptr) {
                err << "quorlin-server push: no song in the catalogue has the stage " << values["--sid"] << "\n";
                return 1;
            }
            // A song without an aid and one with an empty aid end the same way, because the link
            // needs a value.
            aid = song->aid.value_or("");
            if (aid.empty()) {
                err << "quorlin-server push: the song of stage " << values["--sid"] << " has no aid\n";
                return 1;
            }
        }
        std::string db = values["--db"];
        // The option comes before the environment, and the environment before the default; an
        // empty string at one step moves on to the next.
        if (db.empty()) db = env("QUORLIN_DB");
        if (db.empty()) db = ServerOptions::DefaultDatabasePath(env);
        // Only a file database has a folder to create; a connection URI is not a path. A bare name
        // such as "push.db" has an empty parent and needs none.
        if (!DatabaseTarget::IsPostgres(db)) {
            std::error_code ec;
            const auto dir = std::filesystem::path(db).parent_path();
            if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        }
        PushQueue queue(db);
        // Milliseconds since the Unix epoch.
        const auto now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const std::string title = values["--title"].empty() ? std::string("Quorlin") : values["--title"];
        const int64_t id = queue.Enqueue(values["--token"], title, values["--text"],
                                         {{"open_url", OpenUrlFor(values["--sid"], aid)}}, now);
        out << "queued push " << id << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Exceptions from the catalogue, the folder step or the queue all end here and count as a
        // failure, not as a usage error.
        err << "quorlin-server push: " << e.what() << "\n";
        return 1;
    }
}

} // namespace Quorlin::Server
