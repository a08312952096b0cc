/*
 * Turns a pending result into a verdict by running the verifier on it in a child process. The
 * queue calls Verify with a result id and gets further ids from the verdict store through the
 * second callback. Verify loads the job, writes its files, runs the child and maps how it ended to
 * a verdict or to a result left pending. Failures on the server's side leave the result undecided,
 * while those put down to the replay reject it.
 */
#include "server/verify/ResultVerifier.h"

#include "platform/core/Log.h"
#include "server/verify/VerificationJob.h"


namespace Quorlin::Server {

namespace fs = std::filesystem;

ResultVerifier::ResultVerifier(VerificationSettings settings, ServerDatabase& db, const ContentStore& store,
                               std::string publicBase, std::function<int64_t()> clockMs)
    : _settings(std::move(settings)), _verdicts(db), _store(store), _publicBase(std::move(publicBase)),
      _clockMs(std::move(clockMs)) {
    // Both callbacks use this object's members, so the queue is built last. It is also the last
    // member declared and hence the first destroyed, after the destructor has called Stop.
    _queue = std::make_unique<VerificationQueue>(
        _settings.workers, _settings.queueCapacity,
        [this](int64_t id, const std::atomic<bool>& stop) { return Verify(id, stop); },
        [this](std::size_t limit, const std::vector<int64_t>& skip) { return _verdicts.Pending(limit, skip); });
}

ResultVerifier::~ResultVerifier() {
    Stop();
}

void ResultVerifier::Start() {
    _queue->Start();
}

bool ResultVerifier::Offer(int64_t resultId) {
    return _queue->Offer(resultId);
}

void ResultVerifier::WaitIdle() {
    _queue->WaitIdle();
}

void ResultVerifier::Stop() {
    _queue->Stop();
}

fs::path ResultVerifier::BesideThisExecutable(const std::string& name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // For a server at /opt/q/server, the name quorlin-verify gives /opt/q/quorlin-verify. If the
    // link cannot be read, the bare name is returned.
    return ec ? fs::path(name) : self.parent_path() / name;
}

// Returns false when this server could not carry out the verification, and true otherwise,
// including when a stop cut it short. In both the false and the stopped case the row stays
// pending.
bool ResultVerifier::Verify(int64_t resultId, const std::atomic<bool>& stop) {
    const auto job = _verdicts.PendingJob(resultId);
    if (!job) return true; // settled meanwhile
    auto reject = [&](const std::string& reason) {
        Platform::Log::Tagged("ResultVerifier", "result " + std::to_string(resultId) + " rejected: " + reason);
        _verdicts.Decide(resultId, false, reason, _clockMs());
        return true;
    };
    // Declared outside the try so that the job object lives through the child's run, which reads
    // the job file.
    std::unique_ptr<VerificationJob> files;
    try {
        files = std::make_unique<VerificationJob>(_settings.workDir, *job, _store, _publicBase);
    } catch (const VerificationJobRefused& e) {
        // A refused job is a verdict on the result itself; any other exception, such as a failed
        // write, says nothing about the replay and decides nothing.
        return reject(e.what());
    } catch (const std::exception& e) {
        Platform::Log::Warning(std::string("ResultVerifier >> cannot prepare a verification: ") + e.what());
        return false;
    }
    const VerifierRun run = VerifierProcess::Run(_settings.verifier, {files->JobFile().string()}, _settings.limits, stop);
    switch (run.end) {
    case VerifierRun::End::NotStarted:
        Platform::Log::Warning("ResultVerifier >> cannot run " + _settings.verifier.string() + ": " + run.error);
        return false;
    case VerifierRun::End::Stopped:
        return true; // still pending: the next start verifies it
    case VerifierRun::End::TimedOut:
        return reject("the verification took longer than " + std::to_string(_settings.limits.timeoutMs) + " ms");
    case VerifierRun::End::OutputTooLarge:
        return reject("the verifier printed more than a verdict");
    case VerifierRun::End::Signalled:
        return reject("the verifier ended on signal " + std::to_string(run.status) + " (a cap of its time or memory)");
    case VerifierRun::End::Exited:
        break;
    }
    if (run.status == 127) {
        // exec failed in the child: the executable is missing, the server's fault.
        Platform::Log::Warning("ResultVerifier >> cannot run " + _settings.verifier.string());
        return false;
    }
    // Output counts only with exit status 0. Otherwise status 3 with the error text "bad replay"
    // and a newline gives the reason "the verifier gave no verdict (status 3): bad replay".
    const auto verdict = run.status == 0 ? VerificationJob::ParseVerdict(run.out) : std::nullopt;
    if (!verdict) {
        std::string why = run.err.substr(0, 200);
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
            why.pop_back();
        return reject("the verifier gave no verdict (status " + std::to_string(run.status) + ")" +
                      (why.empty() ? "" : ": " + why));
    }
    if (!verdict->verified) return reject(verdict->reason);
    _verdicts.Decide(resultId, true, "", _clockMs());
    return true;
}

} // namespace Quorlin::Server
