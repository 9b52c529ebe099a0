/*
 * Builds the game's own ads into a scene: a banner strip, a two-part interstitial and a feed card,
 * each a component wired to the elements it drives. Build makes one inactive canvas, lets a helper
 * per ad create its elements through the shared Builder and read its records and addresses from
 * the settings, hands the banner and the interstitial to the manager, and only then activates the
 * canvas. The visible parts keep their own switch off, so that activation shows nothing yet.
 * PlaceFeedView later moves the feed card to a screen and switches it on. Without settings the
 * elements are still built, but no records or addresses are read.
 */
#include "scene/HouseAdsAssembly.h"

#include "data/SettingKeys.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Transform.h"
#include "platform/io/ContentUrl.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayer.h"
#include "services/AdManager.h"
#include "services/BannerAd.h"
#include "services/CloseButton.h"
#include "services/InAppAdsLoader.h"
#include "services/InterstitialAd.h"
#include "services/ProgressionBar.h"
#include "services/SkipButton.h"

#include <glm/vec4.hpp>

namespace orbitune {
namespace {

// Dark text for the near-white banner strip; the interstitial and the feed card have dark
// backgrounds and use light text instead.
const Color Ink = Color::FromBytes(28, 28, 44);
const Color Accent = Color::FromBytes(255, 92, 140);

// Lays out the house ads' elements in fractions of their parent (x, y from the bottom
// left, width, height), like the ad overlay.
class Builder {
  public:
    explicit Builder(Scene& scene) : _scene(scene) {}

    // The rectangle becomes a pair of anchors, with no size added to them, so the element scales
    // with its parent. The banner's Install button, {0.76, 0.22, 0.21, 0.56}, gets anchors from
    // (0.76, 0.22) to (0.97, 0.78).
    GameObject* Element(const std::string& name, GameObject& parent, const glm::vec4& rect) {
        GameObject* object = _scene.CreateObject(name, &parent.transform());
        auto* layout = object->AddComponent<RectTransform>();
        layout->anchorMin = {rect.x, rect.y};
        layout->anchorMax = {rect.x + rect.z, rect.y + rect.w};
        layout->sizeDelta = {0.0f, 0.0f};
        return object;
    }

    // Leaves raycastTarget as the Image sets it up; callers whose panel is mere decoration turn it
    // off themselves, so that it does not take presses meant for what lies behind.
    Image* Panel(const std::string& name, GameObject& parent, const glm::vec4& rect, Color color,
                 const std::string& sprite = {}) {
        auto* image = Element(name, parent, rect)->AddComponent<Image>();
        image->color = color;
        image->sprite = sprite;
        return image;
    }

    // Alignment stays at the Text's default; callers that need the text to start at the left edge
    // set it on the returned label.
    Text* Label(const std::string& name, GameObject& parent, const glm::vec4& rect,
                const std::string& text, float size, Color color, bool bold = false) {
        auto* label = Element(name, parent, rect)->AddComponent<Text>();
        label->text = text;
        label->fontSize = size;
        label->color = color;
        label->bold = bold;
        return label;
    }

    RawImage* Picture(const std::string& name, GameObject& parent, const glm::vec4& rect) {
        auto* picture = Element(name, parent, rect)->AddComponent<RawImage>();
        picture->raycastTarget = false;
        picture->preserveAspect = true;  // icons stay square on every screen shape
        return picture;
    }

    // The Button sits on the same object as its face, so switching that object off removes
    // picture, caption and press together. The skip button relies on this.
    Button* PillButton(const std::string& name, GameObject& parent, const glm::vec4& rect,
                       const std::string& caption, Color color, float size) {
        Image* face = Panel(name, parent, rect, color, "ui/button");
        auto* button = face->gameObject().AddComponent<Button>();
        button->targetGraphic = face;
        Label("Label", face->gameObject(), {0.0f, 0.0f, 1.0f, 1.0f}, caption, size, Color::White(),
              true);
        return button;
    }

