/*
 * Teaches a UiLayoutBuilder the component types and button actions that the song shop, the ball
 * shops and the menu animations use in a layout. A registration pairs a type name with a callback
 * that fills a component's fields from the Context; types with nothing to read pass no callback.
 * Bad input is reported through Context::Error, and the callback then carries on or returns,
 * leaving defaults in place. The shop actions keep a reference to the scene, which therefore has
 * to outlive them.
 */
#include "ui/ShopLayoutTypes.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/media/VectorAnimationPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModel.h"
#include "ui/AddSongPanel.h"
#include "ui/BallShopAmountText.h"
#include "ui/BallShopItem.h"
#include "ui/BallShopScreenController.h"
#include "ui/DemoBall.h"
#include "ui/DynamicScale.h"
#include "ui/FloatingNotes.h"
#include "ui/LoadingAnimation.h"
#include "ui/MovementAnimation.h"
#include "ui/MusicButton.h"
#include "ui/PlayButtonAnimation.h"
#include "ui/PsdImporter.h"
#include "ui/ScaleUpAnimation.h"
#include "ui/ScreenRatioController.h"
#include "ui/Shop.h"
#include "ui/ShopButton.h"
#include "ui/SkinsButton.h"
#include "ui/SongShopScreen.h"
#include "ui/SongShop_Button.h"
#include "ui/SongsShop.h"
#include "ui/TitleAnimation.h"
#include "ui/UiLayoutBuilder.h"
#include "ui/UnlockButton.h"
#include "ui/UnlockUsingVideoButton.h"
#include "ui/UseButton.h"
#include "ui/VectorAnimationImage.h"
#include "ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace orbitune {
namespace {

using Context = UiLayoutBuilder::Context;

// Reads a position of two or three numbers; [120, -40] becomes (120, -40, 0). An absent field
// gives the zero vector with no error raised here, while a malformed one gives zero and an error.
glm::vec3 ReadVec3(Context& ctx, std::string_view field) {
    const nlohmann::json* value = ctx.Raw(field);
    if (!value) {
        return glm::vec3(0.0f);
    }
    // The array test has to come first: a JSON object holding two numbers would pass the other
    // tests, and indexing it by position below would throw.
    const bool ok = value->is_array() && (value->size() == 2 || value->size() == 3) &&
                    std::all_of(value->begin(), value->end(),
                                [](const nlohmann::json& v) { return v.is_number(); });
    if (!ok) {
        ctx.Error(std::string(field) + " must be two or three numbers");
        return glm::vec3(0.0f);
    }
    return {(*value)[0].get<float>(), (*value)[1].get<float>(),
            value->size() == 3 ? (*value)[2].get<float>() : 0.0f};
}

// Registers the song list, its row template, the screen around them and the panel for adding a
// song. The field names are the layout's own keys, so renaming one here means renaming it in the
// layouts as well.
void RegisterSongShop(UiLayoutBuilder& builder) {
    builder.RegisterComponent<AddSongPanel>("AddSongPanel", [](AddSongPanel& panel, Context& ctx) {
        panel.animationPanel = ctx.Object("animationPanel");
        panel.messageText = ctx.ComponentAt<Text>("messageText");
        panel.playButton = ctx.ComponentAt<Button>("playButton");
    });
    builder.RegisterComponent<SongsShop>("SongsShop", [](SongsShop& shop, Context& ctx) {
        shop.Content = ctx.Object("Content");
        shop.Template_Panel = ctx.Object("Template_Panel");
    });
    builder.RegisterComponent<SongShop_Button>(
        "SongShop_Button", [](SongShop_Button& panel, Context& ctx) {
            panel.clipPlayButton = ctx.ComponentAt<Button>("clipPlayButton");
            panel.albumImage = ctx.ComponentAt<RawImage>("albumImage");
            panel.songsNameText = ctx.ComponentAt<Text>("songsNameText");
            panel.artistNameText = ctx.ComponentAt<Text>("artistNameText");
            panel.difficultyButton = ctx.ComponentAt<Button>("difficultyButton", false);
            panel.difficultyText = ctx.ComponentAt<Text>("difficultyText", false);
        });
    builder.RegisterComponent<SongShopScreen>(
        "SongShopScreen", [](SongShopScreen& screen, Context& ctx) {
            // Fixed by the type and not read from the layout, so a SongShopScreen node cannot
            // claim another screen's place.
            screen.panelType = Screen::SongsShopScreen;
            screen.backGround = ctx.Object("backGround");
            screen.animationPanel = ctx.Object("animationPanel");
            screen.musicParticles = ctx.Object("musicParticles", false);
            screen.footerHighLightAnimation =
                ctx.ComponentAt<MovementAnimation>("footerHighLightAnimation", false);
        });
    builder.RegisterComponent<MusicButton>("MusicButton", [](MusicButton&, Context& ctx) {
        // Looks at the node as it is when this callback runs, so the Button has to be on it by
        // then. The same holds for the other checks of this kind.
        if (!ctx.node().GetComponent<Button>()) {
            ctx.Error("MusicButton needs a button on its node");
        }
    });
}

// Registers a component that has no layout fields but needs a Button on its own node. The callback
// only checks for that button and leaves the component untouched.
template <class T>
void RegisterButton(UiLayoutBuilder& builder, const std::string& type) {
    // The type name is captured by copy: callers pass a literal, so the string behind the
    // reference is a temporary that ends with this call, while the error text needs it when a
    // layout is built.
    builder.RegisterComponent<T>(type, [type](T&, Context& ctx) {
        if (!ctx.node().GetComponent<Button>()) {
            ctx.Error(type + " needs a button on its node");
        }
    });
}

// Registers both ball shops: the grid screen with its items and buttons, and the older list made
// of Shop and ShopButton. They meet at run time, when Shop::OnDisable hands the ball in use to the
// BallShopScreenController.
void RegisterBallShop(UiLayoutBuilder& builder) {
    builder.RegisterComponent<BallShopScreenController>(
        "BallShopScreenController", [](BallShopScreenController& controller, Context& ctx) {
            controller.allItems = ctx.ComponentList<BallShopItem>("allItems");
            controller.useButton = ctx.ComponentAt<UseButton>("useButton");
            controller.unlockButton = ctx.ComponentAt<UnlockButton>("unlockButton", false);
            controller.unlockUsingVideoButton =
                ctx.ComponentAt<UnlockUsingVideoButton>("unlockUsingVideoButton");
            controller.demoBall = ctx.ComponentAt<DemoBall>("demoBall");
        });
    builder.RegisterComponent<BallShopItem>("BallShopItem", [](BallShopItem& item, Context& ctx) {
        item.selectedBorder = ctx.Sprite("selectedBorder");
        item.normalBorder = ctx.Sprite("normalBorder");
        item.ballSprite = ctx.Sprite("ballSprite");
        item.borderImage = ctx.ComponentAt<Image>("borderImage");
        item.ballImage = ctx.ComponentAt<Image>("ballImage");
        item.selectionButton = ctx.ComponentAt<Button>("selectionButton");
        item.lockMark = ctx.Object("lockMark", false);
        item.inUseMark = ctx.Object("inUseMark", false);
    });
    // The skins' materials and meshes come with the scene's ball.
    builder.RegisterComponent<DemoBall>("DemoBall", [](DemoBall& ball, Context& ctx) {
        const std::string colour = ctx.String("colorToApply", "#FFFFFFFF");
        // A colour that does not parse is reported, and the ball keeps the colour it was
        // constructed with.
        if (auto parsed = Color::FromHex(colour)) {
            ball.colorToApply = *parsed;
        } else {
            ctx.Error("DemoBall.colorToApply " + colour + " is not a colour");
        }
        // The UiModel is added here, next to the DemoBall, so a layout gives its fill as a field
        // of DemoBall; 0.8 applies when it gives none.
        ctx.node().AddComponent<UiModel>()->fill = static_cast<float>(ctx.Number("fill", 0.8));
    });
    RegisterButton<UseButton>(builder, "UseButton");
    RegisterButton<UnlockButton>(builder, "UnlockButton");
    RegisterButton<SkinsButton>(builder, "SkinsButton");
    builder.RegisterComponent<UnlockUsingVideoButton>(
        "UnlockUsingVideoButton", [](UnlockUsingVideoButton& button, Context& ctx) {
            button.ballShopScreenController =
                ctx.ComponentAt<BallShopScreenController>("ballShopScreenController");
        });
    builder.RegisterComponent<BallShopAmountText>(
        "BallShopAmountText", [](BallShopAmountText&, Context& ctx) {
            if (!ctx.node().GetComponent<Text>()) {
                ctx.Error("BallShopAmountText needs a text");
            }
        });
    builder.RegisterComponent<Shop>("Shop", [](Shop& shop, Context& ctx) {
        // Shop tests demoBall before each use, so a list without a preview ball still works and
        // only the ball itself changes skin.
        shop.demoBall = ctx.ComponentAt<DemoBall>("demoBall", false);
    });
    // The entry's index is not a layout field: Shop::OnEnable numbers the entries by child
    // position, so their order in the layout decides which skin each one sells.
    builder.RegisterComponent<ShopButton>("ShopButton", [](ShopButton& entry, Context& ctx) {
        entry.videoImage = ctx.Sprite("videoImage");
        entry.diamondImage = ctx.Sprite("diamondImage");
    });
}

// Shared by the pulsing animations. Pulse can be a type that has maxScale, duration and waitTime
// members that convert to and from these numbers.
template <class Pulse>
void RegisterPulse(UiLayoutBuilder& builder, const std::string& type) {
    builder.RegisterComponent<Pulse>(type, [](Pulse& pulse, Context& ctx) {
        // The component's present value doubles as the fallback, so a field the layout omits keeps
        // the default from its class and that default is written in one place.
        pulse.maxScale = static_cast<float>(ctx.Number("maxScale", pulse.maxScale));
        pulse.duration = static_cast<float>(ctx.Number("duration", pulse.duration));
        pulse.waitTime = static_cast<float>(ctx.Number("waitTime", pulse.waitTime));
    });
}

void RegisterAnimations(UiLayoutBuilder& builder) {
    builder.RegisterComponent<MovementAnimation>(
        "MovementAnimation", [](MovementAnimation& slide, Context& ctx) {
            slide.startingPosition = ReadVec3(ctx, "startingPosition");
            slide.destinationPosition = ReadVec3(ctx, "destinationPosition");
            slide.duration = static_cast<float>(ctx.Number("duration", slide.duration));
            // Falls back to false whatever the class starts with, unlike duration above, which
            // falls back to the class's own value.
            slide.showAnimationOnEnable = ctx.Bool("showAnimationOnEnable", false);
        });
    builder.RegisterComponent<ScaleUpAnimation>(
        "ScaleUpAnimation", [](ScaleUpAnimation& scaleUp, Context& ctx) {
            // In milliseconds, while duration below is in seconds: a delay of 250 and a duration
            // of 0.3 wait a quarter of a second and then grow for 0.3 s.
            scaleUp.delay = static_cast<int32_t>(ctx.Number("delay", scaleUp.delay));
            scaleUp.duration = static_cast<float>(ctx.Number("duration", scaleUp.duration));
            // This name repeats the default of ScaleUpAnimation::animationType, so the two have to
            // change together. A name that ParseEase rejects is reported and leaves the member's
            // default in force.
            const std::string ease = ctx.String("animationType", "OutBack");
            if (auto parsed = ParseEase(ease)) {
                scaleUp.animationType = *parsed;
            } else {
                ctx.Error("ScaleUpAnimation.animationType \"" + ease + "\" is not an easing");
            }
        });
    RegisterPulse<PlayButtonAnimation>(builder, "PlayButtonAnimation");
    RegisterPulse<TitleAnimation>(builder, "TitleAnimation");
    builder.RegisterComponent<LoadingAnimation>("LoadingAnimation",
                                                [](LoadingAnimation&, Context& ctx) {
                                                    if (!ctx.node().GetComponent<Text>()) {
                                                        ctx.Error("LoadingAnimation needs a text");
                                                    }
                                                });
    builder.RegisterComponent<VectorAnimationPlayer>(
        "VectorAnimationPlayer", [](VectorAnimationPlayer& player, Context& ctx) {
            player.file = ctx.String("file");
            player.width = static_cast<int>(ctx.Number("width", player.width));
            player.height = static_cast<int>(ctx.Number("height", player.height));
            player.loop = ctx.Bool("loop", false);
            // One message covers both needs, so either an empty file name or a node without a
            // RawImage raises it. The fields read above stay set in both cases.
            if (player.file.empty() || !ctx.node().GetComponent<RawImage>()) {
                ctx.Error("VectorAnimationPlayer needs a file and a raw image on its node");
            }
        });
    // No callback, as this type takes no fields from the layout; PsdImporter below is registered
    // the same way.
    builder.RegisterComponent<VectorAnimationImage>("VectorAnimationImage", nullptr);
    builder.RegisterComponent<FloatingNotes>(
        "FloatingNotes", [](FloatingNotes& notes, Context& ctx) {
            notes.sprite = ctx.String("sprite", notes.sprite);
            notes.count = static_cast<int>(ctx.Number("count", notes.count));
            notes.riseSeconds = static_cast<float>(ctx.Number("riseSeconds", notes.riseSeconds));
            notes.size = static_cast<float>(ctx.Number("size", notes.size));
            // A colour that does not parse raises no error here and leaves the component's own
            // colour.
            if (auto colour = Color::FromHex(ctx.String("color", "#FFFFFF38"))) {
                notes.color = *colour;
            }
        });
    builder.RegisterComponent<PsdImporter>("PsdImporter", nullptr);
    builder.RegisterComponent<ScreenRatioController>(
        "ScreenRatioController", [](ScreenRatioController& ratio, Context& ctx) {
            // This is the value that stays when the screen's ratio falls in neither band;
            // otherwise the controller replaces it at creation.
            ratio.currentRatio = static_cast<int32_t>(ctx.Number("currentRatio", 0));
        });
    builder.RegisterComponent<DynamicScale>("DynamicScale", [](DynamicScale& scale, Context& ctx) {
        const nlohmann::json* list = ctx.Raw("allRatioScales");
        // Without a list there is nothing to go through, so the component keeps the scales it has
        // and the error names the expected form.
        if (!list || !list->is_array()) {
            ctx.Error("DynamicScale.allRatioScales must be a list of [x, y, z] scales");
            return;
        }
        for (const nlohmann::json& entry : *list) {
            // Stricter than ReadVec3: a scale must give all three numbers, since a z filled in
            // with 0 would flatten the object.
            const bool ok = entry.is_array() && entry.size() == 3 &&
                            std::all_of(entry.begin(), entry.end(),
                                        [](const nlohmann::json& v) { return v.is_number(); });
            if (!ok) {
                ctx.Error("DynamicScale.allRatioScales entry " + entry.dump() +
                          " must be three numbers");
                // One bad entry does not stop the rest. It leaves no gap either: if the second of
                // three is rejected, the third is stored at position 1.
                continue;
            }
            scale.allRatioScales.emplace_back(entry[0].get<float>(), entry[1].get<float>(),
                                              entry[2].get<float>());
        }
    });
}

// Registers the actions by which layout buttons open, close and leave the older ball shop.
void RegisterShopActions(UiLayoutBuilder& builder, Scene& scene) {
    // The scene is captured by reference and searched on every press, so the actions can be
    // registered before any Shop exists. The lambda itself is local, which is why the two actions
    // below each hold a copy.
    auto showSheet = [&scene](bool shown) {
        Shop* shop = scene.FindObjectOfType<Shop>(true);
        // The parent is switched because Shop sits on the list inside the sheet. Showing it leads
        // to Shop::OnEnable, which fills in prices and indexes; hiding it leads to
        // Shop::OnDisable, which updates the grid screen. With no Shop or no parent the press does
        // nothing.
        Transform* sheet = shop ? shop->transform().parent() : nullptr;
        if (sheet) {
            sheet->gameObject().SetActive(shown);
        }
    };
    builder.RegisterAction("Shop.Open", [showSheet] { showSheet(true); });
    builder.RegisterAction("Shop.Close", [showSheet] { showSheet(false); });
    // Puts the ball in use back on and hides the diamond text, but leaves the sheet as it is;
    // hiding that is the work of Shop.Close. Before Shop::Awake and after its destruction the
    // instance is null and the press is ignored.
    builder.RegisterAction("Shop.OnBack", [] {
        if (Shop::instance) {
            Shop::instance->OnBack();
        }
    });
}

}  // namespace

// Has to run before a layout that names these types or actions is built. The four calls do not
// depend on one another, so their order is free.
void RegisterShopLayoutTypes(UiLayoutBuilder& builder, Scene& scene) {
    RegisterShopActions(builder, scene);
    RegisterSongShop(builder);
    RegisterBallShop(builder);
    RegisterAnimations(builder);
}

}  // namespace orbitune
