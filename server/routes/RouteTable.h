#pragma once
// Every route the server answers, registered in one place (RouteTable.cpp): a new endpoint is a
// handler class of its own (constructed from the ServerContext) plus its registration line.
#include "server/http/Router.h"

#include <memory>
#include <vector>

namespace Quorlin::Server {

struct ServerContext;

class RouteTable {
public:
    explicit RouteTable(ServerContext& context);
    RouteTable(const RouteTable&) = delete;
    RouteTable& operator=(const RouteTable&) = delete;

    const Http::Router& Router() const { return _router; }

private:
    struct Group {
        virtual ~Group() = default;
    };
    template <typename T> struct Held final : Group {
        explicit Held(ServerContext& context) : value(context) {}
        T value;
    };

    // A handler object living as long as the table.
    template <typename T> T& Own(ServerContext& context) {
        auto held = std::make_unique<Held<T>>(context);
        T& value = held->value;
        _groups.push_back(std::move(held));
        return value;
    }

    Http::Router _router;
    std::vector<std::unique_ptr<Group>> _groups;
};

} // namespace Quorlin::Server
