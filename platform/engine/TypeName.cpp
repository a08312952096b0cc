/*
 * Turns a type's runtime name into readable text through the C++ ABI's demangler, and cuts the
 * namespaces off such a name.
 */
#include "platform/engine/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Quorlin::Platform {

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns malloc memory, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// For A::B<C::D> the result is B<C::D>, because depth is 1 at the inner colons.
std::string UnqualifiedName(const std::string& qualified) {
    // The last "::" outside template brackets.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < qualified.size(); ++i) {
        const char c = qualified[i];
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') start = i + 2;
    }
    return qualified.substr(start);
}

} // namespace Quorlin::Platform
