/*
 * Turns an exception into a description by asking the registered translators and, if none answers,
 * by rethrowing it and catching the types known here. The translators sit in one process-wide list
 * guarded by a mutex.
 */
#include "screens/FailureDescription.h"

#include <mutex>
#include <utility>

#include "platform/core/Cancellation.h"
#include "services/AggregateException.h"

namespace Korvo::Game {

namespace {
// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
// translator.
struct Registry {
    std::mutex mutex;
    int next = 1;
    std::vector<std::pair<int, FailureTranslator>> translators;
};
Registry& TheRegistry() {
    static Registry r;
    return r;
}
} // namespace

int FailureDescriptions::RegisterTranslator(FailureTranslator translator) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const int id = r.next++;
    r.translators.emplace_back(id, std::move(translator));
    return id;
}

void FailureDescriptions::UnregisterTranslator(int id) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.translators, [id](const auto& t) { return t.first == id; });
}

FailureDescription FailureDescriptions::Describe(const std::exception_ptr& e) {
    FailureDescription d;
    if (!e) return d;
    // Copied under the lock and called outside it, so a translator may itself register or
    // unregister without deadlocking on the mutex. The reverse walk puts the newest first.
    std::vector<FailureTranslator> translators;
    {
        auto& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (auto it = r.translators.rbegin(); it != r.translators.rend(); ++it)
            translators.push_back(it->second);
    }
    for (const auto& t : translators) {
        try {
            if (auto answer = t(e)) return *answer;
        } catch (...) {
            // A translator that trips over an exception it does not know simply did not answer.
        }
    }
    // The specific types stand before std::exception because the first matching handler wins. Kind
    // stays Other in the last two.
    try {
        std::rethrow_exception(e);
    } catch (const Quorlin::Platform::OperationCanceled&) {
        d.kind = FailureDescription::Kind::Cancellation;
    } catch (const AggregateException& a) {
        d.kind = FailureDescription::Kind::Aggregate;
        d.inner = a.InnerExceptions();
    } catch (const std::exception& other) {
        d.message = other.what();
    } catch (...) {
        d.message = "unknown exception";
    }
    return d;
}

} // namespace Korvo::Game
