/*
 * Runs scale animations as a flat list of records that Advance moves forward. Each step rebuilds a
 * short-lived tweeny object from the record and reads one eased value, so elapsed time lives here
 * and not in the library. Finished records leave the list before their completions run. Ids tie
 * the caller to a record, and an id that is no longer listed is simply not running.
 */
#include "platform/Tweens.h"

#include "platform/Transform.h"

// tweeny's headers use the fixed-width integers without including them.
#include <tweeny/tweeny.h>
#include <cstdint>

#include <algorithm>
#include <array>
#include <utility>

namespace orbitune {
namespace {

// The names are matched exactly, including case. A new easing needs an entry here, with the array
// size raised, and a case in ApplyEase.
constexpr std::array<std::pair<std::string_view, Ease>, 15> kEaseNames{{
    {"Linear", Ease::Linear},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
    {"OutBounce", Ease::OutBounce},
    {"OutElastic", Ease::OutElastic},
}};

using Tween3 = tweeny::tween<float, float, float>;

void ApplyEase(Tween3& tween, Ease ease) {
    using tweeny::easing;
    // The tween built in At has a single segment, so the curve set here covers its whole course.
    switch (ease) {
        case Ease::Linear:
            tween.via(easing::linear);
            break;
        case Ease::InQuad:
            tween.via(easing::quadraticIn);
            break;
        case Ease::OutQuad:
            tween.via(easing::quadraticOut);
            break;
        case Ease::InOutQuad:
            tween.via(easing::quadraticInOut);
            break;
        case Ease::InCubic:
            tween.via(easing::cubicIn);
            break;
        case Ease::OutCubic:
            tween.via(easing::cubicOut);
            break;
        case Ease::InOutCubic:
            tween.via(easing::cubicInOut);
            break;
        case Ease::InSine:
            tween.via(easing::sinusoidalIn);
            break;
        case Ease::OutSine:
            tween.via(easing::sinusoidalOut);
            break;
        case Ease::InOutSine:
            tween.via(easing::sinusoidalInOut);
            break;
        case Ease::InBack:
            tween.via(easing::backIn);
            break;
        case Ease::OutBack:
            tween.via(easing::backOut);
            break;
        case Ease::InOutBack:
            tween.via(easing::backInOut);
            break;
        case Ease::OutBounce:
            tween.via(easing::bounceOut);
            break;
        case Ease::OutElastic:
            tween.via(easing::elasticOut);
            break;
    }
}

}  // namespace

std::optional<Ease> ParseEase(std::string_view name) {
    for (const auto& [text, ease] : kEaseNames) {
        if (text == name) {
            return ease;
        }
    }
    return std::nullopt;
}

Tweens::Id Tweens::ScaleTo(Component& owner, Transform& target, glm::vec3 to, float seconds,
                           Ease ease, std::function<void()> onComplete) {
    // Ids count up from 1 and are not handed out again, so a stale id cannot stop a newer tween.
    const Id id = _nextId++;
    // The start scale is taken now, not at the first step. A negative duration becomes 0, which
    // ends the tween at the next Advance. Other tweens on the same target keep running; while two
    // overlap, the one added later writes last.
    _tweens.push_back(Tween{id, &owner, &target, target.localScale(), to, std::max(seconds, 0.0f),
                            0.0f, ease, std::move(onComplete)});
    return id;
}

void Tweens::Kill(Id id) {
    std::erase_if(_tweens, [id](const Tween& t) { return t.id == id; });
}

void Tweens::KillAllOwnedBy(const Component& owner) {
    std::erase_if(_tweens, [&owner](const Tween& t) { return t.owner == &owner; });
}

bool Tweens::IsRunning(Id id) const {
    return std::any_of(_tweens.begin(), _tweens.end(), [id](const Tween& t) { return t.id == id; });
}

// The length of 1000 has no effect on the real duration, because seek is given a fraction: 0.3 s
// into a 1.2 s tween is progress 0.25. The second argument keeps tweeny from running its own
// callbacks.
glm::vec3 Tweens::At(const Tween& tween, float progress) {
    Tween3 eased = tweeny::from(tween.from.x, tween.from.y, tween.from.z)
                       .to(tween.to.x, tween.to.y, tween.to.z)
                       .during(1000);
    ApplyEase(eased, tween.ease);
    const auto values = eased.seek(progress, true);
    return {values[0], values[1], values[2]};
}

void Tweens::Advance(float seconds) {
    // Completions may add tweens or kill others: take the finished ones out first.
    std::vector<Tween> finished;
    for (auto it = _tweens.begin(); it != _tweens.end();) {
        it->elapsed += seconds;
        if (it->seconds <= 0.0f || it->elapsed >= it->seconds) {
            // Writes the target itself, so neither overshoot in the last step nor rounding in the
            // curve leaves the scale slightly off.
            it->target->SetLocalScale(it->to);
            // The record is moved out before erase destroys its slot; erase then returns the next
            // one to visit.
            finished.push_back(std::move(*it));
            it = _tweens.erase(it);
            continue;
        }
        it->target->SetLocalScale(At(*it, it->elapsed / it->seconds));
        ++it;
    }
    // None of these ids counts as running any more, so a completion that asks IsRunning about its
    // own tween gets false.
    for (Tween& tween : finished) {
        if (tween.onComplete) {
            tween.onComplete();
        }
    }
}

}  // namespace orbitune
