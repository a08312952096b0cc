#pragma once
// The app launch event: the event logger, the first launch time (and the day-one event), the ad
// start-up, then (app, lifecycle, launch). One node kept across scene changes, made by the
// splash; the logger and the ads it shares with the start-up sequence start once per process.
#include "services/Singletons.h"

namespace Quorlin::App {

class LaunchManager : public Korvo::Utility::SingletonMono<LaunchManager> {
public:
    static void Ensure();

protected:
    void Start() override;
};

} // namespace Quorlin::App
