#pragma once
// The unqualified class name of a type ("PushManager" for Korvo::Game::PushManager), used in
// node names and log lines. A class may give its own with `static constexpr const char*
// kTypeName`.
#include <string>
#include <typeinfo>

namespace Quorlin::Platform {

std::string DemangledName(const std::type_info& type);
// Strips namespaces (and keeps template arguments as they are).
std::string UnqualifiedName(const std::string& qualified);

template <class T>
std::string TypeName() {
    if constexpr (requires { T::kTypeName; }) {
        return std::string(T::kTypeName);
    } else {
        return UnqualifiedName(DemangledName(typeid(T)));
    }
}

} // namespace Quorlin::Platform
