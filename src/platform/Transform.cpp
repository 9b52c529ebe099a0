/*
 * Keeps each object's placement relative to its parent and works out world values by recursing up
 * the parent chain on each call, with nothing cached. World setters convert into the parent's
 * space and store only local values. Parent and child links mirror each other, so DetachFromParent
 * and SetParent change both sides together. Local Euler angles come from the stored hint while it
 * is valid, otherwise from the quaternion.
 */
#include "platform/Transform.h"

#include "platform/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace orbitune {
namespace {

// Maps an angle into 0 up to but not including 360: -90 becomes 270. A tiny negative angle plus
// 360 can round to exactly 360, which the last line turns into 0.
float NormalizeDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    return d >= 360.0f ? 0.0f : d;
}

glm::vec3 NormalizeAngles(glm::vec3 d) {
    return {NormalizeDegrees(d.x), NormalizeDegrees(d.y), NormalizeDegrees(d.z)};
}

}  // namespace

glm::quat Transform::QuaternionFromEuler(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first, so this order must match the matrix terms read in
    // EulerFromQuaternion.
    return qy * qx * qz;
}

glm::vec3 Transform::EulerFromQuaternion(glm::quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    float m02 = m[2][0], m22 = m[2][2], m12 = m[2][1];
    float m10 = m[0][1], m11 = m[1][1], m00 = m[0][0], m20 = m[0][2];
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis, so the whole turn is
        // given to y and z is zero.
        y = std::atan2(-m20, m00);
        z = 0.0f;
    }
    return NormalizeAngles(glm::degrees(glm::vec3(x, y, z)));
}

void Transform::SetLocalRotation(glm::quat q) {
    _localRotation = glm::normalize(q);
    // The hint describes the previous rotation, so keeping it would make localEulerAngles report
    // stale angles.
    _eulerHint.reset();
}

glm::vec3 Transform::localEulerAngles() const {
    if (_eulerHint) {
        return *_eulerHint;
    }
    return EulerFromQuaternion(_localRotation);
}

void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    _localRotation = QuaternionFromEuler(degrees);
    _eulerHint = NormalizeAngles(degrees);
}

glm::quat Transform::rotation() const {
    return _parent ? _parent->rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(glm::quat world) {
    SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const {
    if (!_parent) {
        return localEulerAngles();
    }
    return EulerFromQuaternion(rotation());
}

void Transform::SetEulerAngles(glm::vec3 degrees) {
    if (!_parent) {
        SetLocalEulerAngles(degrees);
        return;
    }
    SetRotation(QuaternionFromEuler(degrees));
}

glm::vec3 Transform::lossyScale() const {
    // Multiplies the scales axis by axis and ignores rotations between the levels, so under a
    // rotated, unevenly scaled parent it is only an approximation.
    return _parent ? _parent->lossyScale() * _localScale : _localScale;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    glm::vec3 inParent = _localPosition + _localRotation * (_localScale * local);
    return _parent ? _parent->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    // The ancestors' transforms are undone first, from the root down, then this object's own in
    // the reverse of TransformPoint's order.
    glm::vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    glm::vec3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
    return unrotated / _localScale;
}

glm::vec3 Transform::position() const {
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(glm::vec3 world) {
    _localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return _children[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    auto slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (Transform* child : _children) {
        if (child->gameObject().name == head) {
            if (slash == std::string_view::npos) {
                return child;
            }
            // A failed search below one child does not end the loop: for "a/b", a second child
            // named "a" is tried too.
            if (Transform* found = child->Find(name.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!_parent) {
        return 0;
    }
    auto& siblings = _parent->_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) {
        return;
    }
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // The index counts positions after removal: moving A to 2 in A, B, C leaves B, C and gives B,
    // C, A.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

void Transform::DetachFromParent() {
    if (_parent) {
        std::erase(_parent->_children, this);
        _parent = nullptr;
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Refusing this object or one of its descendants as parent keeps the chain free of loops,
    // which the recursive world getters rely on.
    if (newParent == _parent || (newParent && newParent->IsChildOf(*this))) {
        return;
    }
    // World values must be read before the links change, since they are derived through the old
    // parent.
    glm::vec3 worldPosition = position();
    glm::quat worldRotation = rotation();
    glm::vec3 worldScale = lossyScale();
    std::optional<glm::vec3> hint = _eulerHint;
    bool wasActive = _owner->activeInHierarchy();
    DetachFromParent();
    _parent = newParent;
    if (_parent) {
        _parent->_children.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        glm::vec3 parentScale = _parent ? _parent->lossyScale() : glm::vec3(1.0f);
        // A world scale of 2 under a parent scale of 4 becomes a local scale of 0.5.
        _localScale = worldScale / parentScale;
    } else {
        _eulerHint = hint;
    }
    _owner->OnHierarchyChanged(wasActive);
}

}  // namespace orbitune
