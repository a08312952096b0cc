#pragma once
// A cancellation handle for HTTP transfers. Copies share one state, so a caller keeps a copy
// and hands another to the request; Cancel() from any thread aborts every transfer that runs
// with the handle, promptly even while the transfer waits on a silent peer.
#include <memory>

namespace Quorlin::Platform {

class HttpCancellation {
public:
    HttpCancellation();

    void Cancel() const;
    bool IsCancelled() const;

    // Transfer side: the client registers its wait object while a transfer runs so Cancel()
    // can wake it. Opaque here so no transport header leaks into callers.
    struct State;
    const std::shared_ptr<State>& Shared() const { return _state; }

private:
    std::shared_ptr<State> _state;
};

} // namespace Quorlin::Platform
