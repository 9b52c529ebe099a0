/*
 * Keeps a set of pending triggers and plays at most one clip at a time on the object's transform.
 * Update turns pending triggers into a playing clip, advances its time and writes the sampled pose
 * relative to the rest pose saved by PlayClip. The end of the clip and disabling the object both
 * go through BackToRest.
 */
#include "platform/Animator.h"

#include "platform/Time.h"
#include "platform/Transform.h"

#include <glm/common.hpp>

#include <algorithm>

namespace orbitune {

void Animator::SetTrigger(int32_t id) {
    _history.push_back(id);
    if (!IsTriggerSet(id)) {
        _set.push_back(id);
    }
}

void Animator::ResetTrigger(int32_t id) {
    std::erase(_set, id);
}

bool Animator::IsTriggerSet(int32_t id) const {
    return std::find(_set.begin(), _set.end(), id) != _set.end();
}

bool Animator::ConsumeTrigger(int32_t id) {
    return std::erase(_set, id) > 0;
}

void Animator::AddClip(int32_t trigger, Clip clip) {
    for (auto& [id, existing] : _clips) {
        if (id == trigger) {
            existing = std::move(clip);
            return;
        }
    }
    _clips.emplace_back(trigger, std::move(clip));
}

Animator::Key Animator::Sample(const Clip& clip, float time) {
    if (clip.keys.empty() || time <= 0.0f || time >= clip.length()) {
        return Key{time, glm::vec3(0.0f), glm::vec3(1.0f)};
    }
    // The rest pose acts as a key at time 0. With a first key at 0.2 s and offset 1, time 0.1
    // gives f = 0.5 and offset 0.5.
    Key previous{0.0f, glm::vec3(0.0f), glm::vec3(1.0f)};
    for (const Key& key : clip.keys) {
        if (time <= key.time) {
            const float span = key.time - previous.time;
            const float f = span > 0.0f ? (time - previous.time) / span : 1.0f;
            return Key{time, glm::mix(previous.offset, key.offset, f),
                       glm::mix(previous.scale, key.scale, f)};
        }
        previous = key;
    }
    return Key{time, glm::vec3(0.0f), glm::vec3(1.0f)};
}

void Animator::Update() {
    // Triggers start their clips in the order they were set: the last one plays.
    std::vector<int32_t> set = _set;
    // Walks a copy, because ConsumeTrigger erases from _set.
    for (int32_t id : set) {
        for (const auto& [trigger, clip] : _clips) {
            if (trigger == id) {
                ConsumeTrigger(id);
                PlayClip(id);
                break;
            }
        }
    }
    if (_playing == 0) {
        return;
    }
    _time += time().deltaTime();
    for (const auto& [trigger, clip] : _clips) {
        if (trigger != _playing) {
            continue;
        }
        if (_time >= clip.length()) {
            BackToRest();
        } else {
            Apply(Sample(clip, _time));
        }
        return;
    }
}

void Animator::OnDisable() {
    BackToRest();
}

void Animator::PlayClip(int32_t trigger) {
    // Saved only when nothing plays; otherwise a clip interrupting another would take the
    // displaced pose as rest.
    if (_playing == 0) {
        _restPosition = transform().localPosition();
        _restScale = transform().localScale();
    }
    _playing = trigger;
    _time = 0.0f;
}

void Animator::Apply(const Key& pose) {
    transform().SetLocalPosition(_restPosition + pose.offset);
    transform().SetLocalScale(_restScale * pose.scale);
}

void Animator::BackToRest() {
    // With no clip played yet, the saved rest pose is just the defaults and must not reach the
    // transform.
    if (_playing == 0) {
        return;
    }
    _playing = 0;
    _time = 0.0f;
    Apply(Key{});
}

}  // namespace orbitune
