#pragma once
// A process-wide callback list of the mediation SDK. Every subscriber hears every event (a
// loader filters by its own unit id); a subscriber that unsubscribes during an event, or one
// added during it, does not change who hears that event.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Korvo::Ads {

template <typename... Args> class MediationEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Subscribe(Handler handler) {
        const Token token = ++_next;
        _handlers.emplace_back(token, std::move(handler));
        return token;
    }
    void Unsubscribe(Token token) {
        std::erase_if(_handlers, [token](const auto& entry) { return entry.first == token; });
    }
    void Fire(Args... args) const {
        const auto snapshot = _handlers;
        for (const auto& [token, handler] : snapshot)
            if (IsSubscribed(token) && handler) handler(args...);
    }
    size_t Count() const { return _handlers.size(); }
    void Clear() { _handlers.clear(); }

private:
    bool IsSubscribed(Token token) const {
        for (const auto& entry : _handlers)
            if (entry.first == token) return true;
        return false;
    }
    std::vector<std::pair<Token, Handler>> _handlers;
    Token _next = 0;
};

} // namespace Korvo::Ads
