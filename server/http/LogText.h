#pragma once
// Outside text made safe for a one-line log: control bytes, "\" and every byte that is not part
// of well-formed UTF-8 become \xNN, so a request can neither forge log lines nor hand a log
// reader malformed text.
#include <string>
#include <string_view>

namespace Quorlin::Server::Http {

std::string LogText(std::string_view text);

} // namespace Quorlin::Server::Http
