#pragma once

#include "platform/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace orbitune {

class Engine;
class GameObject;
class Input;
class Time;
class Transform;
class CloneMap;

// The per-frame steps a component takes part in; the scene lists a component for a step
// only while it is active and enabled and its class overrides that step.
enum ComponentSteps : std::uint8_t {
    kFixedUpdateStep = 1,
    kUpdateStep = 2,
    kLateUpdateStep = 4,
    kAllSteps = kFixedUpdateStep | kUpdateStep | kLateUpdateStep,
};

// Base of every behaviour on a scene object. The engine calls, in this order over an
// object's life: Awake (once, when the object is first active in the scene), OnEnable
// (each time it becomes active and enabled), Start (once, before its first Update),
// FixedUpdate / Update / LateUpdate while active and enabled, OnDisable (each time it
// stops being active and enabled), OnDestroy.
class Component {
  public:
    Component() = default;
    virtual ~Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Copies of template objects: components that can be copied override these
    // (ORBITUNE_CLONABLE); RemapReferences points references into the copied
    // hierarchy at their copies.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    virtual void RemapReferences(const CloneMap&) {}

    bool enabled() const { return _enabled; }
    // The per-frame steps (ComponentSteps) this component's class takes part in.
    std::uint8_t steps() const { return _steps; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    Engine& engine() const;
    Time& time() const;
    Input& input() const;

    // Starts a timed routine owned by this component. It runs at once up to its first
    // wait, and stops when this object is deactivated or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Delayed call by name, in seconds of game time; a delay of 0 runs on a later frame.
    void Invoke(const std::string& name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // The steps class T overrides (an override anywhere between T and Component counts).
    template <class T>
    static constexpr std::uint8_t StepsOf() {
        using Base = void (Component::*)();
        std::uint8_t steps = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Base>) {
            steps |= kFixedUpdateStep;
        }
        if constexpr (!std::is_same_v<decltype(&T::Update), Base>) {
            steps |= kUpdateStep;
        }
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Base>) {
            steps |= kLateUpdateStep;
        }
        return steps;
    }

  protected:
    // Copies keep the enabled flag and the steps of their class; the copy has its own life.
    Component(const Component& other) : _enabled(other._enabled), _steps(other._steps) {}
    Component& operator=(const Component&) = delete;

  private:
    friend class GameObject;
    friend class Scene;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledStepDone = false;  // OnEnable fired without a matching OnDisable
    bool _destroyed = false;
    // Unknown classes take part in every step; AddComponent narrows it to the overrides.
    std::uint8_t _steps = kAllSteps;
    // Registration order in the scene: the order of every step.
    std::uint64_t _order = 0;
};

#define ORBITUNE_CLONABLE(Type)                                     \
    std::unique_ptr<::orbitune::Component> Clone() const override { \
        return std::make_unique<Type>(*this);                       \
    }

}  // namespace orbitune
