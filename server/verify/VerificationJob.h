#pragma once
// The files of one verification, in a folder of its own that goes with the job: the replay
// (gzip, as reported), the stage's beatmap and music decrypted from the server's own content
// files (never from anything the report says), and the job file quorlin-verify reads
// (app/play/VerifyCommand.h). And the verdict line the verifier prints, read back.
#include "server/ContentStore.h"
#include "server/verify/VerdictStore.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace Quorlin::Server {

// The job cannot be made: the reason is the result's (its replay is not base64, its stage has no
// beatmap on this server) and rejects it.
class VerificationJobRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VerificationJob {
public:
    // Writes a new folder of its own below `workDir` (made with mkdtemp: nobody else's). Throws
    // VerificationJobRefused, or std::runtime_error when the server cannot write its files.
    // `publicBase` is the address the catalogue's URLs were published under.
    VerificationJob(const std::filesystem::path& workDir, const VerdictStore::Job& job, const ContentStore& store,
                    const std::string& publicBase);
    ~VerificationJob();
    VerificationJob(const VerificationJob&) = delete;
    VerificationJob& operator=(const VerificationJob&) = delete;

    const std::filesystem::path& JobFile() const { return _jobFile; }

    struct Verdict {
        bool verified = false;
        std::string reason;
    };
    // The last line of the verifier's output as a verdict; none when it is not one.
    static std::optional<Verdict> ParseVerdict(const std::string& output);

private:
    std::filesystem::path _dir;
    std::filesystem::path _jobFile;
};

} // namespace Quorlin::Server
