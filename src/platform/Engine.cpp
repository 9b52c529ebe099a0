/*
 * Runs each frame as a fixed order of steps and tears the game down at most once. Routines read
 * time from a copy, which is set after the clock advances and again around the end-of-frame step.
 */
#include "platform/Engine.h"

namespace orbitune {

Engine::Engine() : _scene(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
    Shutdown();
}

void Engine::Shutdown() {
    if (_shutDown) {
        return;
    }
    // Set before anything is raised, so a quit listener that calls Shutdown returns at once.
    _shutDown = true;
    onQuit.Invoke();
    _scene->DestroyAll();
    _routines.StopAll();
    _delayedCalls.Clear();
    _dispatcher.Drain();
}

void Engine::SyncRoutineClock(bool inEndOfFrame) {
    _routines.SetClock(
        {_time.timeAsDouble(), _time.unscaledTime(), _time.frameCount(), inEndOfFrame});
}

void Engine::RunFrame(double unscaledDeltaSeconds) {
    _time.BeginFrame(unscaledDeltaSeconds);
    _input.BeginFrame();
    SyncRoutineClock(false);
    onFrameStart.Invoke();
    _dispatcher.Drain();
    _scene->RunStart();
    while (_time.NextFixedStep()) {
        _scene->RunFixedUpdate();
    }
    _scene->RunUpdate();
    _delayedCalls.RunDue(_time.timeAsDouble(), _time.frameCount());
    _tweens.Advance(_time.deltaTime());
    _routines.ResumeDue();
    _scene->RunLateUpdate();
    onRender.Invoke();
    SyncRoutineClock(true);
    _routines.ResumeEndOfFrame();
    SyncRoutineClock(false);
    _scene->FlushDestroyed();
    onFrameEnd.Invoke();
}

void Engine::RunFrames(int count, double frameSeconds) {
    // The quit flag is read between frames, so a frame that requests quitting still runs to its
    // end.
    for (int i = 0; i < count && !_quitRequested; ++i) {
        RunFrame(frameSeconds);
    }
}

}  // namespace orbitune
