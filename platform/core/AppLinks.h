#pragma once
// Links that open the app: the one it was launched with and the ones delivered while it runs.
// The app's front end (the command line, the local inbox) sets and raises them; whoever opens
// links listens. Listeners run on the main thread. Game-free: a link is plain text here.
#include <functional>
#include <map>
#include <string>

namespace Quorlin::Platform {

class AppLinks {
public:
    using Listener = std::function<void(const std::string& url)>;

    // The launch link; empty when the app was started without one.
    static const std::string& AbsoluteURL();
    static void SetLaunchURL(std::string url);

    // The deep-link event. Returns an id for RemoveListener.
    static int AddDeepLinkListener(Listener listener);
    static void RemoveDeepLinkListener(int id);
    // Hands a link to every listener (main thread). A listener that raises is logged and the
    // others still get the link.
    static void RaiseDeepLink(const std::string& url);

    // Forgets the launch link and the listeners (tests, a new run).
    static void Reset();
};

} // namespace Quorlin::Platform
