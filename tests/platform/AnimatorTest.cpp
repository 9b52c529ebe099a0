/*
 * Checks how triggers are kept and how they drive clips. Setting a trigger records it and leaves
 * it set until it is consumed or reset; a frame consumes a trigger that has a clip and moves the
 * object relative to its rest pose. The pose returns to rest when the clip ends or the object is
 * hidden.
 */
#include "platform/Animator.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

using namespace orbitune;

TEST(Animator, TriggersAreRecordedAndStaySetUntilConsumed) {
    // The static_assert also requires the hash to be computable at compile time.
    static_assert(Animator::StringToHash("Idle") == Animator::StringToHash("Idle"));
    EXPECT_NE(Animator::StringToHash("AttackLeft"), Animator::StringToHash("AttackRight"));

    Engine engine;
    auto* animator = engine.scene().CreateObject("hero")->AddComponent<Animator>();
    animator->SetTrigger("Idle");
    animator->SetTrigger(Animator::StringToHash("AttackLeft"));
    animator->SetTrigger("Idle");
    // Names and hashes share one history, which keeps order and repeats. Consuming or resetting
    // leaves it alone, hence the size of 3 at the end.
    EXPECT_EQ(
        animator->triggerHistory(),
        (std::vector<int32_t>{Animator::StringToHash("Idle"), Animator::StringToHash("AttackLeft"),
                              Animator::StringToHash("Idle")}));
    EXPECT_TRUE(animator->IsTriggerSet("Idle"));
    EXPECT_TRUE(animator->ConsumeTrigger(Animator::StringToHash("Idle")));
    EXPECT_FALSE(animator->IsTriggerSet("Idle"));
    EXPECT_FALSE(animator->ConsumeTrigger(Animator::StringToHash("Idle")));
    animator->ResetTrigger("AttackLeft");
    EXPECT_FALSE(animator->IsTriggerSet("AttackLeft"));
    EXPECT_EQ(animator->triggerHistory().size(), 3u);
}

TEST(Animator, ATriggerPlaysItsClipFromRestAndEndsAtRest) {
    Engine engine;
    GameObject* object = engine.scene().CreateObject("Character");
    object->transform().SetLocalPosition({0.0f, 4.0f, 0.0f});
    object->transform().SetLocalScale(glm::vec3(2.0f));
    auto* animator = object->AddComponent<Animator>();
    Animator::Clip lunge{{{0.1f, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.5f}},
                          {0.2f, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}}};
    animator->AddClip("AttackLeft", lunge);
    // Time 0 is the implied rest pose, so 0.05 s is halfway to the first key: offset 0.5. At 0.15
    // s the scale is midway between 1.5 and 1.
    EXPECT_EQ(Animator::Sample(lunge, 0.05f).offset, glm::vec3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(Animator::Sample(lunge, 0.15f).scale, glm::vec3(1.0f, 1.0f, 1.25f));

    // Idle has no clip here: it stays set for whoever reads it.
    animator->SetTrigger("Idle");
    animator->SetTrigger("AttackLeft");
    engine.RunFrame(0.1);
    EXPECT_EQ(animator->playing(), Animator::StringToHash("AttackLeft"));
    EXPECT_FALSE(animator->IsTriggerSet("AttackLeft"));
    EXPECT_TRUE(animator->IsTriggerSet("Idle"));
    EXPECT_NEAR(object->transform().localPosition().z, 1.0f, 1e-4f);
    // Clip scales multiply the rest scale, 2 * 1.5 = 3, while offsets are added to the rest
    // position.
    EXPECT_NEAR(object->transform().localScale().z, 3.0f, 1e-4f);

    // Set again mid-clip: starts over from the same rest pose.
    animator->SetTrigger("AttackLeft");
    engine.RunFrame(0.05);
    EXPECT_NEAR(object->transform().localPosition().z, 0.5f, 1e-4f);
    // 0.05 s plus 0.3 s is past the clip's 0.2 s, so it has ended.
    engine.RunFrames(3, 0.1);
    EXPECT_EQ(animator->playing(), 0);
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(0.0f, 4.0f, 0.0f));
    EXPECT_EQ(object->transform().localScale(), glm::vec3(2.0f));

    // Hidden mid-clip: back at rest at once.
    animator->SetTrigger("AttackLeft");
    engine.RunFrame(0.1);
    object->SetActive(false);
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(0.0f, 4.0f, 0.0f));
}
