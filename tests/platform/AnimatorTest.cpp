#include "platform/Animator.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

using namespace orbitune;

TEST(Animator, TriggersAreRecordedAndStaySetUntilConsumed) {
    static_assert(Animator::StringToHash("Idle") == Animator::StringToHash("Idle"));
    EXPECT_NE(Animator::StringToHash("AttackLeft"), Animator::StringToHash("AttackRight"));

    Engine engine;
    auto* animator = engine.scene().CreateObject("hero")->AddComponent<Animator>();
    animator->SetTrigger("Idle");
    animator->SetTrigger(Animator::StringToHash("AttackLeft"));
    animator->SetTrigger("Idle");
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
