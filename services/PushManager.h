#pragma once
// Push messaging. Registration needs the services SDK; without it Init() only makes sure the
// shared check has run and notes once that push is off.
namespace Korvo::Game {

class PushManager {
public:
    static void Init();
    static bool IsInited();
};

} // namespace Korvo::Game
