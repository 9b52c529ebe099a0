/*
 * Checks the values that drawing reads: colours, the properties of a material, the materials of a
 * renderer and the choice of main camera. A material stores its values by name and counts its
 * writes. A renderer starts out drawing with a shared material and copies it into an instance of
 * its own once material() is called, so the order of calls in the renderer test matters.
 */
#include "platform/Camera.h"
#include "platform/Color.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/Renderer.h"

#include <gtest/gtest.h>

using namespace orbitune;

namespace {

TEST(ColorTest, HexAndBytesRoundTrip) {
    // The hash sign is optional and the digits may be in either case. Eight digits carry alpha as
    // well, so 40 in hex arrives as 64.
    EXPECT_EQ(Color::FromHex("#FF8000"), Color::FromBytes(255, 128, 0));
    EXPECT_EQ(Color::FromHex("ff800040"), Color::FromBytes(255, 128, 0, 64));
    // Refused are texts of 0, 4, 5 and 10 digits, and one of the right length whose G is not a hex
    // digit.
    for (const char* bad : {"", "#", "#FF80", "#FF800", "#GG8000", "#FF8000FF00"}) {
        EXPECT_FALSE(Color::FromHex(bad)) << bad;
    }
    EXPECT_EQ(Color::FromBytes(18, 52, 86, 120).ToHex(), "#12345678");
    // Channels are clamped before conversion, so 2.0 gives 255 and -1.0 gives 0. The result is
    // rounded: 0.5 * 255 is 127.5 and becomes 128, where truncation would give 127.
    EXPECT_EQ(Color(2.0f, -1.0f, 0.5f, 1.0f).ToBytes(),
              (std::array<std::uint8_t, 4>{255, 0, 128, 255}));
}

TEST(MaterialTest, PropertiesAreStoredByExactNameAndCountedAsWrites) {
    Material material("Orbitune/Ring", "Ring");
    // Reading a property that was never set gives 0 and does not create it, so HasFloat still says
    // no afterwards.
    EXPECT_EQ(material.GetFloat("_Rotation"), 0.0f);
    EXPECT_FALSE(material.HasFloat("_Rotation"));
    auto before = material.version();
    material.SetFloat("_Rotation", -100.0f);
    material.SetColor("_Color1", Color(0.1f, 0.2f, 0.3f));
    material.SetVector("_ScrollSpeed", glm::vec4(0, 0.5f, 0, 0));
    material.SetRenderQueue(3001);
    EXPECT_EQ(material.version(), before + 4);
    EXPECT_EQ(material.GetFloat("_Rotation"), -100.0f);
    EXPECT_FALSE(material.HasFloat("_rotation"));
    EXPECT_EQ(material.GetColor("_Color1"), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(material.GetVector("_ScrollSpeed"), glm::vec4(0, 0.5f, 0, 0));
    EXPECT_EQ(material.renderQueue(), 3001);
    EXPECT_EQ(material.floats().size(), 1u);

    Material copy = material;
    copy.SetFloat("_Rotation", 5.0f);
    EXPECT_EQ(material.GetFloat("_Rotation"), -100.0f);
}

TEST(RendererTest, InstancesAreMadeOnFirstUseAndDroppedByAnAssignment) {
    Engine engine;
    auto asset = std::make_shared<Material>("Orbitune/Pipe", "Pipe0");
    asset->SetFloat("_SplitPoint", 300.0f);
    GameObject* a = engine.scene().CreateObject("A");
    auto* first = a->AddComponent<Renderer>(asset, "pipe");
    auto* second = engine.scene().CreateObject("B")->AddComponent<Renderer>(asset);

    // These two checks must come before the first call to material(), because that call is what
    // creates the instance.
    EXPECT_FALSE(first->hasInstanceAt(0));
    EXPECT_EQ(first->drawnMaterialAt(0), asset);
    auto instance = first->material();
    EXPECT_NE(instance, asset);
    EXPECT_EQ(first->material(), instance) << "one instance per renderer";
    EXPECT_EQ(instance->GetFloat("_SplitPoint"), 300.0f);
    // The write stays in this instance: the asset keeps 300, and so does the second renderer,
    // whose instance is copied from the asset only afterwards.
    instance->SetFloat("_SplitPoint", 0.0f);
    EXPECT_EQ(asset->GetFloat("_SplitPoint"), 300.0f);
    EXPECT_EQ(second->material()->GetFloat("_SplitPoint"), 300.0f);
    EXPECT_EQ(first->drawnMaterialAt(0), instance);

    // Writing through the shared material reaches every renderer without an instance.
    auto other = std::make_shared<Material>("Orbitune/Pipe", "Pipe1");
    first->SetMaterial(other);
    EXPECT_FALSE(first->hasInstanceAt(0));
    EXPECT_EQ(first->sharedMaterial(), other);
    EXPECT_EQ(first->material()->name(), "Pipe1");

    // A copy draws with what the original draws with and makes its own instance.
    first->material()->SetFloat("_Mark", 1.0f);
    GameObject* copy = engine.scene().Instantiate(*a);
    auto* copied = copy->GetComponent<Renderer>();
    EXPECT_EQ(copied->mesh, "pipe");
    // The copy shares the original's instance, not the material assigned to it, which is how _Mark
    // arrives although it was only written to that instance.
    EXPECT_EQ(copied->sharedMaterial(), first->material());
    EXPECT_NE(copied->material(), first->material());
    EXPECT_EQ(copied->material()->GetFloat("_Mark"), 1.0f);

    EXPECT_EQ(first->materialAt(3), nullptr);
    // Writing to slot 2 of a one-slot renderer grows the list to three and leaves slot 1 as a null
    // gap, so code walking the slots has to expect null.
    first->SetSharedMaterialAt(2, asset);
    EXPECT_EQ(first->materialCount(), 3);
    EXPECT_EQ(first->sharedMaterialAt(1), nullptr);
}

TEST(CameraTest, TheMainCameraIsTheActiveOneTaggedMainCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(engine.scene()), nullptr);
    // An untagged camera and an inactive tagged one are created before the right one, so a lookup
    // that checked only the tag or only the active state would return the wrong camera.
    engine.scene().CreateObject("Other")->AddComponent<Camera>();
    GameObject* hidden = engine.scene().CreateObject("Hidden");
    hidden->tag = Camera::kMainCameraTag;
    hidden->AddComponent<Camera>();
    hidden->SetActive(false);
    GameObject* object = engine.scene().CreateObject("Main");
    object->tag = Camera::kMainCameraTag;
    auto* main = object->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(engine.scene()), main);
}

}  // namespace
