#pragma once

#include "platform/DelayedCalls.h"
#include "platform/Event.h"
#include "platform/Input.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/RoutineScheduler.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Tweens.h"

#include <atomic>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace orbitune {

// Owns the scene, the clock, input, routines and the dispatcher, and runs one frame:
//   dispatcher -> Start -> fixed steps -> Update -> delayed calls -> tweens -> routines ->
//   LateUpdate -> render hook -> end-of-frame routines -> destruction -> frame-end hook
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return *_scene; }
    Time& time() { return _time; }
    Input& input() { return _input; }
    MainThreadDispatcher& dispatcher() { return _dispatcher; }
    RoutineScheduler& routines() { return _routines; }
    DelayedCalls& delayedCalls() { return _delayedCalls; }
    Tweens& tweens() { return _tweens; }

    // Services reached by type (preferences, audio device, HTTP client, settings, ...).
    // The engine does not own them.
    template <class T>
    void Provide(T* service) {
        _services[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* Get() const {
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second);
    }

    void RunFrame(double unscaledDeltaSeconds);
    // Headless convenience: frames of a fixed length.
    void RunFrames(int count, double frameSeconds = 1.0 / 60.0);

    // Raised first in every frame, once its time and input are set and before any update
    // (a recorder notes what the frame starts from).
    Event<> onFrameStart;
    // Raised after LateUpdate, where a window backend draws.
    Event<> onRender;
    // Raised last in every frame (the preferences store commits here).
    Event<> onFrameEnd;
    // Raised once when the game quits (final flushes).
    Event<> onQuit;
    // Raised by the window backend: false when the game loses the focus or goes to the
    // background, true when it comes back.
    Event<bool> onApplicationFocus;
    // Raised by the window backend: true when the app goes to the background (its window
    // hidden or minimised; a phone's app sent away), false when it is back. Losing the
    // focus to another window is not going to the background.
    Event<bool> onApplicationPause;
    // Raised by the window backend with the path of a file the player dropped on the window.
    Event<std::string> onFileDropped;

    // Any thread (a signal's): the frame loop ends at its next frame.
    void RequestQuit() { _quitRequested.store(true); }
    bool quitRequested() const { return _quitRequested.load(); }
    // Tears the scene down, raising onQuit first.
    void Shutdown();

  private:
    void SyncRoutineClock(bool inEndOfFrame);

    Time _time;
    Input _input;
    MainThreadDispatcher _dispatcher;
    RoutineScheduler _routines;
    DelayedCalls _delayedCalls;
    Tweens _tweens;
    std::unique_ptr<Scene> _scene;
    std::unordered_map<std::type_index, void*> _services;
    std::atomic<bool> _quitRequested{false};
    bool _shutDown = false;
};

}  // namespace orbitune
