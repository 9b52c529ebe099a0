// The ring on screen and the hit judgement must agree: whatever colour is drawn under the
// ball is what the judgement decides when the disk arrives.
#include "RenderFixture.h"

#include "gameplay/Disk.h"
#include "gameplay/Note.h"
#include "platform/Log.h"

#include <cmath>
#include <set>

namespace orbitune::testing {
namespace {

const Color kScore = Color::FromBytes(255, 200, 40);
const Color kObstacleOne = Color::FromBytes(30, 30, 40);
const Color kObstacleTwo = Color::FromBytes(120, 40, 160);

struct Layout {
    int angleArea;
    int supplySpace;
    int supplyNumber;
};

class RingJudgementAgreementTest : public RenderTest {
  protected:
    static constexpr float kScale = 3.0f;
    static constexpr float kBallRadius = kScale * 0.9f;  // on the middle of the band

    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        camera->transform().SetLocalPosition({0.0f, 0.0f, -6.0f});

        Log::SetConsoleEnabled(false);  // the disk builds once on activation, without a palette
        GameObject* ring = engine.scene().CreateObject("Disk");
        ring->transform().SetLocalScale(glm::vec3(kScale));
        auto shared = std::make_shared<Material>("Orbitune/Ring", "Ring");
        shared->SetRenderQueue(Material::kTransparentQueue);
        renderer = ring->AddComponent<Renderer>(shared, "ring");
        note = ring->AddComponent<Note>();
        disk = ring->AddComponent<Disk>();
        disk->_note = note;
        // As many slots as the ring mesh has sectors, from the same value.
        disk->meshRenderers.assign(static_cast<size_t>(ShippedTuning().ringSlots), renderer);
        Log::SetConsoleEnabled(true);

        // The ball controller shares the ring's orientation; the ball rests at its +y, on
        // the ring's face.
        GameObject* player = engine.scene().CreateObject("Player");
        ballController = &player->transform();
        GameObject* ball = engine.scene().CreateObject("Ball", ballController);
        ball->transform().SetLocalPosition({0.0f, kBallRadius, -0.06f * kScale});
        this->ball = &ball->transform();
    }

    // Builds the ring as the game does and colours it.
    void Build(const Layout& layout, float recordRotation) {
        disk->angleArea = layout.angleArea;
        disk->supplySpace = layout.supplySpace;
        disk->supplyNumber = layout.supplyNumber;
        disk->SetRotation(recordRotation, 0.0f);
        note->SetCollisionData(static_cast<float>(layout.angleArea));
        // No palette in this scene: the disk says so; the colours come below.
        Log::SetConsoleEnabled(false);
        disk->CreateDisk();
        Log::SetConsoleEnabled(true);
        material = renderer->material();
        material->SetColor("_Color1", kScore);
        material->SetColor("_Color2", kObstacleOne);
        material->SetColor("_Color4", kObstacleTwo);
    }

    NoteOutcome Judge(float ringAngle) const {
        return Note::Judge(ringAngle, note->angleArea(), note->obstacleStart(), note->obstacleEnd(),
                           note->obstacleTwoStart(), note->obstacleTwoEnd());
    }

    // Degrees from the ring angle to the nearest range boundary of the current build.
    float DistanceToBoundary(float a) const {
        float nearest = 360.0f;
        for (const char* name : {"_Angle1Start", "_Angle1End", "_Angle2Start", "_Angle2End",
                                 "_Angle4Start", "_Angle4End"}) {
            const float bound = Note::ConvertValueToPositiveAngle(material->GetFloat(name));
            float d = std::fabs(a - bound);
            nearest = std::min({nearest, d, 360.0f - d});
        }
        return nearest;
    }