  private:
    // Borrowed for the length of Build; nothing the builder creates keeps a reference to the
    // builder itself.
    Scene& _scene;
};

// An empty link stays empty instead of turning into the base address, and a link that cannot be
// resolved also becomes empty. Callers therefore see one value, the empty string, for both.
std::string ResolvedLink(const std::string& base, const std::string& link) {
    if (link.empty()) {
        return link;
    }
    return ResolveContentUrl(base, link).value_or(std::string());
}

// Keeps the slash, so a file name can be appended directly: "a/b/feed.json" has its last slash at
// index 3 and gives the first 4 characters, "a/b/". An address without a slash gives an empty
// string.
std::string FolderOf(const std::string& address) {
    const size_t slash = address.rfind('/');
    return slash == std::string::npos ? std::string() : address.substr(0, slash + 1);
}

// The component lives on a holder that stays switched on, while the strip under it is what gets
// shown and hidden. Putting the component on the strip would switch it off together with the
// picture.
BannerAd* BuildBanner(Builder& b, GameObject& canvas, const Settings* settings,
                      const std::string& contentBase) {
    GameObject* holder = b.Element("HouseBanner", canvas, {0.0f, 0.0f, 1.0f, 1.0f});
    auto* banner = holder->AddComponent<BannerAd>();
    if (settings) {
        banner->allBannerAdsData = BannerAdsData::ListFromJson(
            settings->GetJson(SettingKeys::HouseBannerRecords), SettingKeys::HouseBannerRecords);
    }
    // Resolved in place before the canvas is activated, so the component starts with finished
    // addresses rather than relative ones.
    for (BannerAdsData& record : banner->allBannerAdsData) {
        record.bannerIconUrl = ResolvedLink(contentBase, record.bannerIconUrl);
    }
    Image* strip =
        b.Panel("Banner", *holder, HouseAdsAssembly::BannerRect, Color::FromBytes(250, 250, 246));
    GameObject& root = strip->gameObject();
    banner->adsObject = &root;
    // The "Ad" badge sits in the strip's corner, clear of the icon beside it.
    Image* badge = b.Panel("AdMark", root, {0.01f, 0.6f, 0.055f, 0.3f}, Accent, "ui/button");
    badge->raycastTarget = false;
    b.Label("Label", badge->gameObject(), {0.0f, 0.0f, 1.0f, 1.0f}, "Ad", 24.0f, Color::White(),
            true)
        ->raycastTarget = false;
    // The strip's columns do not overlap: the icon ends at 0.21, the texts run from 0.225 to 0.745
    // and the button from 0.76 to 0.97. Widening one means moving its neighbours.
    banner->bannerIcon = b.Picture("Icon", root, {0.075f, 0.12f, 0.135f, 0.76f});
    // Name and headline start empty because they belong to a record, not to the layout.
    banner->bannerAdAppName =
        b.Label("AppName", root, {0.225f, 0.48f, 0.52f, 0.4f}, "", 40.0f, Ink, true);
    banner->bannerAdAppName->alignment = TextAnchor::MiddleLeft;
    banner->bannerAdHeadline =
        b.Label("Headline", root, {0.225f, 0.1f, 0.52f, 0.38f}, "", 28.0f, Ink);
    banner->bannerAdHeadline->alignment = TextAnchor::MiddleLeft;
    banner->bannerAdButton =
        b.PillButton("Install", root, {0.76f, 0.22f, 0.21f, 0.56f}, "Install", Accent, 34.0f);
    root.SetActive(false);
    return banner;
}

// As with the banner, the component and its video player sit on a holder that stays on, above the
// root that is switched. The root holds two parts, the video and the end card, each with a switch
// of its own.
InterstitialAd* BuildInterstitial(Builder& b, GameObject& canvas, const Settings* settings,
                                  const std::string& contentBase) {
    GameObject* holder = b.Element("HouseInterstitial", canvas, {0.0f, 0.0f, 1.0f, 1.0f});
    auto* ad = holder->AddComponent<InterstitialAd>();
    ad->videoPlayer = holder->AddComponent<VideoPlayer>();
    if (settings) {
        ad->videoPlayer->maxBytes = settings->GetInt64(SettingKeys::HttpMaxVideoBytes);
    }
    if (settings) {
        ad->interstitialAdsData = InterstitialAdsData::ListFromJson(
            settings->GetJson(SettingKeys::HouseInterstitialRecords),
            SettingKeys::HouseInterstitialRecords);
        ad->BaseUrl = settings->GetString(SettingKeys::FileHostDownloadUrl);
    }
    // Only the icon's link is resolved against the content base here; the ad's BaseUrl above comes
    // from a different setting.
    for (InterstitialAdsData& record : ad->interstitialAdsData) {
        record.interstitialAdBannerIconUrl =
            ResolvedLink(contentBase, record.interstitialAdBannerIconUrl);
    }

    // The backdrop takes the pointer: nothing under the ad can be pressed.
    Image* backdrop =
        b.Panel("Ad", *holder, {0.0f, 0.0f, 1.0f, 1.0f}, Color(0.0f, 0.0f, 0.0f, 1.0f));
    GameObject& root = backdrop->gameObject();
    ad->adObject = &root;

    GameObject* one = b.Element("PartOne", root, {0.0f, 0.0f, 1.0f, 1.0f});
    ad->interstitialAdPartOne = one;
    ad->videoImage = b.Picture("Video", *one, {0.0f, 0.0f, 1.0f, 1.0f});
    // The dark band covers heights 0.84 to 1.0, and the icon, the mark, the progress bar and the
    // skip button all lie within it, so they stay readable over a bright video. Keep anything
    // added to this header inside that range.
    b.Panel("Shade", *one, {0.0f, 0.84f, 1.0f, 0.16f}, Color(0.0f, 0.0f, 0.0f, 0.45f))
        ->raycastTarget = false;
    ad->bannerIconImagePhaseOne = b.Picture("Icon", *one, {0.04f, 0.865f, 0.13f, 0.073f});
    b.Label("AdMark", *one, {0.2f, 0.87f, 0.2f, 0.06f}, "Ad", 40.0f, Color::White(), true)
        ->alignment = TextAnchor::MiddleLeft;
    Image* track = b.Panel("Progress", *one, {0.04f, 0.965f, 0.92f, 0.012f},
                           Color(1.0f, 1.0f, 1.0f, 0.3f), "ui/bar");
    track->raycastTarget = false;
    Image* filler =
        b.Panel("Filler", track->gameObject(), {0.0f, 0.0f, 1.0f, 1.0f}, Accent, "ui/bar");
    // Progress is shown by fillAmount, not by resizing: the filler covers the whole track and
    // starts at 0, which draws none of it.
    filler->type = ImageType::Filled;
    filler->fillMethod = FillMethod::Horizontal;
    filler->fillAmount = 0.0f;
    filler->raycastTarget = false;
    ad->progressionBar = track->gameObject().AddComponent<ProgressionBar>();
    ad->progressionBar->fillerImage = filler;
    Button* skip = b.PillButton("Skip", *one, {0.74f, 0.875f, 0.22f, 0.05f}, "Skip",
                                Color(0.1f, 0.1f, 0.15f, 0.8f), 34.0f);
    // Wired both ways: the button's component knows which ad to act on, and the ad holds the
    // button's object so that it can switch it on and off.
    skip->gameObject().AddComponent<SkipButton>()->interstitialAd = ad;
    ad->skipButton = &skip->gameObject();

    Image* card = b.Panel("PartTwo", root, {0.0f, 0.0f, 1.0f, 1.0f}, Color::FromBytes(24, 22, 48));
    GameObject& two = card->gameObject();
    ad->interstitialAdPartTwo = &two;
    // Square on a 9:16 screen, since 0.4 x 9 and 0.225 x 16 are both 3.6. On other shapes the
    // aspect setting from Picture keeps the icon from stretching.
    ad->bannerIconImage = b.Picture("Icon", two, {0.3f, 0.56f, 0.4f, 0.225f});
    ad->appNameText =
        b.Label("AppName", two, {0.05f, 0.46f, 0.9f, 0.06f}, "", 72.0f, Color::White(), true);
    ad->headlineText = b.Label("Headline", two, {0.05f, 0.39f, 0.9f, 0.05f}, "", 40.0f,
                               Color(0.8f, 0.8f, 0.9f, 1.0f));
    ad->adClickButton =
        b.PillButton("Install", two, {0.2f, 0.22f, 0.6f, 0.07f}, "Install", Accent, 52.0f);
    // A round button with the close cross, round at every screen shape.
    Image* closeFace = b.Panel("Close", two, {0.84f, 0.925f, 0.12f, 0.0675f},
                               Color(1.0f, 1.0f, 1.0f, 0.2f), "ui/circle");
    closeFace->preserveAspect = true;
    Image* cross = b.Panel("Cross", closeFace->gameObject(), {0.25f, 0.25f, 0.5f, 0.5f},
                           Color::White(), "icon/close");
    cross->preserveAspect = true;
    // The press must reach the circle behind the cross, which carries the Button.
    cross->raycastTarget = false;
    auto* close = closeFace->gameObject().AddComponent<Button>();
    close->targetGraphic = closeFace;
    close->gameObject().AddComponent<CloseButton>()->interstitialAd = ad;
    ad->closeButton = &close->gameObject();
    // Keys and controllers: back skips the video once its button shows, then closes the
    // end card; the focus rests on those buttons, not on Install.
    auto* video = one->AddComponent<UiLayer>();
    video->defaultFocus = skip;
    video->backButton = skip;
    auto* endCard = two.AddComponent<UiLayer>();
    endCard->defaultFocus = close;
    endCard->backButton = close;
    // Five separate switches go off here. Turning on the root alone shows just the black backdrop;
    // a part, and then its button, must each be turned on as well.
    skip->gameObject().SetActive(false);
    close->gameObject().SetActive(false);
    one->SetActive(false);
    two.SetActive(false);
    root.SetActive(false);
    return ad;
}

// Unlike the other two ads, the loader and the player sit on the very object that is shown and
// hidden, so they are switched off along with the card.
InAppAdsLoader* BuildFeedView(Builder& b, GameObject& canvas, const Settings* settings) {
    Image* card = b.Panel("HouseAdFeedView", canvas, HouseAdsAssembly::FeedViewRect,
                          Color::FromBytes(24, 22, 48), "ui/panel");
    GameObject& view = card->gameObject();
    auto* loader = view.AddComponent<InAppAdsLoader>();
    loader->videoPlayer = view.AddComponent<VideoPlayer>();
    if (settings) {
        loader->videoPlayer->maxBytes = settings->GetInt64(SettingKeys::HttpMaxVideoBytes);
    }
    // It plays beside the game's own sound (the finish fanfare, a house interstitial).
    loader->videoPlayer->muted = true;
    loader->videoPlayer->targetImage = b.Picture("Video", view, {0.02f, 0.08f, 0.13f, 0.84f});
    b.Label("AdMark", view, {0.19f, 0.62f, 0.1f, 0.3f}, "Ad", 24.0f, Accent, true)->alignment =
        TextAnchor::MiddleLeft;
    loader->adNameText =
        b.Label("Name", view, {0.26f, 0.5f, 0.54f, 0.45f}, "", 36.0f, Color::White(), true);
    loader->adNameText->alignment = TextAnchor::MiddleLeft;
    b.Label("Caption", view, {0.19f, 0.1f, 0.6f, 0.36f}, "Tap to find out more", 26.0f,
            Color(0.8f, 0.8f, 0.9f, 1.0f))
        ->alignment = TextAnchor::MiddleLeft;
    // Wider than tall at every screen shape, so the pill keeps its round ends.
    Image* open = b.Panel("Open", view, {0.77f, 0.32f, 0.2f, 0.36f}, Accent, "ui/button");
    // The pill only looks like a button: the whole card is the one to press, so the pill and its
    // caption let the pointer through.
    open->raycastTarget = false;
    b.Label("Label", open->gameObject(), {0.0f, 0.0f, 1.0f, 1.0f}, "OPEN", 26.0f, Color::White(),
            true)
        ->raycastTarget = false;
    auto* press = view.AddComponent<Button>();
    press->targetGraphic = card;
    // The raw pointer is fine to capture because the loader and the button are components of the
    // same object.
    press->onClick.AddListener([loader] { loader->HandleOpenURL(); });
    if (settings) {
        loader->BaseUrl = settings->GetString(SettingKeys::HouseAdFeedUrl);
        // Derived from the BaseUrl set just above, so the order of these two lines matters. The
        // player's base is the folder that holds the feed, not the feed file itself.
        loader->videoPlayer->baseUrl = FolderOf(loader->BaseUrl);
    }
    // It fetches its feed when first shown, on the screen PlaceFeedView puts it on.
    view.SetActive(false);
    return loader;
}

}  // namespace

// The returned struct holds plain pointers to components that live on the scene's objects; it does
// not own them, and copying it copies only the pointers.
HouseAdsAssembly HouseAdsAssembly::Build(Scene& scene, GameObject& parent,
                                         const Settings* settings) {
    Builder b(scene);
    HouseAdsAssembly built;
    // Built inactive and wired, then activated: every creation step sees its references.
    GameObject* root = scene.CreateObject("HouseAds", &parent.transform());
    root->SetActive(false);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = SortingOrder;
    root->AddComponent<RectTransform>()->StretchToParent();
    const std::string contentBase =
        settings ? settings->GetString(SettingKeys::ContentBaseUrl) : "";
    built.manager = root->AddComponent<AdManager>();
    built.banner = BuildBanner(b, *root, settings, contentBase);
    built.interstitial = BuildInterstitial(b, *root, settings, contentBase);
    built.feedView = BuildFeedView(b, *root, settings);
    // The manager is given the banner and the interstitial only; the feed view is reached through
    // the returned struct, by PlaceFeedView.
    built.manager->bannerAd = built.banner;
    built.manager->interstitialAd = built.interstitial;
    // The feed card's own switch is still off, so it does not wake here on the ad canvas.
    root->SetActive(true);
    return built;
}

// Does nothing when there is no feed view, as in a struct that Build never filled. Calling it
// again with another screen moves the same view there, since there is only one.
void HouseAdsAssembly::PlaceFeedView(GameObject& screenContent) const {
    if (!feedView) {
        return;
    }
    GameObject& view = feedView->gameObject();
    view.transform().SetParent(&screenContent.transform(), false);
    // The same fractions as in BuildFeedView, now measured against the screen's content instead of
    // the ad canvas: x from 0.08 to 0.92, y from 0.015 to 0.145.
    if (auto* layout = view.GetComponent<RectTransform>()) {
        layout->anchorMin = {FeedViewRect.x, FeedViewRect.y};
        layout->anchorMax = {FeedViewRect.x + FeedViewRect.z, FeedViewRect.y + FeedViewRect.w};
    }
    // Shown and hidden with the screen from now on.
    view.SetActive(true);
}

}  // namespace orbitune
