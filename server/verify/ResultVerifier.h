#pragma once
// Verification of reported results on the server: a new result with a replay is offered to the
// queue (server/verify/VerificationQueue); a worker writes its job (VerificationJob), runs
// quorlin-verify on it as a child process with a deadline and caps (VerifierProcess) and keeps
// the verdict (VerdictStore). A verifier over its time, one that crashes or hits its caps, or one
// that prints no verdict rejects the result (not retried: the replay's play is bounded by its
// stage's time limit, so a replay that cannot be verified within the deadline is not one to
// trust). A verifier that cannot be started leaves the result pending for the next start.
#include "server/ContentStore.h"
#include "server/verify/VerdictStore.h"
#include "server/verify/VerificationQueue.h"
#include "server/verify/VerifierProcess.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Quorlin::Server {

class ServerDatabase;

struct VerificationSettings {
    std::filesystem::path verifier; // the quorlin-verify executable
    std::size_t workers = 1;        // verifiers running at once
    std::size_t queueCapacity = 256;
    VerifierLimits limits;
    std::filesystem::path workDir; // the jobs' folders go below it
};

class ResultVerifier {
public:
    ResultVerifier(VerificationSettings settings, ServerDatabase& db, const ContentStore& store,
                   std::string publicBase, std::function<int64_t()> clockMs);
    ~ResultVerifier();

    // The workers and the sweep of what is pending.
    void Start();
    // A new pending result; false when the queue is full (it stays pending).
    bool Offer(int64_t resultId);
    // Until every pending result this process can verify has its verdict.
    void WaitIdle();
    void Stop();

    // The executable beside the running one (/proc/self/exe's folder), for the default setting.
    static std::filesystem::path BesideThisExecutable(const std::string& name);

private:
    bool Verify(int64_t resultId, const std::atomic<bool>& stop);

    VerificationSettings _settings;
    VerdictStore _verdicts;
    const ContentStore& _store;
    std::string _publicBase;
    std::function<int64_t()> _clockMs;
    std::unique_ptr<VerificationQueue> _queue;
};

} // namespace Quorlin::Server