    Renderer* renderer = nullptr;
    Note* note = nullptr;
    Disk* disk = nullptr;
    Transform* ballController = nullptr;
    Transform* ball = nullptr;
    std::shared_ptr<Material> material;
};

TEST_F(RingJudgementAgreementTest, ColourUnderTheBallIsWhatTheJudgementDecides) {
    const Layout layouts[] = {{60, 30, 2}, {50, 25, 2}, {12, 30, 1}, {30, 30, 3},
                              {40, 0, 2},  {90, 45, 0}, {360, 0, 0}};
    // Record rotations; the disk turns them into "_Rotation" values from -180 to 180.
    const float rotations[] = {0.0f, 40.0f, 100.0f, 181.0f, 220.0f, 300.0f, 357.0f};
    std::set<NoteOutcome> seen;
    for (const Layout& layout : layouts) {
        for (float rotation : rotations) {
            Build(layout, rotation);
            const float ringTurn = material->GetFloat("_Rotation");
            const Picture picture = Draw();
            for (float b = 2.5f; b < 360.0f; b += 5.0f) {
                ballController->SetLocalEulerAngles({0.0f, 0.0f, b});
                const float a =
                    Note::RingAngleForBall(ballController->localEulerAngles().z, ringTurn);
                if (DistanceToBoundary(a) < 1.5f) {
                    continue;  // a pixel cannot tell which side of a boundary it is on
                }
                const NoteOutcome outcome = Judge(a);
                seen.insert(outcome);
                const glm::ivec2 p = PixelOf(ball->position());
                const auto drawn = picture.At(p.x, p.y);
                const bool score = SameColour(drawn, kScore);
                const bool obstacle =
                    SameColour(drawn, kObstacleOne) || SameColour(drawn, kObstacleTwo);
                const bool empty = SameColour(drawn, background);
                SCOPED_TRACE(::testing::Message()
                             << "area " << layout.angleArea << " space " << layout.supplySpace
                             << " obstacles " << layout.supplyNumber << ", _Rotation " << ringTurn
                             << ", ball " << b << " -> ring angle " << a << ", drawn (" << drawn[0]
                             << ", " << drawn[1] << ", " << drawn[2] << ")");
                switch (outcome) {
                    case NoteOutcome::ColorChange:
                        EXPECT_TRUE(score);
                        break;
                    case NoteOutcome::Hit:
                        EXPECT_TRUE(score);
                        break;
                    case NoteOutcome::Obstacle:
                        EXPECT_TRUE(obstacle);
                        break;
                    case NoteOutcome::Miss:
                        EXPECT_TRUE(empty);
                        break;
                }
            }
        }
    }
    EXPECT_EQ(seen.size(), 4u) << "the table should meet every outcome";
}

// After the judgement the disk cuts itself open where the ball passes: nothing is left
// under the ball.
TEST_F(RingJudgementAgreementTest, CutOutOpensTheRingUnderTheBall) {
    for (float rotation : {0.0f, 100.0f, 260.0f}) {
        Build({360, 0, 0}, rotation);
        const float ringTurn = material->GetFloat("_Rotation");
        for (float b : {3.0f, 47.5f, 181.0f, 299.0f, 358.0f}) {
            ballController->SetLocalEulerAngles({0.0f, 0.0f, b});
            const float a = Note::RingAngleForBall(b, ringTurn);
            disk->ToggleMeshRendererWithAngle(static_cast<int>(a) / 5 * 5);
            const Picture picture = Draw();
            const glm::ivec2 p = PixelOf(ball->position());
            EXPECT_TRUE(PixelIs(picture, p.x, p.y, background))
                << "_Rotation " << ringTurn << ", ball " << b;
            // A quarter turn away the ring is whole.
            ballController->SetLocalEulerAngles({0.0f, 0.0f, b + 90.0f});
            const glm::ivec2 q = PixelOf(ball->position());
            EXPECT_TRUE(PixelIs(picture, q.x, q.y, kScore))
                << "_Rotation " << ringTurn << ", ball " << b << " + 90";
        }
    }
}

}  // namespace
}  // namespace orbitune::testing
