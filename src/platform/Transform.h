#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace orbitune {

class GameObject;

// Position, rotation and scale of a scene object relative to its parent. World values are
// derived through the parent chain. Euler angles are in degrees, applied Z, then X, then Y.
class Transform {
  public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_owner; }

    glm::vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(glm::vec3 p) { _localPosition = p; }
    glm::quat localRotation() const { return _localRotation; }
    void SetLocalRotation(glm::quat q);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 localScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 s) { _localScale = s; }

    glm::vec3 position() const;
    void SetPosition(glm::vec3 world);
    glm::quat rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    Transform* parent() const { return _parent; }
    // Keeps the world position and rotation unless worldPositionStays is false.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& other) const;

    static glm::quat QuaternionFromEuler(glm::vec3 degrees);
    static glm::vec3 EulerFromQuaternion(glm::quat q);

  private:
    friend class Scene;
    void DetachFromParent();

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    // The angles last set, returned as they were while the rotation is unchanged, so
    // that reading back an angle the game wrote gives exactly that angle.
    std::optional<glm::vec3> _eulerHint;
};

}  // namespace orbitune
