/*
 * Runs the consent flow from launch to ad request, with a headless backend and a choice file on
 * disk. A launch wires the consent service, the ad network, the form and the flow component into
 * one engine; running frames lets the consent update and form loading finish. The tests then look
 * at the form's visibility, the consent status and whether the next ad request is
 * non-personalised. Launches that share a choice file act as restarts of the same installation.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/consent/ConsentFormView.h"
#include "platform/consent/ConsentInformation.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/ui/UiClick.h"
#include "platform/ui/UiInput.h"
#include "services/UserConcent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own and just builds the path; nothing is created on disk
// here.
fs::path ChoiceFile(const std::string& test) {
    const fs::path dir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "consent-tests" / test;
    return dir / "consent.json";
}

// One launch of the consent flow: the consent service for a region, the form drawn over
// an empty game, and the ad network asking the service before each request.
struct Launch {
    Launch(const std::string& region, const fs::path& choiceFile)
        : device(540, 960, nullptr),
          consent(engine.dispatcher(), {region, choiceFile.string(), ""}),
          network(engine.dispatcher(), ads::AdNetworkConfig{}) {
        // The services are provided before the components are added, because the components may
        // look them up as soon as they exist.
        engine.Provide<Device>(&device);
        engine.Provide<consent::ConsentInformation>(&consent);
        // The lambda keeps this pointer, so a Launch has to stay where it was constructed.
        network.SetPersonalizationSource([this] { return consent.CanRequestPersonalizedAds(); });
        engine.scene().CreateObject("EventSystem")->AddComponent<UiInput>();
        view = engine.scene().CreateObject("ConsentForm")->AddComponent<consent::ConsentFormView>();
        flow = engine.scene().CreateObject("Services")->AddComponent<UserConcent>();
    }
    // Shuts the engine down while the consent service, the network and the device still exist; as
    // members declared after the engine, they are destroyed before it.
    ~Launch() { engine.Shutdown(); }

    bool FormShown() const { return view->form()->activeInHierarchy(); }
    bool Click(const std::string& button) {
        return static_cast<bool>(
            UiClick::ClickButton(backend, engine.scene(), "ConsentForm/Form/Card/" + button));
    }
    // Whether the next ad request asks for non-personalised ads.
    bool NextRequestNonPersonalized() {
        // The result callback is ignored. The record is read straight after the call, with no
        // frame in between, so it reflects the consent at the moment of the request.
        network.LoadInterstitialAd("unit", {}, [](auto, auto) {});
        return network.loadRecords().back().nonPersonalized;
    }

    // Declared first because the backend, the consent service and the network are constructed from
    // it.
    Engine engine;
    HeadlessBackend backend{engine};
    HeadlessDevice device;
    consent::ConsentInformation consent;
    ads::AdNetwork network;
    consent::ConsentFormView* view = nullptr;
    UserConcent* flow = nullptr;
};

class UserConcentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        choice = ChoiceFile(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run left behind. It is done per test and not per launch, since
        // the restart test needs the file to survive between two launches.
        fs::remove_all(choice.parent_path());
    }
    fs::path choice;
};

TEST_F(UserConcentTest, RequiredShowsTheFormAgainAfterADismissalUntilAnswered) {
    Launch launch("required", choice);
    launch.backend.RunFrames(5);
    ASSERT_TRUE(launch.FormShown());
    EXPECT_EQ(launch.consent.consentStatus(), consent::ConsentStatus::Required);
    EXPECT_TRUE(launch.NextRequestNonPersonalized()) << "ads load meanwhile, without consent";

    // The back key closes it without an answer: it is loaded and shown again.
    launch.backend.TapKey(KeyCode::Escape);
    // A single frame is enough to see the form closed; the five that follow give the flow time to
    // load and show it again.
    launch.backend.RunFrame();
    EXPECT_FALSE(launch.FormShown());
    launch.backend.RunFrames(5);
    EXPECT_TRUE(launch.FormShown());

    ASSERT_TRUE(launch.Click("Consent_Button"));
    launch.backend.RunFrames(5);
    EXPECT_FALSE(launch.FormShown());
    EXPECT_EQ(launch.consent.consentStatus(), consent::ConsentStatus::Obtained);
    EXPECT_FALSE(launch.NextRequestNonPersonalized());
}

TEST_F(UserConcentTest, TheChoiceSurvivesARestartAndReachesTheAdRequests) {
    {
        // The inner scope destroys the first launch before the second one opens the same file.
        Launch first("required", choice);
        first.backend.RunFrames(5);
        ASSERT_TRUE(first.Click("Refuse_Button"));
        first.backend.RunFrames(5);
        EXPECT_FALSE(first.FormShown());
    }
    Launch second("required", choice);
    // No frame has run yet, so the refusal must have come from the file.
    EXPECT_TRUE(second.NextRequestNonPersonalized()) << "known before the update ends";
    second.backend.RunFrames(5);
    // Obtained means that an answer exists, not that it was yes: the choice checked below is
    // Refused.
    EXPECT_EQ(second.consent.consentStatus(), consent::ConsentStatus::Obtained);
    EXPECT_NE(second.flow->consentForm(), nullptr);
    EXPECT_FALSE(second.FormShown());
    EXPECT_EQ(second.consent.choice(), consent::ConsentChoice::Refused);
}

TEST_F(UserConcentTest, NotRequiredLoadsTheFormWithoutShowingIt) {
    Launch launch("not-required", choice);
    launch.backend.RunFrames(5);
    EXPECT_EQ(launch.consent.consentStatus(), consent::ConsentStatus::NotRequired);
    EXPECT_NE(launch.flow->consentForm(), nullptr);
    EXPECT_FALSE(launch.FormShown());
    // Where consent is not required, requests are personalised although no choice was made.
    EXPECT_FALSE(launch.NextRequestNonPersonalized());
}

TEST_F(UserConcentTest, AFailedUpdateIsLoggedAsAnErrorAndTheFlowStops) {
    LogCapture log;
    Launch launch("atlantis", choice);
    launch.backend.RunFrames(5);
    bool logged = false;
    for (const LogEntry& entry : log.Entries()) {
        // The region appears in quotes in the expected message, and the level must be Error in the
        // same entry.
        logged |=
            entry.level == LogLevel::Error && entry.message.find("'atlantis'") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(launch.flow->consentForm(), nullptr);
    EXPECT_FALSE(launch.FormShown());
}

TEST_F(UserConcentTest, ADamagedChoiceFileIsReportedAndThePlayerAskedAgain) {
    // The set-up removed this directory, and opening an output stream does not create one.
    fs::create_directories(choice.parent_path());
    // Broken in two ways: the closing brace is missing and the value is a number. The temporary
    // stream closes at the end of the statement, so the text is on disk before the launch reads
    // it.
    std::ofstream(choice) << "{\"choice\": 7";
    LogCapture log;
    Launch launch("required", choice);
    launch.backend.RunFrames(5);
    EXPECT_TRUE(log.ContainsPrefix("The consent choice in "));
    EXPECT_TRUE(launch.FormShown());
    ASSERT_TRUE(launch.Click("Consent_Button"));
    launch.backend.RunFrames(2);
    // Compares the whole file, final newline included, so no part of the damaged text may remain.
    std::ifstream in(choice);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, "{\"choice\":\"consented\"}\n");
}

}  // namespace
}  // namespace orbitune
