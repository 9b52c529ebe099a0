/*
 * Runs the mask's slide, its draw order and its effect on touched objects in a headless engine.
 * The slide tests share a small scene: choosing a side shows the mask and puts it at that side's
 * start at once, and the frames run afterwards carry it towards the centre. The last two tests
 * build their own engines, one to read the render queue and one to move a trigger volume over
 * targets and see what it switches off.
 */
#include "gameplay/InvisibleCollider.h"
#include "gameplay/MaskCollision.h"
#include "gameplay/MaskObject.h"
#include "gameplay/MaskPositionController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/PhysicsWorld.h"
#include "platform/Renderer.h"
#include "platform/SphereCollider.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace orbitune;
using MaskPosition = MaskPositionController::MaskPosition;

namespace {

// The backend is bound to the engine, so the engine has to stay declared before it. The mask is a
// child of the pipe and starts inactive, so a mask found active was switched on by the controller.
struct MaskScene {
    Engine engine;
    HeadlessBackend backend{engine};
    GameObject* mask = nullptr;
    MaskPositionController* controller = nullptr;

    MaskScene() {
        GameObject* pipe = engine.scene().CreateObject("Pipe");
        controller = pipe->AddComponent<MaskPositionController>();
        mask = engine.scene().CreateObject("Mask", &pipe->transform());
        mask->SetActive(false);
        controller->maskModel = &mask->transform();
    }
    glm::vec3 MaskAt() const { return mask->transform().localPosition(); }
};

}  // namespace

TEST(MaskPosition, StartsAtItsSideAndSlidesToTheCentre) {
    struct Case {
        MaskPosition side;
        glm::vec3 start;
    };
    for (Case c :
         {Case{MaskPosition::Left, {-0.95f, 0, 0}}, Case{MaskPosition::Right, {0.95f, 0, 0}},
          Case{MaskPosition::Up, {0, 0.9f, 0}}, Case{MaskPosition::Down, {0, -0.9f, 0}}}) {
        MaskScene s;
        s.controller->SetMaskPosition(c.side);
        EXPECT_TRUE(s.mask->activeSelf());
        EXPECT_TRUE(s.controller->maskOn());
        EXPECT_EQ(s.MaskAt(), c.start);

        s.backend.RunFrames(60);  // one second at 0.35 units per second
        // One second covers 0.35 units, so a mask from the left goes from 0.95 to 0.60 and one
        // from the top from 0.9 to 0.55.
        EXPECT_NEAR(glm::length(s.MaskAt()), glm::length(c.start) - 0.35f, 1e-4f);
        // The dot product equals the product of the lengths only while both vectors point the same
        // way, so drifting sideways or crossing the centre would both fail here.
        EXPECT_NEAR(glm::dot(s.MaskAt(), c.start), glm::length(s.MaskAt()) * glm::length(c.start),
                    1e-5f)
            << "it stays on its own axis";
    }
}

TEST(MaskPosition, StopsWithinAHundredthOfTheCentre) {
    MaskScene s;
    s.controller->SetMaskPosition(MaskPosition::Up);
    int frames = 0;
    glm::vec3 last = s.MaskAt();
    while (frames < 400) {
        s.backend.RunFrame();
        ++frames;
        // Exact equality is meant: a stopped mask is not moved at all. The limit of 400 frames
        // ends the loop if the mask never stops.
        if (s.MaskAt() == last) {
            break;
        }
        last = s.MaskAt();
    }
    // 0.9 units at 0.35 per second: about 2.6 s.
    EXPECT_NEAR(frames / 60.0, 2.6, 0.05);
    // A step is 0.35 / 60, about 0.006 units, so it cannot jump over the stopping zone of 0.01.
    // The mask halts a little short of the centre, still on the side it came from.
    EXPECT_LT(glm::length(s.MaskAt()), 0.01f);
    EXPECT_GT(s.MaskAt().y, 0.0f);

    // Long frames do not carry it past the centre.
    s.controller->SetMaskPosition(MaskPosition::Left);
    // A third of a second is worth about 0.117 units. From 0.95, eight such steps leave 0.017, and
    // a full ninth would land 0.1 beyond the centre.
    s.engine.RunFrames(10, 1.0 / 3.0);
    EXPECT_LT(glm::length(s.MaskAt()), 0.01f);
}

