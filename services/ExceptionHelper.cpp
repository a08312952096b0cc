/*
 * Sorts a caught error: an expected one is dropped with a debug line, an aggregate is taken apart,
 * and the rest is logged and passed to CrashlyticsHelper. Both Handle overloads enter HandleAt at
 * depth 0. Its pointer form rethrows to obtain a reference and goes on in the reference form,
 * which calls the pointer form again for the members of an aggregate. The Tamber class only
 * forwards to the Korvo one.
 */
#include "services/ExceptionHelper.h"

#include "platform/core/Cancellation.h"
#include "platform/core/Log.h"
#include "platform/net/HttpError.h"
#include "services/AggregateException.h"
#include "services/CrashlyticsHelper.h"

#include <stdexcept>

namespace Korvo::Game {

namespace {

// Aggregates may nest; a depth cap keeps a pathological one from exhausting the stack.
constexpr int kMaxAggregateDepth = 16;

void HandleAt(const std::exception& e, int depth);

void HandleAt(const std::exception_ptr& e, int depth) {
    if (!e) {
        CrashlyticsHelper::LogNonFatalCrash(nullptr);
        return;
    }
    try {
        // An exception_ptr cannot be inspected directly; rethrowing and catching by reference
        // keeps the dynamic type that the casts in the other overload need.
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        HandleAt(error, depth);
    } catch (...) {
        HandleAt(std::runtime_error("unknown exception"), depth);
    }
}

void HandleAt(const std::exception& e, int depth) {
    if (ExceptionHelper::IsExpected(e)) {
        Quorlin::Platform::Log::Debug(std::string("ExceptionHelper >> not reported: ") + e.what());
        return;
    }
    if (const auto* aggregate = dynamic_cast<const AggregateException*>(&e)) {
        // The outermost error has depth 0, so aggregates at depths 0 to 15 are opened and one at
        // depth 16 is dropped whole.
        if (depth >= kMaxAggregateDepth) {
            Quorlin::Platform::Log::Warning("ExceptionHelper >> aggregate nested too deeply; inner errors dropped");
            return;
        }
        // Each inner error is sorted on its own: an aggregate of an HttpError and a runtime_error
        // gives one report, and the aggregate itself gives none.
        for (const auto& inner : aggregate->InnerExceptions())
            if (inner) HandleAt(inner, depth + 1);
        return;
    }
    // Also in the debug log, which is all there is while reporting is unavailable.
    Quorlin::Platform::Log::Warning(std::string("ExceptionHelper >> ") + e.what());
    CrashlyticsHelper::LogNonFatalCrash(e);
}

} // namespace

bool ExceptionHelper::IsExpected(const std::exception& e) {
    return dynamic_cast<const Quorlin::Platform::HttpError*>(&e) != nullptr ||
           dynamic_cast<const Quorlin::Platform::OperationCanceled*>(&e) != nullptr;
}

void ExceptionHelper::Handle(const std::exception_ptr& e, UploadMode) {
    try {
        HandleAt(e, 0);
    } catch (...) {
        // Reporting must never disturb the caller.
    }
}

void ExceptionHelper::Handle(const std::exception& e, UploadMode) {
    try {
        HandleAt(e, 0);
    } catch (...) {
    }
}

} // namespace Korvo::Game

namespace Tamber::Global {

void ExceptionHelper::Handle(const std::exception_ptr& e, UploadMode) {
    Korvo::Game::ExceptionHelper::Handle(e, Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
}

void ExceptionHelper::Handle(const std::exception& e, UploadMode) {
    Korvo::Game::ExceptionHelper::Handle(e, Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
}

} // namespace Tamber::Global
