#pragma once
// Runs a script (ScriptParser) against the real game flow on the headless backend: the game
// starts in the splash as a player's would, each action acts or waits on virtual time, and each
// scene change, start-up step and tracker event is reported as it happens (JSON lines with
// `json`, else plain lines). Network transfers take no virtual time: before each frame the
// runner waits (bounded, in real time) for transfers in flight, so a run is repeatable.
//
// Result: 0 when the script ran to its end or `quit`, 1 when a wait or expect failed or the run
// reached its bound (the line and what was seen on `err`).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/ScriptParser.h"
#include "app/play/PlayOptions.h"

namespace Quorlin::App {

class HeadlessFlow;

class ScriptRunner {
public:
    // The whole run's bound in virtual seconds, whatever the script waits for.
    static constexpr double kMaxRunSeconds = 1800.0;

    ScriptRunner(Script script, const Quorlin::Play::PlayOptions& options, const std::filesystem::path& assetsDir,
                 std::ostream& out, std::ostream& err, int64_t wallClockStartMs = 0);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    int Run();

private:
    struct Failure {
        std::string what;
    };
    void Act(const ScriptAction& a);
    // Runs frames until `done` holds; false after `seconds` of virtual time.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    void Frame();
    void Report(const std::string& kind, const std::string& value, const std::string& extraKey = {},
                const std::string& extraValue = {});
    [[noreturn]] void Fail(const std::string& what);
    std::string ActiveSceneName() const;

    Script _script;
    Quorlin::Play::PlayOptions _options;
    std::ostream& _out;
    std::ostream& _err;
    std::unique_ptr<HeadlessFlow> _flow;
    int _sceneHandler = 0;
    std::vector<std::string> _sceneChanges;
    int _line = 0;
};

} // namespace Quorlin::App

namespace Quorlin::Platform {
class Node;
}

namespace Quorlin::App {

// Finds a node by path in the loaded scenes (the kept nodes too): the first segment names a
// root node, the rest is a path below it. Inactive nodes are found as well.
Platform::Node* FindNodeByPath(const std::string& path);

} // namespace Quorlin::App
