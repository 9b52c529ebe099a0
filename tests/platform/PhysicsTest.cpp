/*
 * Checks the overlap geometry of sphere and box colliders, then the trigger events a physics world
 * raises from it. The geometry test calls the static overlap check directly and needs no world.
 * The event tests build objects, add a world, move things and step one fixed step at a time,
 * reading what the listeners recorded.
 */
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"
#include "platform/SphereCollider.h"
#include "platform/TriggerListener.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

using namespace orbitune;

namespace {

// Keeps the names of entering objects in order, repeats included, so a test can tell one event
// from two.
struct EnterRecorder : Component, TriggerListener {
    std::vector<std::string> entered;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name); }
};

// Switches the other object's collider off when it enters, like the mask disarming an arc.
struct DisarmOnEnter : Component, TriggerListener {
    void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
};

// Builds colliders in the engine's own scene. The scene owns the objects, so the returned pointers
// are borrowed, and world stays null until MakeWorld is called.
struct PhysicsScene {
    Engine engine;
    PhysicsWorld* world = nullptr;

    GameObject* Sphere(const std::string& name, glm::vec3 at, float radius, bool trigger) {
        GameObject* o = engine.scene().CreateObject(name);
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return o;
    }
    GameObject* Box(const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger) {
        GameObject* o = engine.scene().CreateObject(name);
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    void MakeWorld() {
        world = engine.scene().CreateObject("Physics")->AddComponent<PhysicsWorld>();
    }
    // One frame of 0.02 s: exactly one fixed step.
    void Step() { engine.RunFrame(0.02); }
};

glm::quat AboutZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

}  // namespace

TEST(PhysicsOverlap, ShapesAgreeWithGeometry) {
    PhysicsScene s;
    auto overlap = [](GameObject* a, GameObject* b) {
        return PhysicsWorld::Overlap(*a->GetComponent<Collider>(), *b->GetComponent<Collider>());
    };
    GameObject* sphere = s.Sphere("sphere", {0, 0, 0}, 1.0f, true);

    // The radii add up to 2, so centres 1.9 apart overlap and 2.1 apart do not.
    EXPECT_TRUE(overlap(sphere, s.Sphere("near", {1.9f, 0, 0}, 1.0f, false)));
    EXPECT_FALSE(overlap(sphere, s.Sphere("far", {2.1f, 0, 0}, 1.0f, false)));

    // A sphere just off a box's corner misses it; on a face it touches.
    GameObject* box = s.Box("box", {2, 2, 0}, {2, 2, 2}, false);
    EXPECT_FALSE(overlap(sphere, box));  // corner at (1,1,0), 1.41 away
    // The box now spans x from 0.9 to 2.9, so its near face lies inside the sphere's radius of 1.
    box->transform().SetPosition({1.9f, 0, 0});
    EXPECT_TRUE(overlap(sphere, box));
    EXPECT_TRUE(overlap(box, sphere));

    // Turned by 45 degrees, a box's corner reaches further than its faces.
    GameObject* turned = s.Box("turned", {2.3f, 0, 0}, {2, 2, 2}, false);
    // Unturned, the near face is at 2.3 - 1 = 1.3, out of the sphere's reach.
    EXPECT_FALSE(overlap(sphere, turned));
    turned->transform().SetRotation(AboutZ(45.0f));
    // The corner now points at the sphere and reaches 1.41 from the centre, to x = 0.89.
    EXPECT_TRUE(overlap(sphere, turned));

    // A box turned by 45 degrees off the other's corner: their bounds overlap, yet only
    // the turned box's face axis shows the gap.
    GameObject* a = s.Box("a", {0, 0, 5}, {2, 2, 2}, false);
    GameObject* b = s.Box("b", {1.9f, 1.9f, 5}, {2, 2, 2}, false);
    b->transform().SetRotation(AboutZ(45.0f));
    // Along the diagonal the centres are 2.69 apart, while a reaches 1.41 and b reaches 1,
    // together 2.41. On the x and y axes b starts at 0.49, before a ends at 1, so those axes show
    // no gap.
    EXPECT_FALSE(overlap(a, b));
    EXPECT_FALSE(overlap(b, a));
    b->transform().SetPosition({1.5f, 1.5f, 5});
    // At 1.5 the diagonal distance falls to 2.12, less than 2.41.
    EXPECT_TRUE(overlap(a, b));
    // Apart only along z.
    b->transform().SetPosition({1.5f, 1.5f, 7.1f});
    // Half depths of 1 + 1 do not bridge the 2.1 between the centres.
    EXPECT_FALSE(overlap(a, b));

    // Scale grows the volume with its object.
    GameObject* small = s.Sphere("small", {3, 0, 0}, 0.5f, false);
    EXPECT_FALSE(overlap(sphere, small));
    // Scaling x by 5 makes the reach 0.5 * 5 = 2.5 towards the other sphere, and 1 + 2.5 exceeds
    // the distance of 3.
    small->transform().SetLocalScale({5, 1, 1});
    EXPECT_TRUE(overlap(sphere, small));
}

