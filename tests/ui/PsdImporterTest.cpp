/*
 * Checks what one import does to a group of sprite layers, with a bare engine and no game around
 * it. Each test hangs layers below an inactive group and calls Import, which adds the importer,
 * shows the group and runs one frame; the test then reads the same objects back. The layers
 * therefore have to be complete before Import. Covered are sibling order, the change from sprite
 * renderer to image, the growth by 75, and layers that lack a rectangle or already show a graphic.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "ui/PsdImporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

// An exported layer group built from engine objects: the importer's object and its layers.
class PsdImporterTest : public ::testing::Test {
  protected:
    Engine engine;
    GameObject* group = nullptr;

    void SetUp() override { NewGroup(); }

    void NewGroup() {
        group = engine.scene().CreateObject("Group");
        group->AddComponent<RectTransform>();
        group->SetActive(false);  // imported once shown, as a layout shows its tree
    }

    // Without a parent the layer hangs directly below the group. Nested layers need theirs passed,
    // and the import does not rescale those.
    GameObject* Layer(const std::string& name, int sortingOrder, Transform* parent = nullptr,
                      std::string sprite = "ui/star_filled") {
        GameObject* object =
            engine.scene().CreateObject(name, parent ? parent : &group->transform());
        object->AddComponent<RectTransform>();
        auto* layer = object->AddComponent<SpriteRenderer>();
        layer->sprite = std::move(sprite);
        layer->sortingOrder = sortingOrder;
        return object;
    }

    // The importer is added while the group is still inactive, so it first becomes active with its
    // layers in place. The expectations read the result after this single frame.
    void Import() {
        group->AddComponent<PsdImporter>();
        group->SetActive(true);
        engine.RunFrame(1.0 / 60.0);
    }

    // Joins the children's names in sibling order with no separator, so A, B, C reads as "ABC".
    std::string SiblingNames(const Transform& parent) const {
        std::string names;
        for (int i = 0; i < parent.childCount(); ++i) {
            names += parent.GetChild(i)->gameObject().name;
        }
        return names;
    }
};

// Found A, B, C; each moves to its order from the last found to the first, so of equal
// orders the first found ends on top, and places beyond the siblings are clamped.
TEST_F(PsdImporterTest, LayersTakeTheirSortingOrderAsSiblingPlaceFromTheLastFound) {
    struct Case {
        std::vector<int> orders;
        std::string siblings;
    };
    // For {2, 0, 1}, ABC becomes ACB when C goes to 1, BAC when B goes to 0 and BCA when A goes to
    // 2. For {2, 2, 2} the steps are ABC, ACB, CBA. In {5, -3, 1} the 5 counts as 2 and the -3 as
    // 0.
    const Case cases[] = {
        {{2, 0, 1}, "BCA"}, {{0, 1, 2}, "ABC"},  {{2, 2, 2}, "CBA"},
        {{1, 0, 0}, "BAC"}, {{5, -3, 1}, "BCA"}, {{-1, -1, 99}, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.orders));
        for (size_t i = 0; i < c.orders.size(); ++i) {
            Layer(std::string(1, static_cast<char>('A' + i)), c.orders[i]);
        }
        Import();
        EXPECT_EQ(SiblingNames(group->transform()), c.siblings);
        // Destroyed at once, so this case's layers are gone; the new group starts inactive again,
        // as Import needs.
        engine.scene().DestroyImmediate(group);
        NewGroup();
    }
}

TEST_F(PsdImporterTest, EachActiveLayerBecomesAnImageOfItsSpriteAndLosesItsRenderer) {
    GameObject* sky = Layer("Sky", 0, nullptr, "ui/panel");
    sky->GetComponent<SpriteRenderer>()->color = Color(0.2f, 0.4f, 0.6f, 0.5f);
    GameObject* cloud = Layer("Cloud", 0, &sky->transform(), "ui/circle");
    GameObject* hidden = Layer("Hidden", 1);
    hidden->SetActive(false);
    GameObject* hiddenBelow = Layer("HiddenBelow", 0, &sky->transform());
    hiddenBelow->SetActive(false);
    Import();

    for (GameObject* layer : {sky, cloud}) {
        SCOPED_TRACE(layer->name);
        EXPECT_EQ(layer->GetComponent<SpriteRenderer>(), nullptr);
        auto* image = layer->GetComponent<Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->raycastTarget) << "a layer lets clicks through";
    }
    EXPECT_EQ(sky->GetComponent<Image>()->sprite, "ui/panel");
    EXPECT_EQ(sky->GetComponent<Image>()->color, Color(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(cloud->GetComponent<Image>()->sprite, "ui/circle");
    for (GameObject* layer : {hidden, hiddenBelow}) {
        SCOPED_TRACE(layer->name);
        EXPECT_NE(layer->GetComponent<SpriteRenderer>(), nullptr) << "inactive: left alone";
        EXPECT_EQ(layer->GetComponent<Image>(), nullptr);
    }
    EXPECT_EQ(SiblingNames(sky->transform()), "CloudHiddenBelow") << "not moved either";
    // The two inactive layers still hold renderers, as checked above, so this search passes over
    // inactive objects: it shows that no active layer kept one.
    EXPECT_TRUE(engine.scene().FindObjectsOfType<SpriteRenderer>().empty());
}

// Direct children, shown or not, go from layer units to canvas units; deeper ones stay.
TEST_F(PsdImporterTest, DirectChildrenGrowSeventyFiveTimesInSizeAndPosition) {
    group->GetComponent<RectTransform>()->sizeDelta = {4.0f, 2.0f};
    GameObject* point = Layer("Point", 0);
    auto* pointRect = point->GetComponent<RectTransform>();
    pointRect->anchoredPosition = {1.0f, -2.0f};
    pointRect->sizeDelta = {2.0f, 3.0f};
    // Set after the anchored position and different from it: the import gives (75, -150), which is
    // 75 times the anchored (1, -2) and not 75 times 9, and puts z at 0.
    point->transform().SetLocalPosition({9.0f, 9.0f, 4.0f});
    GameObject* stretched = Layer("Stretched", 1);
    stretched->GetComponent<RectTransform>()->StretchToParent();
    GameObject* hidden = Layer("Hidden", 2);
    hidden->GetComponent<RectTransform>()->anchoredPosition = {0.5f, 0.0f};
    hidden->SetActive(false);
    // Has neither rectangle nor sprite, so its local position is what grows: (2, 1, 5) ends as
    // (150, 75, 0).
    GameObject* bare = engine.scene().CreateObject("Bare", &group->transform());
    bare->transform().SetLocalPosition({2.0f, 1.0f, 5.0f});
    GameObject* deeper = Layer("Deeper", 0, &point->transform());
    deeper->GetComponent<RectTransform>()->anchoredPosition = {1.0f, 1.0f};
    Import();

    EXPECT_EQ(pointRect->anchoredPosition, glm::vec2(75.0f, -150.0f));
    EXPECT_EQ(pointRect->rectSize(), glm::vec2(150.0f, 225.0f));
    EXPECT_EQ(point->transform().localPosition(), glm::vec3(75.0f, -150.0f, 0.0f));
    // A stretched rectangle takes its size from the group, 4 by 2 here, so the growth shows in
    // rectSize: 4 * 75 = 300 and 2 * 75 = 150.
    EXPECT_EQ(stretched->GetComponent<RectTransform>()->rectSize(), glm::vec2(300.0f, 150.0f));
    EXPECT_EQ(hidden->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(37.5f, 0.0f));
    // No size was set: the default of 100 by 100 becomes 7500 by 7500 here, while the nested layer
    // below keeps it.
    EXPECT_EQ(hidden->GetComponent<RectTransform>()->sizeDelta, glm::vec2(7500.0f, 7500.0f));
    EXPECT_EQ(bare->transform().localPosition(), glm::vec3(150.0f, 75.0f, 0.0f));
    EXPECT_EQ(deeper->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(deeper->GetComponent<RectTransform>()->sizeDelta, glm::vec2(100.0f, 100.0f));
}

TEST_F(PsdImporterTest, ALayerWithoutARectangleGetsAUnitSquareAtItsPosition) {
    // A plain object with no RectTransform: the import adds one of 1 by 1 at the local (1, 2), and
    // the growth makes it 75 by 75 at (75, 150).
    GameObject* loose = engine.scene().CreateObject("Loose", &group->transform());
    loose->transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    loose->AddComponent<SpriteRenderer>()->sprite = "ui/ring";
    Import();

    auto* rect = loose->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(75.0f, 150.0f));
    EXPECT_EQ(rect->rectSize(), glm::vec2(75.0f, 75.0f));
    ASSERT_NE(loose->GetComponent<Image>(), nullptr);
    EXPECT_EQ(loose->GetComponent<Image>()->sprite, "ui/ring");
}

TEST_F(PsdImporterTest, ALayerThatAlreadyShowsAGraphicKeepsItWithAWarning) {
    LogCapture log;
    GameObject* label = Layer("Label", 0);
    label->AddComponent<Text>()->text = "Hi";
    Import();

    EXPECT_NE(label->GetComponent<SpriteRenderer>(), nullptr);
    EXPECT_EQ(label->GetComponent<Image>(), nullptr);
    EXPECT_TRUE(
        log.Contains("PsdImporter on Group: layer Label already shows a graphic; its "
                     "sprite renderer is left as it is"));
}

}  // namespace
}  // namespace orbitune::testing