TEST(MaskPosition, SwitchingOffHidesAndHoldsTheMask) {
    MaskScene s;
    s.controller->SetMaskPosition(MaskPosition::Right);
    s.controller->SwitchMask(false);
    EXPECT_FALSE(s.mask->activeSelf());
    s.backend.RunFrames(30);
    // Half a second of sliding would have brought it to 0.775; switched off, it has not left its
    // start.
    EXPECT_EQ(s.MaskAt(), glm::vec3(0.95f, 0, 0));
    s.controller->SwitchMask(true);
    EXPECT_TRUE(s.mask->activeSelf());
}

TEST(MaskPosition, UnknownSideIsLoggedAndDoesNotMove) {
    MaskScene s;
    s.controller->SetMaskPosition(MaskPosition::Down);
    LogCapture log;
    // 7 is none of the four sides. The valid call before it gives the mask a known place, so a
    // wrong jump or a continued slide would show.
    s.controller->SetMaskPosition(static_cast<MaskPosition>(7));
    EXPECT_TRUE(log.Contains("Invalid Expression;"));
    EXPECT_EQ(s.MaskAt(), glm::vec3(0, -0.9f, 0));
    s.backend.RunFrames(3);
    // The call itself logs the text ending in a semicolon; the one ending in a full stop comes
    // once per frame, three times here.
    EXPECT_EQ(log.Count("Invalid Expression."), 3);
    EXPECT_EQ(s.MaskAt(), glm::vec3(0, -0.9f, 0));
}

TEST(MaskObject, DrawsAfterTransparentGeometry) {
    Engine engine;
    GameObject* mask = engine.scene().CreateObject("Mask");
    auto shared = std::make_shared<Material>("Mask");
    auto* renderer = mask->AddComponent<Renderer>(shared);
    mask->AddComponent<MaskObject>();
    engine.RunFrames(1);
    EXPECT_EQ(renderer->material()->renderQueue(), 3001);
    // The raised queue belongs to the renderer's own material instance. Other users of the shared
    // material keep the geometry queue.
    EXPECT_EQ(shared->renderQueue(), Material::kGeometryQueue);
}

TEST(MaskTriggers, MaskDisarmsArcsAndHidesWhatItTouches) {
    Engine engine;
    auto* world = engine.scene().CreateObject("Physics")->AddComponent<PhysicsWorld>();
    world->SetLayerName(9, "Arc");

    // Both targets are built alike except for layer and place, so a difference in what the mask
    // does to them comes from the layer.
    auto makeTarget = [&](const std::string& name, int layer, glm::vec3 at) {
        GameObject* o = engine.scene().CreateObject(name);
        o->layer = layer;
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>();
        auto* hider = o->AddComponent<InvisibleCollider>();
        hider->targetMeshRenderer = o->AddComponent<Renderer>(std::make_shared<Material>("Arc"));
        return o;
    };
    GameObject* arc = makeTarget("arc", 9, {3, 0, 0});
    GameObject* wall = makeTarget("wall", 0, {-3, 0, 0});

    GameObject* mask = engine.scene().CreateObject("Mask");
    mask->tag = "Mask";
    auto* volume = mask->AddComponent<SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 1.0f;
    mask->AddComponent<MaskCollision>();

    // With the mask at the origin and a radius of 1, the target centres are 3 units away, so this
    // frame shows the state before contact.
    engine.RunFrame(0.02);
    EXPECT_TRUE(arc->GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(arc->GetComponent<Renderer>()->enabled());

    // The arc's centre is now 0.5 from the mask's, well inside the radius.
    mask->transform().SetPosition({2.5f, 0, 0});
    engine.RunFrame(0.02);
    EXPECT_FALSE(arc->GetComponent<BoxCollider>()->enabled()) << "an arc loses its box";
    EXPECT_FALSE(arc->GetComponent<Renderer>()->enabled()) << "and becomes invisible";

    mask->transform().SetPosition({-2.5f, 0, 0});
    engine.RunFrame(0.02);
    EXPECT_TRUE(wall->GetComponent<BoxCollider>()->enabled()) << "other layers keep theirs";
    EXPECT_FALSE(wall->GetComponent<Renderer>()->enabled());

    // Something untagged passing through hides nothing.
    GameObject* other = makeTarget("other", 0, {0, 5, 0});
    GameObject* probe = engine.scene().CreateObject("Probe");
    probe->transform().SetPosition({0, 5, 0});
    // The probe sits exactly on the target and is a trigger like the mask, but lacks the "Mask"
    // tag and the MaskCollision component.
    probe->AddComponent<SphereCollider>()->isTrigger = true;
    engine.RunFrame(0.02);
    EXPECT_TRUE(other->GetComponent<Renderer>()->enabled());
}
