// The scene's per-step lists: which components each step visits must stay exactly the
// active and enabled ones whose class overrides that step, in registration order, through
// every way a component comes, goes, wakes or sleeps.
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

#include <gtest/gtest.h>

#include <random>

using namespace orbitune;

namespace {

class UpdateOnly : public Component {
  public:
    ORBITUNE_CLONABLE(UpdateOnly)
    int updates = 0;
    void Update() override { ++updates; }
};

class LateAndFixed : public Component {
  public:
    ORBITUNE_CLONABLE(LateAndFixed)
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

class Passive : public Component {
  public:
    ORBITUNE_CLONABLE(Passive)
};

// A class that overrides Update through an intermediate base still takes part.
class UpdateOnlyChild : public UpdateOnly {
  public:
    ORBITUNE_CLONABLE(UpdateOnlyChild)
};

// What each list must hold, worked out from scratch over every component of the scene.
std::vector<Component*> Expected(const Scene& scene, std::uint8_t step) {
    std::vector<Component*> expected;
    for (Component* c : scene.FindObjectsOfType<Component>(true)) {
        if (c->isActiveAndEnabled() && (c->steps() & step) && !c->gameObject().IsDestroyed()) {
            expected.push_back(c);
        }
    }
    return expected;
}

// Destroyed-pending objects stay listed until the end of the frame; the steps skip them.
std::vector<Component*> Live(const std::vector<Component*>& list) {
    std::vector<Component*> live;
    for (Component* c : list) {
        if (!c->gameObject().IsDestroyed()) {
            live.push_back(c);
        }
    }
    return live;
}

void ExpectListsExact(const Scene& scene, const std::string& after) {
    EXPECT_EQ(Live(scene.FixedUpdateList()), Expected(scene, kFixedUpdateStep)) << after;
    EXPECT_EQ(Live(scene.UpdateList()), Expected(scene, kUpdateStep)) << after;
    EXPECT_EQ(Live(scene.LateUpdateList()), Expected(scene, kLateUpdateStep)) << after;
}

TEST(StepListTest, StepsOfAClassAreItsOverrides) {
    Engine engine;
    GameObject* go = engine.scene().CreateObject("a");
    EXPECT_EQ(go->AddComponent<UpdateOnly>()->steps(), kUpdateStep);
    EXPECT_EQ(go->AddComponent<UpdateOnlyChild>()->steps(), kUpdateStep);
    EXPECT_EQ(go->AddComponent<LateAndFixed>()->steps(), kFixedUpdateStep | kLateUpdateStep);
    EXPECT_EQ(go->AddComponent<Passive>()->steps(), 0);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(engine.scene().UpdateList().size(), 2u);
    EXPECT_EQ(engine.scene().LateUpdateList().size(), 1u);
    EXPECT_EQ(engine.scene().FixedUpdateList().size(), 1u);
    EXPECT_TRUE(engine.scene().StartList().empty()) << "every component has started";
}

// A long random walk of activations, enablings, copies, additions and destructions, with
// frames in between; the lists are compared with the truth after every move.
TEST(StepListTest, ListsStayExactThroughActivationEnablingCopiesAndDestruction) {
    Engine engine;
    Scene& scene = engine.scene();
    std::mt19937 random(13);
    std::vector<GameObject*> objects;
    auto pick = [&]() -> GameObject* {
        if (objects.empty()) {
            return nullptr;
        }
        return objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(random)];
    };
    auto addComponent = [&](GameObject* go, int kind) {
        switch (kind % 4) {
            case 0:
                go->AddComponent<UpdateOnly>();
                break;
            case 1:
                go->AddComponent<LateAndFixed>();
                break;
            case 2:
                go->AddComponent<Passive>();
                break;
            default:
                go->AddComponent<UpdateOnlyChild>();
                break;
        }
    };
    for (int i = 0; i < 12; ++i) {
        GameObject* parent = objects.empty() || i % 3 == 0 ? nullptr : pick();
        GameObject* go =
            scene.CreateObject("o" + std::to_string(i), parent ? &parent->transform() : nullptr);
        addComponent(go, i);
        objects.push_back(go);
    }
    for (int move = 0; move < 600; ++move) {
        GameObject* go = pick();
        const int what = std::uniform_int_distribution<int>(0, 9)(random);
        std::string label = "move " + std::to_string(move) + " kind " + std::to_string(what);
        if (!go) {
            break;
        }
        switch (what) {
            case 0:
            case 1:
                go->SetActive(!go->activeSelf());
                break;
            case 2:
            case 3: {
                const auto& components = go->components();
                if (!components.empty()) {
                    Component& c = *components[random() % components.size()];
                    c.SetEnabled(!c.enabled());
                }
                break;
            }
            case 4: {
                if (objects.size() > 200) {
                    break;
                }
                GameObject* copy = scene.Instantiate(*go, go->transform().parent());
                objects.push_back(copy);
                for (int i = 0; i < copy->transform().childCount(); ++i) {
                    objects.push_back(&copy->transform().GetChild(i)->gameObject());
                }
                break;
            }
            case 5:
                addComponent(go, static_cast<int>(random() % 4));
                break;
            case 6:
                if (objects.size() > 6) {
                    scene.Destroy(go);
                }
                break;
            case 7: {
                GameObject* other = pick();
                bool cycle = false;
                for (Transform* t = &other->transform(); t; t = t->parent()) {
                    cycle = cycle || t == &go->transform();
                }
                go->transform().SetParent(cycle ? nullptr : &other->transform());
                break;
            }
            default:
                engine.RunFrame(1.0 / 60.0);
                std::erase_if(objects, [&](GameObject* o) {
                    for (const auto& kept : scene.FindObjectsOfType<Component>(true)) {
                        if (&kept->gameObject() == o) {
                            return false;
                        }
                    }
                    return true;
                });
                EXPECT_TRUE(scene.StartList().empty())
                    << "every active component started within its frame; " << label;
                break;
        }
        ExpectListsExact(scene, label);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

// Changes made by one component during a step reach the others of the same step just as a
// walk over every component would: a later component enabled there still runs, a later one
// disabled does not, and a component made during the step waits for the next frame.
class Switcher : public Component {
  public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
};

TEST(StepListTest, ChangesDuringAStepAreMetWhereTheyStand) {
    Engine engine;
    Scene& scene = engine.scene();
    auto* first = scene.CreateObject("first")->AddComponent<Switcher>();
    auto* woken = scene.CreateObject("woken")->AddComponent<UpdateOnly>();
    auto* stopped = scene.CreateObject("stopped")->AddComponent<UpdateOnly>();
    engine.RunFrame(1.0 / 60.0);
    woken->gameObject().SetActive(false);
    ASSERT_EQ(woken->updates, 1);
    ASSERT_EQ(stopped->updates, 1);

    UpdateOnly* made = nullptr;
    first->onUpdate = [&] {
        woken->gameObject().SetActive(true);
        stopped->SetEnabled(false);
        made = scene.CreateObject("made")->AddComponent<UpdateOnly>();
        first->onUpdate = nullptr;
    };
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(woken->updates, 2) << "enabled earlier in the same step, it runs";
    EXPECT_EQ(stopped->updates, 1) << "disabled earlier in the same step, it does not";
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->updates, 0) << "made during the step: from the next frame";
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(made->updates, 1);

    // Destroyed at once by an earlier component: never visited again.
    first->onUpdate = [&] { scene.DestroyImmediate(&woken->gameObject()); };
    engine.RunFrame(1.0 / 60.0);
    ExpectListsExact(scene, "after a destruction inside the step");
}

// The cost of a frame follows the active objects: a large inactive pool leaves the lists
// as short as they were.
TEST(StepListTest, InactivePoolIsNotListed) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject* pool = scene.CreateObject("pool");
    for (int i = 0; i < 500; ++i) {
        GameObject* disk = scene.CreateObject("disk", &pool->transform());
        disk->SetActive(false);
        disk->AddComponent<UpdateOnly>();
        disk->AddComponent<LateAndFixed>();
    }
    scene.CreateObject("active")->AddComponent<UpdateOnly>();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(scene.UpdateList().size(), 1u);
    EXPECT_TRUE(scene.LateUpdateList().empty());
    pool->transform().GetChild(7)->gameObject().SetActive(true);
    EXPECT_EQ(scene.UpdateList().size(), 2u);
    EXPECT_EQ(scene.LateUpdateList().size(), 1u);
}

}  // namespace
