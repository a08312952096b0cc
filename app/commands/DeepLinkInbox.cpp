#include "app/commands/DeepLinkInbox.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "services/OpenUrl.h"

#include <ostream>
#include <vector>

namespace Quorlin::App {

bool DeepLinkInbox::Accepts(const std::string& url) {
    // The length comes first so that the work below is bounded: 4096 bytes pass, 4097 do not.
    if (url.size() > kMaxLinkBytes) return false;
    const std::string scheme = kScheme;
    if (url.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return false;
    }
    // The parser is called only for its verdict; the query it returns is dropped.
    try {
        (void)Korvo::Game::OpenUrl::QueryOfAbsoluteUri(url);
        return true;
    } catch (const Korvo::Game::MalformedUrl&) {
        return false;
    }
}

std::filesystem::path DeepLinkInbox::SocketPath(const std::filesystem::path& dataDir) {
    return dataDir / kSocketName;
}

void DeepLinkInbox::Start(const std::filesystem::path& dataDir, std::function<void(const std::string&)> onLink) {
    auto* dispatcher = &Quorlin::Platform::MainThreadDispatcher::Instance();
    // The callback captures the dispatcher and a copy of onLink, not this object. It tests the
    // message again because a sender on the socket need not be RunOpen.
    _listener.Start(SocketPath(dataDir), kMaxLinkBytes, [dispatcher, onLink](std::string message) {
        if (!Accepts(message)) {
            Quorlin::Platform::Log::Tagged("DeepLinkInbox", "dropped a message that is not a link of the game");
            return;
        }
        dispatcher->Post([onLink, message] {
            if (onLink) onLink(message);
        });
    });
}

void DeepLinkInbox::Stop() {
    _listener.Stop();
}

int RunOpen(const std::vector<std::string>& args, const std::filesystem::path& dataDir, std::ostream& out,
            std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: quorlin open URL   (a quorlin:// link)\n";
        return 2;
    }
    const std::string& url = args[0];
    if (!DeepLinkInbox::Accepts(url)) {
        err << "quorlin open: not a quorlin:// link (or longer than " << DeepLinkInbox::kMaxLinkBytes << " bytes)\n";
        return 2;
    }
    if (!Quorlin::Platform::UnixSocketListener::Send(DeepLinkInbox::SocketPath(dataDir), url)) {
        err << "quorlin open: no running game took the link; starting the game with it\n";
        return kOpenNoGame;
    }
    out << "opened in the running game\n";
    return 0;
}

} // namespace Quorlin::App
