/*
 * Checks skin loading, the child objects built from the skins, and the character animation. Skins
 * come from the shipped JSON or from inline text, and Build turns each into a PlayerCollider on a
 * child of the ball, in list order. That shared index is what lets the tests match colliders to
 * skins and a saved ball number to a collider. Unusable input falls back to the built-in set,
 * while a partly bad list keeps its good entries.
 */
#include "gameplay/BallSkins.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerCollider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orbitune;

TEST(BallSkins, ShippedSkinsBuildTheBallsChildren) {
    BallSkins skins =
        BallSkins::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/balls/skins.json");
    EXPECT_TRUE(skins.errors.empty());
    // An assertion rather than an expectation, because colliders[5] is read below and needs at
    // least six entries.
    ASSERT_GE(skins.skins.size(), 6u);
    EXPECT_GE(BallSkins::BuiltIn().size(), 6u);

    Engine engine;
    PlayerPrefs prefs;
    engine.Provide<PlayerPrefs>(&prefs);
    GameObject* ball = engine.scene().CreateObject("Ball");
    std::vector<PlayerCollider*> colliders = skins.Build(engine.scene(), ball->transform());
    ASSERT_EQ(colliders.size(), skins.skins.size());
    ASSERT_EQ(ball->transform().childCount(), static_cast<int>(skins.skins.size()));
    for (size_t k = 0; k < colliders.size(); ++k) {
        EXPECT_EQ(&colliders[k]->transform(), ball->transform().GetChild(static_cast<int>(k)));
        EXPECT_EQ(colliders[k]->meshRenderer->mesh, skins.skins[k].mesh);
        EXPECT_EQ(colliders[k]->characterAnimator != nullptr, skins.skins[k].character);
    }

    auto* player = ball->AddComponent<Player>();
    player->allPlayerColliders = colliders;
    // The index is zero-based, so 5 picks the sixth skin; it must be stored before
    // ChangePlayerSkin reads it.
    prefs.SetInt("CurrentBall", 5);
    player->ChangePlayerSkin();
    EXPECT_EQ(player->GetCurrentPlayerCollider(), colliders[5]);
    EXPECT_TRUE(colliders[5]->gameObject().activeSelf());
    EXPECT_FALSE(colliders[0]->gameObject().activeSelf());
}

TEST(BallSkins, CharacterSkinsSwingTowardTheRingAndComeBack) {
    BallSkins skins =
        BallSkins::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/balls/skins.json");
    Engine engine;
    GameObject* ball = engine.scene().CreateObject("Ball");
    std::vector<PlayerCollider*> colliders = skins.Build(engine.scene(), ball->transform());
    int characters = 0;
    for (size_t k = 0; k < colliders.size(); ++k) {
        if (!skins.skins[k].character) {
            continue;
        }
        ++characters;
        Transform& skin = colliders[k]->transform();
        // Starting away from the origin shows that the swing returns to where it began, not to
        // zero.
        skin.SetLocalPosition({0.0f, 4.0f, 0.0f});
        colliders[k]->AnimateCharacter();
        float furthest = 0.0f;
        // Sixty steps of 1/60 s give one second, in which the swing must go out and come back. The
        // peak is tracked because the end position alone would also match a skin that never moved.
        for (int frame = 0; frame < 60; ++frame) {
            engine.RunFrame(1.0 / 60.0);
            furthest = std::max(furthest, skin.localPosition().z);
        }
        EXPECT_GT(furthest, 0.5f) << skins.skins[k].name << " lunges toward the rings";
        EXPECT_EQ(skin.localPosition(), glm::vec3(0.0f, 4.0f, 0.0f)) << skins.skins[k].name;
    }
    // Without this count the loop would pass even if no skin were marked as a character.
    EXPECT_EQ(characters, 3);
}

TEST(BallSkins, BrokenFilesAreReportedAndTheGameKeepsItsSkins) {
    LogCapture log;
    BallSkins missing = BallSkins::Load("/nonexistent/skins.json");
    EXPECT_EQ(missing.skins.size(), BallSkins::BuiltIn().size());
    EXPECT_TRUE(log.Contains(
        "Ball skins file /nonexistent/skins.json cannot be read; using the built-in skins"));

    BallSkins broken = BallSkins::Parse("{ \"skins\": [", "skins.json");
    EXPECT_EQ(broken.skins.size(), BallSkins::BuiltIn().size());
    EXPECT_TRUE(log.ContainsPrefix("Ball skins file skins.json is not valid JSON"));

    // Of four entries, A stays with its price of -5 raised to 0, B lacks a mesh and the bare 3 is
    // no object, so both go. C therefore moves from index 3 to 1, and the three problems make
    // three errors.
    BallSkins partly = BallSkins::Parse(
        R"({"skins": [{"name": "A", "mesh": "sphere", "price": -5}, {"name": "B"}, 3,
                      {"name": "C", "mesh": "cube", "character": true}]})",
        "skins.json");
    ASSERT_EQ(partly.skins.size(), 2u);
    EXPECT_EQ(partly.skins[0].price, 0);
    EXPECT_EQ(partly.skins[0].shader, "Orbitune/Ball");
    EXPECT_TRUE(partly.skins[1].character);
    EXPECT_EQ(partly.errors.size(), 3u);
    EXPECT_TRUE(log.Contains("Ball skins file skins.json: skin 1 has no name or mesh; dropped"));

    // Valid JSON with an empty list also falls back, so callers still get skins to build.
    BallSkins none = BallSkins::Parse(R"({"skins": []})", "skins.json");
    EXPECT_EQ(none.skins.size(), BallSkins::BuiltIn().size());

    std::string many = R"({"skins": [)";
    // Indices 0 to 49 fill the 50 places, so 50 is the first one dropped and 51 follows it.
    for (int i = 0; i < 52; ++i) {
        many += std::string(i ? "," : "") + R"({"name": "S", "mesh": "sphere"})";
    }
    many += "]}";
    BallSkins capped = BallSkins::Parse(many, "skins.json");
    EXPECT_EQ(capped.skins.size(), 50u);
    EXPECT_TRUE(log.Contains("Ball skins file skins.json: skin 50 is past the 50th; dropped"));
}
