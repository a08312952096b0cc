#pragma once
// The game's managers derive from the platform's singleton bases under the game's own names:
// `Korvo::Utility::Singleton<T>` (a plain object made on first use, never destroyed) and
// `Korvo::Utility::SingletonMono<T>` (one scene component, kept across scene changes). The bases
// live in the platform, which names no game namespace; this header is where the game's layers
// (services and everything above them) take them from.
#include "platform/core/Singleton.h"
#include "platform/engine/SingletonMono.h"

namespace Korvo::Utility {

using Quorlin::Platform::Singleton;
using Quorlin::Platform::SingletonMono;

} // namespace Korvo::Utility