TEST(PhysicsTriggers, OneEnterPerOverlapOnBothObjects) {
    PhysicsScene s;
    GameObject* mask = s.Sphere("mask", {0, 0, 0}, 1.0f, true);
    GameObject* arc = s.Box("arc", {5, 0, 0}, {1, 1, 1}, false);
    auto* maskEvents = mask->AddComponent<EnterRecorder>();
    auto* arcEvents = arc->AddComponent<EnterRecorder>();
    s.MakeWorld();

    s.Step();
    EXPECT_TRUE(maskEvents->entered.empty());

    // The arc's near face moves to 0.7, inside the mask. The five steps that follow keep the
    // overlap, and only the first may report it.
    arc->transform().SetPosition({1.2f, 0, 0});
    for (int i = 0; i < 5; ++i) {
        s.Step();
    }
    EXPECT_EQ(maskEvents->entered, std::vector<std::string>{"arc"});
    EXPECT_EQ(arcEvents->entered, std::vector<std::string>{"mask"});

    // Leaving and coming back is a new overlap.
    arc->transform().SetPosition({5, 0, 0});
    // This step lets the world see the two apart; without it the move back would look like one
    // continuous overlap.
    s.Step();
    arc->transform().SetPosition({0.5f, 0, 0});
    s.Step();
    // A further step shows the second overlap is also reported just once.
    s.Step();
    EXPECT_EQ(maskEvents->entered, (std::vector<std::string>{"arc", "arc"}));
}

TEST(PhysicsTriggers, NeedATriggerAndEnabledActiveParts) {
    PhysicsScene s;
    GameObject* a = s.Sphere("a", {0, 0, 0}, 1.0f, false);
    GameObject* b = s.Sphere("b", {0.5f, 0, 0}, 1.0f, false);
    auto* events = a->AddComponent<EnterRecorder>();
    s.MakeWorld();
    s.Step();
    EXPECT_TRUE(events->entered.empty()) << "two solid volumes raise no trigger event";

    // From here on the pair qualifies by its trigger flag, so the disabled collider alone must
    // hold the event back.
    b->GetComponent<Collider>()->isTrigger = true;
    b->GetComponent<Collider>()->SetEnabled(false);
    s.Step();
    EXPECT_TRUE(events->entered.empty()) << "a disabled collider takes no part";

    // Switching the collider back on inside the other volume is an enter.
    b->GetComponent<Collider>()->SetEnabled(true);
    s.Step();
    EXPECT_EQ(events->entered.size(), 1u);

    b->SetActive(false);
    // Stepping while b is inactive ends the overlap, so its return would count as a new enter; the
    // count can then stay at 1 only because the listener is disabled.
    s.Step();
    b->SetActive(true);
    events->SetEnabled(false);
    s.Step();
    EXPECT_EQ(events->entered.size(), 1u) << "a disabled listener hears nothing";
}

TEST(PhysicsTriggers, HandlerSwitchingAColliderOffStillLetsTheOtherSideHear) {
    PhysicsScene s;
    GameObject* mask = s.Sphere("mask", {0, 0, 0}, 1.0f, true);
    mask->AddComponent<DisarmOnEnter>();
    GameObject* arc = s.Box("arc", {0.5f, 0, 0}, {1, 1, 1}, false);
    auto* arcEvents = arc->AddComponent<EnterRecorder>();
    s.MakeWorld();
    s.Step();
    // The mask's handler disables the arc's collider during this same step, yet the arc must still
    // get its half of the pair's event.
    EXPECT_EQ(arcEvents->entered, std::vector<std::string>{"mask"});
    EXPECT_FALSE(arc->GetComponent<BoxCollider>()->enabled());
    s.Step();
    EXPECT_EQ(arcEvents->entered.size(), 1u);
}

TEST(PhysicsTriggers, CopiesAreNewVolumes) {
    PhysicsScene s;
    GameObject* mask = s.Sphere("mask", {0, 0, 0}, 1.0f, true);
    auto* events = mask->AddComponent<EnterRecorder>();
    GameObject* arc = s.Box("arc", {0.5f, 0, 0}, {1, 1, 1}, false);
    s.MakeWorld();
    s.Step();
    // The copy lands on the arc's position, already inside the mask, so it must be reported as an
    // enter of its own and not be taken for the arc.
    GameObject* copy = s.engine.scene().Instantiate(*arc);
    // Renamed before the step because the recorder reads the name when the event arrives.
    copy->name = "copy";
    EXPECT_NE(copy->GetComponent<Collider>()->id(), arc->GetComponent<Collider>()->id());
    s.Step();
    EXPECT_EQ(events->entered, (std::vector<std::string>{"arc", "copy"}));
}

TEST(PhysicsWorldService, OffersItselfAndNamesLayers) {
    PhysicsScene s;
    // The service appears only once a world exists and a frame has run, and it goes again after
    // the world's object is destroyed and a frame has passed.
    EXPECT_EQ(s.engine.Get<PhysicsWorld>(), nullptr);
    s.MakeWorld();
    s.Step();
    ASSERT_EQ(s.engine.Get<PhysicsWorld>(), s.world);

    EXPECT_EQ(s.world->NameToLayer("Default"), 0);
    EXPECT_EQ(s.world->NameToLayer("Arc"), -1);
    s.world->SetLayerName(8, "Arc");
    EXPECT_EQ(s.world->NameToLayer("Arc"), 8);
    EXPECT_EQ(s.world->LayerToName(8), "Arc");
    // Layers without a name must not match an empty search.
    EXPECT_EQ(s.world->NameToLayer(""), -1);
    // Index 32 is refused without an effect: the name cannot be found afterwards.
    s.world->SetLayerName(32, "Out");
    EXPECT_EQ(s.world->NameToLayer("Out"), -1);

    s.engine.scene().Destroy(&s.world->gameObject());
    s.Step();
    EXPECT_EQ(s.engine.Get<PhysicsWorld>(), nullptr);
}
