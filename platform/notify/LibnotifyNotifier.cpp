/*
 * Shows desktop notifications from a GLib loop on a thread of its own. The constructor starts that
 * thread only if a session bus is found; Show then queues a Pending on the loop's context, where
 * ShowOnLoop starts libnotify on first use and displays it. Clicks and closings come back as
 * signals on the same context. The first failure sets a flag that makes later calls drop their
 * notification.
 */
#include "platform/notify/LibnotifyNotifier.h"

#include <libnotify/notify.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"

namespace Quorlin::Platform {

struct LibnotifyNotifierState;

namespace {

struct Pending {
    DesktopNotification notification;
    LibnotifyNotifierState* state;
};

} // namespace

// Shared by the notifier and its loop thread. The flag `failed` is atomic because Show reads it on
// the caller's thread while the loop may be setting it.
struct LibnotifyNotifierState {
    std::string appName;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    bool initTried = false;
    bool usable = false;
    std::atomic<bool> failed{false};
    std::atomic<bool> failureLogged{false};

    void FailOnce(const std::string& why) {
        failed = true;
        // exchange returns the old value, so only the first caller logs.
        if (!failureLogged.exchange(true)) Log::Warning("LibnotifyNotifier >> desktop notifications are off: " + why);
    }
};

struct LibnotifyNotifier::Impl {
    LibnotifyNotifierState state;
    std::thread thread;
};

namespace {

void OnActivated(NotifyNotification* n, char* action, gpointer data) {
    (void)action;
    auto* callback = static_cast<std::function<void()>*>(data);
    if (callback && *callback) {
        // The posted task needs its own copy: the original belongs to the notification and is
        // deleted by FreeCallback, possibly before the main thread gets to the task.
        auto copy = *callback;
        MainThreadDispatcher::Instance().Post([copy] { copy(); });
    }
    notify_notification_close(n, nullptr);
}

void FreeCallback(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

void OnClosed(NotifyNotification* n, gpointer) {
    // Drops the reference that ShowOnLoop kept from notify_notification_new.
    g_object_unref(n);
}

// Runs on the notifier's own loop.
gboolean ShowOnLoop(gpointer data) {
    // Takes over the object Show allocated, so every return below frees it.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    LibnotifyNotifierState& s = *pending->state;
    // A failure may have come after this one was queued.
    if (s.failed) return G_SOURCE_REMOVE;
    if (!s.initTried) {
        // Set before the attempt, so a failed start is not repeated.
        s.initTried = true;
        s.usable = notify_init(s.appName.c_str());
        if (!s.usable) {
            s.FailOnce("the notification library did not start");
            return G_SOURCE_REMOVE;
        }
    }
    const auto& note = pending->notification;
    NotifyNotification* n = notify_notification_new(note.title.c_str(), note.body.c_str(), nullptr);
    if (note.onActivated)
        notify_notification_add_action(n, "default", "Open", NOTIFY_ACTION_CALLBACK(OnActivated),
                                       new std::function<void()>(note.onActivated), FreeCallback);
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
        s.FailOnce(error && error->message ? error->message : "the notification service did not answer");
        if (error) g_error_free(error);
        // No closed signal is connected yet on this path, so the reference is dropped here.
        g_object_unref(n);
        return G_SOURCE_REMOVE;
    }
    // Kept until the service says it closed, so a click can still reach the action.
    g_signal_connect(n, "closed", G_CALLBACK(OnClosed), nullptr);
    return G_SOURCE_REMOVE;
}

gboolean QuitLoop(gpointer data) {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
}

} // namespace

bool LibnotifyNotifier::SessionBusAvailable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    // The error_code overload reports a failed lookup as false instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

LibnotifyNotifier::LibnotifyNotifier(const char* appName) : _impl(std::make_unique<Impl>()) {
    auto& s = _impl->state;
    s.appName = appName ? appName : "app";
    // Without a session bus GLib would try to start one for us (or wait on X11): don't ask.
    if (!SessionBusAvailable()) {
        s.FailOnce("no session bus");
        return;
    }
    s.context = g_main_context_new();
    s.loop = g_main_loop_new(s.context, FALSE);
    // The thread refers to the state inside _impl, so the destructor has to join it before _impl
    // goes.
    _impl->thread = std::thread([&s] {
        // Libnotify's D-Bus signals (the click) are delivered to this thread's context.
        g_main_context_push_thread_default(s.context);
        g_main_loop_run(s.loop);
        // Matches a successful notify_init only, and comes after the loop has stopped handling
        // notifications.
        if (s.usable) notify_uninit();
        g_main_context_pop_thread_default(s.context);
    });
}

// The order matters: quit, join, then unref, because the thread uses the loop and context until it
// ends. Without a session bus there is no thread and both pointers are null.
LibnotifyNotifier::~LibnotifyNotifier() {
    auto& s = _impl->state;
    if (_impl->thread.joinable()) {
        g_main_context_invoke(s.context, QuitLoop, s.loop);
        _impl->thread.join();
    }
    if (s.loop) g_main_loop_unref(s.loop);
    if (s.context) g_main_context_unref(s.context);
}

void LibnotifyNotifier::Show(DesktopNotification notification) {
    auto& s = _impl->state;
    if (s.failed || !s.context) return;
    // Crosses the C callback as a raw pointer; ShowOnLoop puts it back into a unique_ptr.
    auto* pending = new Pending{std::move(notification), &s};
    g_main_context_invoke(s.context, ShowOnLoop, pending);
}

} // namespace Quorlin::Platform
