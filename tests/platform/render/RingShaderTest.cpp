/*
 * Draws a ring with the ring shader and compares single pixels with the colour its angle ranges
 * call for. The fixture builds one material and one disk; each test sets the angles, draws, and
 * samples the picture through the polar helpers. Ring angles belong to the ring's own frame and
 * gain _Rotation to become polar angles on screen. Material values persist between draws, so a
 * loop that changes one property keeps the others as they were last set.
 */
#include "RenderFixture.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace orbitune::testing {
namespace {

const Color kScore = Color::FromBytes(250, 60, 90);
const Color kObstacleOne = Color::FromBytes(40, 200, 70);
const Color kObstacleTwo = Color::FromBytes(60, 90, 230);

// A ring of outer radius 3 at the origin, facing the camera.
class RingShaderTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop itself
        // too, or it would build on a fixture whose set-up broke off.
        if (IsSkipped()) {
            return;
        }
        material = std::make_shared<Material>("Orbitune/Ring", "Ring");
        material->SetRenderQueue(Material::kTransparentQueue);
        material->SetColor("_Color1", kScore);
        material->SetColor("_Color2", kObstacleOne);
        material->SetColor("_Color4", kObstacleTwo);
        Renderer* ring = AddRenderer("Disk", "ring", material);
        ring->transform().SetLocalScale(glm::vec3(kScale));
        ring->transform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    }

    // Each pair belongs to the colour with the same number: 1 is the score range, 2 and 4 are the
    // obstacles. Angles are in degrees, and a pair such as 0 and 0 leaves its colour out.
    void Layout(float a1, float b1, float a2, float b2, float a4, float b4) {
        material->SetFloat("_Angle1Start", a1);
        material->SetFloat("_Angle1End", b1);
        material->SetFloat("_Angle2Start", a2);
        material->SetFloat("_Angle2End", b2);
        material->SetFloat("_Angle4Start", a4);
        material->SetFloat("_Angle4End", b4);
    }

    // The pixel on the middle of the band at polar angle `degrees` of the ring's frame.
    glm::ivec2 AtPolar(float degrees) const {
        const float t = glm::radians(degrees);
        // At scale 3 the samples lie 2.7 units from the centre with z at -0.18; both follow
        // kScale.
        const float r = kScale * 0.9f;
        return PixelOf({r * std::cos(t), r * std::sin(t), -0.06f * kScale});
    }
    // The sum is not wrapped: 358 with a rotation of 170 gives 528, which sine and cosine take to
    // the same point as 168.
    glm::ivec2 AtRingAngle(float ringAngle, float rotation) const {
        return AtPolar(ringAngle + rotation);
    }

    static constexpr float kScale = 3.0f;
    std::shared_ptr<Material> material;
};

struct AngleCase {
    float ringAngle;
    const Color* expected;  // null: empty, the background shows
};

TEST_F(RingShaderTest, PaintsEachRangeInItsColourAndLeavesTheRestEmpty) {
    Layout(0, 60, 90, 195, 225, 330);
    // The nearest samples stay two degrees off a boundary, as 58 and 62 do around 60, so rounding
    // to a pixel does not decide a case.
    const AngleCase cases[] = {{2, &kScore},         {30, &kScore},        {58, &kScore},
                               {62, nullptr},        {75, nullptr},        {92, &kObstacleOne},
                               {150, &kObstacleOne}, {193, &kObstacleOne}, {210, nullptr},
                               {227, &kObstacleTwo}, {280, &kObstacleTwo}, {328, &kObstacleTwo},
                               {332, nullptr},       {358, nullptr}};
    for (float rotation : {0.0f, 40.0f, -100.0f, 170.0f, -40.0f}) {
        material->SetFloat("_Rotation", rotation);
        const Picture picture = Draw();
        for (const AngleCase& c : cases) {
            const glm::ivec2 p = AtRingAngle(c.ringAngle, rotation);
            EXPECT_TRUE(PixelIs(picture, p.x, p.y, c.expected ? *c.expected : background))
                << "ring angle " << c.ringAngle << ", _Rotation " << rotation;
        }
    }
}

TEST_F(RingShaderTest, CutsOutTheTransparentRangeAcrossZero) {
    Layout(0, 360, 0, 0, 0, 0);
    struct CutCase {
        float start, end;
        std::vector<float> cut, kept;
    };
    // The second and third rows are the same cut, written from below zero and from above 360. In
    // -15..15 the sample 350 counts as -10; in 345..375 the sample 12 counts as 372. Equal ends
    // cut nothing, and since that row's 0.5 lies inside the cut before it, a leftover range would
    // show.
    const CutCase cases[] = {
        {30, 60, {32, 45, 58}, {27, 63, 200}},
        {-15, 15, {350, 355, 5, 12}, {340, 18, 180}},
        {345, 375, {350, 359, 1, 12}, {340, 18}},
        {0, 0, {}, {0.5f, 90, 270}},
    };
    for (const CutCase& c : cases) {
        material->SetFloat("_TransparentStart", c.start);
        material->SetFloat("_TransparentEnd", c.end);
        for (float rotation : {0.0f, 125.0f}) {
            material->SetFloat("_Rotation", rotation);
            const Picture picture = Draw();
            for (float a : c.cut) {
                const glm::ivec2 p = AtRingAngle(a, rotation);
                EXPECT_TRUE(PixelIs(picture, p.x, p.y, background))
                    << "cut " << c.start << ".." << c.end << " at " << a;
            }
            for (float a : c.kept) {
                const glm::ivec2 p = AtRingAngle(a, rotation);
                EXPECT_TRUE(PixelIs(picture, p.x, p.y, kScore))
                    << "cut " << c.start << ".." << c.end << " at " << a;
            }
        }
    }
}

TEST_F(RingShaderTest, ColourChangerIsWhollyScoreColour) {
    Layout(0, 360, 0, 0, 0, 0);
    material->SetFloat("_Rotation", -75.0f);
    const Picture picture = Draw();
    // Polar angles will do here because one colour fills the whole turn. With a rotation of -75
    // the start of the range lies at polar 285, and the sample at 285.5 lands just past that seam.
    for (float polar = 0.5f; polar < 360.0f; polar += 15.0f) {
        const glm::ivec2 p = AtPolar(polar);
        EXPECT_TRUE(PixelIs(picture, p.x, p.y, kScore)) << "polar " << polar;
    }
}

// The judgement wraps an obstacle's end once, so an end of 360 makes the range empty; the
// ring must not show an obstacle the ball could never hit.
TEST_F(RingShaderTest, ObstacleEndingAt360IsEmptyLikeTheJudgementSays) {
    // The samples lie between 60 and 360, where a ring that took the end literally would paint the
    // obstacle colour.
    Layout(0, 60, 60, 360, 0, 0);
    const Picture picture = Draw();
    for (float a : {90.0f, 200.0f, 350.0f}) {
        const glm::ivec2 p = AtRingAngle(a, 0.0f);
        EXPECT_TRUE(PixelIs(picture, p.x, p.y, background)) << "ring angle " << a;
    }
}

}  // namespace
}  // namespace orbitune::testing
