#include "RenderFixture.h"
#include "X11Events.h"

#include "platform/Texture.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlInputMapper.h"

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace orbitune::testing {
namespace {

// Position is in window pixels. The default `which` of 0 stands for a real mouse;
// SDL_TOUCH_MOUSEID marks a press that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Unlike the mouse, a finger's position is a fraction of the window from 0 to 1. SDL_MOUSE_TOUCHID
// as the touch device marks a finger that SDL made from a click.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event PadButtonEvent(Uint32 type, SDL_JoystickID pad, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event PadAxisEvent(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

// Events go in, then one engine frame runs on what the mapper made of them.
class SdlInputMapperTest : public ::testing::Test {
  protected:
    void Send(const SDL_Event& e) { mapper.Handle(e, {540, 960}); }
    // Apply comes before RunFrame so that the frame runs on the new events. The result refers to
    // the engine's own input, so one frame's checks must be made before the next call changes it.
    const Input& Frame() {
        mapper.Apply(engine.input());
        engine.RunFrame(1.0 / 60.0);
        return engine.input();
    }

    Engine engine;
    SdlInputMapper mapper;
};

TEST_F(SdlInputMapperTest, AClickBetweenTwoFramesIsPressedOnOneAndReleasedOnTheNext) {
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0));
    // Both events arrive before any frame has run. The mapper has to hold the release back,
    // together with its position, or the game would miss the click.
    Send(MouseButton(SDL_MOUSEBUTTONUP, 539, 959));
    const Input& first = Frame();
    EXPECT_TRUE(first.GetMouseButtonDown(0));
    EXPECT_NEAR(first.mousePositionViewport().x, 0.0f, 0.01f);
    EXPECT_NEAR(first.mousePositionViewport().y, 1.0f, 0.01f) << "top of the window is 1";
    const Input& second = Frame();
    EXPECT_TRUE(second.GetMouseButtonUp(0));
    // Pixel 539 of 540 is 0.998, so the tolerance of 0.01 lets the last pixel count as the edge.
    EXPECT_NEAR(second.mousePositionViewport().x, 1.0f, 0.01f);
    EXPECT_NEAR(second.mousePositionViewport().y, 0.0f, 0.01f);
    EXPECT_FALSE(Frame().GetMouseButton(0));
}

TEST_F(SdlInputMapperTest, MirroredEventsDoNotPressTwice) {
    // A touch, and the mouse press SDL makes of it.
    Send(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
    // 135 of 540 and 720 of 960 are the finger's 0.25 and 0.75, so both events name one point. The
    // expected viewport y is 1 - 0.75 = 0.25.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720, SDL_TOUCH_MOUSEID));
    const Input& touched = Frame();
    EXPECT_TRUE(touched.GetMouseButtonDown(0));
    EXPECT_EQ(touched.touchCount(), 1);
    EXPECT_NEAR(touched.mousePositionViewport().x, 0.25f, 1e-5f);
    EXPECT_NEAR(touched.mousePositionViewport().y, 0.25f, 1e-5f);
    Send(Finger(SDL_FINGERUP, 7, 0.25f, 0.75f));
    Send(MouseButton(SDL_MOUSEBUTTONUP, 135, 720, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(Frame().GetMouseButtonUp(0));
    EXPECT_FALSE(Frame().GetMouseButton(0));

    // A click, and the touch SDL makes of it.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 270, 480));
    Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    EXPECT_TRUE(Frame().GetMouseButtonDown(0));
    EXPECT_TRUE(Frame().GetMouseButton(0));
    Send(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    EXPECT_TRUE(Frame().GetMouseButton(0)) << "the mirrored touch ending is not a release";
    Send(MouseButton(SDL_MOUSEBUTTONUP, 270, 480));
    EXPECT_TRUE(Frame().GetMouseButtonUp(0));
}

TEST_F(SdlInputMapperTest, FirstFingerIsThePointerAndEveryFingerCounts) {
    Send(Finger(SDL_FINGERDOWN, 1, 0.2f, 0.5f));
    Send(Finger(SDL_FINGERDOWN, 2, 0.8f, 0.5f));
    const Input& both = Frame();
    EXPECT_TRUE(both.GetMouseButtonDown(0));
    EXPECT_EQ(both.touchCount(), 2);
    EXPECT_NEAR(both.mousePositionViewport().x, 0.2f, 1e-5f);
    Send(Finger(SDL_FINGERMOTION, 2, 0.9f, 0.5f));
    EXPECT_NEAR(Frame().mousePositionViewport().x, 0.2f, 1e-5f)
        << "the second finger steers nothing";
    // The pointer goes up with the first finger although the second is still down; the touch count
    // drops from two to one.
    Send(Finger(SDL_FINGERUP, 1, 0.3f, 0.5f));
    const Input& lifted = Frame();
    EXPECT_TRUE(lifted.GetMouseButtonUp(0));
    EXPECT_EQ(lifted.touchCount(), 1);
}

TEST_F(SdlInputMapperTest, BackAndEscapeAreEscapeAndKeyTapsLastAFrame) {
    Send(Key(SDL_KEYDOWN, SDLK_AC_BACK));
    // The key is already up when the first frame runs, yet that frame must still report it as
    // pressed; the frame after shows it released.
    Send(Key(SDL_KEYUP, SDLK_AC_BACK));
    EXPECT_TRUE(Frame().GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Frame().GetKey(KeyCode::Escape));
    Send(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(Frame().GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Frame().GetKey(KeyCode::Escape));
    Send(Key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_TRUE(Frame().GetKeyUp(KeyCode::Escape));
    Send(Key(SDL_KEYDOWN, SDLK_q));
    EXPECT_TRUE(Frame().GetKeyDown(KeyCode::Q));
    EXPECT_EQ(SdlInputMapper::KeyFor(SDLK_F1), KeyCode::None);
}

// Alt+Enter pressed quickly: whichever frames the four events fall into, one frame sees
// Alt held while Return goes down.
TEST_F(SdlInputMapperTest, AQuickChordIsOneChordWhereverTheFramesSplitIt) {
    const std::vector<std::vector<int>> splits = {
        {4},           // all between two frames
        {1, 3},        // Alt, then Return down and up and Alt up
        {2, 2},        // Alt and Return down, then both up
        {3, 1},        // Alt, Return down and up, then Alt up
        {1, 1, 1, 1},  // one event a frame
    };
    const SDL_Event events[] = {Key(SDL_KEYDOWN, SDLK_LALT), Key(SDL_KEYDOWN, SDLK_RETURN),
                                Key(SDL_KEYUP, SDLK_RETURN), Key(SDL_KEYUP, SDLK_LALT)};
    for (const std::vector<int>& split : splits) {
        int chords = 0;
        size_t next = 0;
        for (int count : split) {
            for (int k = 0; k < count; ++k) {
                Send(events[next++]);
            }
            const Input& input = Frame();
            chords += input.GetKey(KeyCode::Alt) && input.GetKeyDown(KeyCode::Return) ? 1 : 0;
        }
        for (int k = 0; k < 2; ++k) {
            const Input& input = Frame();
            chords += input.GetKey(KeyCode::Alt) && input.GetKeyDown(KeyCode::Return) ? 1 : 0;
        }
        EXPECT_EQ(chords, 1) << split.size() << " batches";
        EXPECT_FALSE(engine.input().GetKey(KeyCode::Alt)) << "Alt is let go in the end";
    }
}

// What the window backend pushes for a key must read back as that key.
TEST_F(SdlInputMapperTest, EveryKeyTheGameReadsHasAnSdlKeyThatMapsBackToIt) {
    for (int k = static_cast<int>(KeyCode::None) + 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        const SDL_Keycode sdl = SdlInputMapper::SdlKeyFor(key);
        EXPECT_NE(sdl, SDLK_UNKNOWN) << "key " << k;
        EXPECT_EQ(SdlInputMapper::KeyFor(sdl), key) << "key " << k;
    }
    EXPECT_EQ(SdlInputMapper::SdlKeyFor(KeyCode::None), SDLK_UNKNOWN);
}

// Two pads at once: a button is held while either holds it, a stick reads the one pushed
// furthest past the dead zone (y up), and a pad unplugged lets go of what it held.
TEST_F(SdlInputMapperTest, ControllersMergeAndAnUnpluggedPadLetsGo) {
    Send(PadButtonEvent(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_A));
    Send(PadButtonEvent(SDL_CONTROLLERBUTTONUP, 1, SDL_CONTROLLER_BUTTON_A));
    const Input& tapped = Frame();
    EXPECT_TRUE(tapped.GetPadButtonDown(PadButton::A)) << "a quick press still lasts a frame";
    EXPECT_FALSE(Frame().GetPadButton(PadButton::A));

    Send(PadButtonEvent(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    Send(PadButtonEvent(SDL_CONTROLLERBUTTONDOWN, 2, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    Send(PadButtonEvent(SDL_CONTROLLERBUTTONUP, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    EXPECT_TRUE(Frame().GetPadButton(PadButton::DpadLeft)) << "the second pad still holds it";

    Send(PadAxisEvent(1, SDL_CONTROLLER_AXIS_LEFTX, 16384));
    Send(PadAxisEvent(2, SDL_CONTROLLER_AXIS_LEFTX, -29491));
    Send(PadAxisEvent(1, SDL_CONTROLLER_AXIS_LEFTY, -32767));
    Send(PadAxisEvent(2, SDL_CONTROLLER_AXIS_RIGHTX, 3000));
    const Input& sticks = Frame();
    EXPECT_NEAR(sticks.padAxis(PadAxis::LeftX), -(0.9f - 0.2f) / 0.8f, 0.01f);
    EXPECT_NEAR(sticks.padAxis(PadAxis::LeftY), 1.0f, 0.01f) << "pushed away is up";
    EXPECT_EQ(sticks.padAxis(PadAxis::RightX), 0.0f) << "inside the dead zone";

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 2;
    Send(removed);
    const Input& unplugged = Frame();
    EXPECT_FALSE(unplugged.GetPadButton(PadButton::DpadLeft));
    EXPECT_NEAR(unplugged.padAxis(PadAxis::LeftX), (0.5f - 0.2f) / 0.8f, 0.01f);
}

TEST_F(SdlInputMapperTest, TheWheelAndATouchPadsScrollAddUpUntilTheFrame) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    Send(wheel);
    wheel.wheel.y = 0;
    wheel.wheel.preciseY = 0.25f;  // a touch-pad's small step
    Send(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling
    wheel.wheel.preciseX = 0.5f;
    wheel.wheel.preciseY = 0.0f;
    Send(wheel);
    const Input& scrolled = Frame();
    EXPECT_NEAR(scrolled.scrollDelta().y, 1.25f, 1e-5f);
    EXPECT_NEAR(scrolled.scrollDelta().x, -0.5f, 1e-5f);
    EXPECT_EQ(Frame().scrollDelta(), glm::vec2(0.0f));
}

// A press keeps its own time: SDL's stamp of when it was queued, or, on X11, the server's
// time of the key, which SDL reads only when the game polls (a slow frame later).
TEST_F(SdlInputMapperTest, APressCarriesTheTimeItHappenedNotWhenTheFrameReadIt) {
    // SDL's clock starts with its first reading: let it pass the stamps made below.
    while (SDL_GetTicks() < 400) {
        SDL_Delay(10);
    }
    // The frame only adds to an age: the time between the event and the frame reading it.
    const auto expectAge = [](double age, double expected) {
        EXPECT_GE(age, expected - 0.002);
        EXPECT_LT(age, expected + 0.05);
    };
    SDL_Event stamped = Key(SDL_KEYDOWN, SDLK_SPACE);
    stamped.key.timestamp = SDL_GetTicks() - 40;
    Send(stamped);
    Send(Key(SDL_KEYUP, SDLK_SPACE));
    expectAge(Frame().KeyDownAge(KeyCode::Space), 0.040);

    // Polled just now, pressed 90 ms ago by the X server's clock.
    Send(X11KeyPressEvent(0.090));
    SDL_Event polled = Key(SDL_KEYDOWN, SDLK_RETURN);
    polled.key.timestamp = SDL_GetTicks();
    Send(polled);
    expectAge(Frame().KeyDownAge(KeyCode::Return), 0.090);
    Send(Key(SDL_KEYUP, SDLK_RETURN));
    Frame();

    // A slow frame: a key pressed twice since the last one; each press keeps its time.
    for (const Uint32 ago : {300u, 120u}) {
        SDL_Event down = Key(SDL_KEYDOWN, SDLK_SPACE);
        down.key.timestamp = SDL_GetTicks() - ago;
        Send(down);
        Send(Key(SDL_KEYUP, SDLK_SPACE));
    }
    const Input& twice = Frame();
    ASSERT_EQ(twice.keyPresses().size(), 2u);
    expectAge(twice.keyPresses()[0].age, 0.300);
    expectAge(twice.keyPresses()[1].age, 0.120);
    EXPECT_TRUE(twice.GetKeyDown(KeyCode::Space));

    SDL_Event click = MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    click.button.timestamp = SDL_GetTicks() - 25;
    Send(click);
    expectAge(Frame().PointerDownAge(), 0.025);
}

// ---- the window, on SDL's off-screen video driver ----

class SdlBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Override priority lets the hint win over an environment variable that names another
        // driver. It has to be set before a test opens the backend, since SDL picks the driver
        // when its video starts.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        GameObject* cameraObject = engine.scene().CreateObject("Main Camera");
        cameraObject->tag = Camera::kMainCameraTag;
        auto* camera = cameraObject->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::FromBytes(10, 120, 200);
    }
    // Hints are shared by the whole process, so the driver choice is undone for the tests that
    // follow. The backend is a local of each test body and is gone by then.
    void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }

    Engine engine;
};

TEST_F(SdlBackendTest, RunsTheFramesAskedForAndWritesTheLastOne) {
    const std::string path =
        ::testing::TempDir() + "orbitune_window_" + std::to_string(::getpid()) + ".png";
    std::filesystem::remove(path);
    SdlBackend::Options options;
    options.frames = 3;
    options.screenshot = path;
    SdlBackend backend(engine, options);
    std::string error;
    if (!backend.Open(error)) {
        GTEST_SKIP() << "No GLES window could be opened: " << error;
    }
    bool focusLost = false;
    backend.onApplicationFocus.AddListener([&](bool focused) { focusLost = !focused; });
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    backend.HandleEvent(&focus);
    EXPECT_TRUE(focusLost);

    EXPECT_EQ(backend.Run(), 0);
    EXPECT_EQ(backend.framesRun(), 3);
    EXPECT_EQ(engine.time().frameCount(), 3);
    EXPECT_GT(engine.time().unscaledTime(), 0.0);

    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::string decodeError;
    auto picture = Texture::Decode(bytes, path, decodeError);
    ASSERT_TRUE(picture) << decodeError;
    EXPECT_EQ(picture->Width(), backend.drawableSize().x);
    EXPECT_EQ(picture->Height(), backend.drawableSize().y);
    EXPECT_EQ(picture->Width(), 540);
    EXPECT_EQ(picture->Height(), 960);
    const auto pixel = picture->PixelAt(270, 480);
    EXPECT_EQ(pixel[0], 10);
    EXPECT_EQ(pixel[1], 120);
    EXPECT_EQ(pixel[2], 200);
    std::filesystem::remove(path);
}

// Driven a frame at a time, the backend's touches and keys go through the window's event
// queue and the input mapper; a mouse moved over the window meanwhile does not take the
// pointer from the held finger.
TEST_F(SdlBackendTest, TheDriversTouchesAndKeysArriveThroughTheWindowsQueue) {
    SdlBackend backend(engine, {});
    std::string error;
    if (!backend.Open(error)) {
        GTEST_SKIP() << "No GLES window could be opened: " << error;
    }
    FrameDriver& driver = backend;
    const Input& input = engine.input();
    driver.PointerDown({0.25f, 0.75f});
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_NEAR(input.mousePositionViewport().x, 0.25f, 1e-5f);
    EXPECT_NEAR(input.mousePositionViewport().y, 0.75f, 1e-5f);

    SDL_Event mouse{};
    mouse.type = SDL_MOUSEMOTION;
    mouse.motion.x = 500;
    mouse.motion.y = 20;
    mouse.motion.windowID = SDL_GetWindowID(backend.window());
    ASSERT_EQ(SDL_PushEvent(&mouse), 1);
    driver.PointerMove({0.4f, 0.6f});
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_NEAR(input.mousePositionViewport().x, 0.4f, 1e-5f);
    EXPECT_NEAR(input.mousePositionViewport().y, 0.6f, 1e-5f);

    driver.PointerUp();
    driver.TapKey(KeyCode::Space);
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_FALSE(input.GetKey(KeyCode::Space)) << "a tapped key is held for one frame";
    EXPECT_EQ(driver.framesRun(), 4);
    EXPECT_GT(driver.frameSeconds(), 0.0);
}

TEST_F(SdlBackendTest, QuitEventEndsTheRun) {
    SdlBackend backend(engine, {});
    std::string error;
    if (!backend.Open(error)) {
        GTEST_SKIP() << "No GLES window could be opened: " << error;
    }
    EXPECT_TRUE(backend.RunFrame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so a local is enough. The next RunFrame takes it out
    // and returns false to end the loop.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(backend.RunFrame());
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SdlBackendTest, AFileDroppedOnTheWindowIsHandedOnWithItsPath) {
    SdlBackend backend(engine, {});
    std::string error;
    if (!backend.Open(error)) {
        GTEST_SKIP() << "No GLES window could be opened: " << error;
    }
    std::vector<std::string> dropped;
    backend.onFileDropped.AddListener([&](const std::string& path) { dropped.push_back(path); });
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    // The receiver of a drop event has to release the name with SDL_free, so it must come from
    // SDL's allocator and not be a string literal. The space in the name checks that the path
    // arrives whole.
    drop.drop.file = SDL_strdup("/music/My Song.mp3");
    drop.drop.windowID = SDL_GetWindowID(backend.window());
    ASSERT_EQ(SDL_PushEvent(&drop), 1);
    EXPECT_TRUE(backend.RunFrame());
    // Comparing the whole list also catches a path handed on twice.
    EXPECT_EQ(dropped, std::vector<std::string>{"/music/My Song.mp3"});
}

// The driver's controller is a virtual joystick with a game-controller mapping: it is
// attached and found as a pad plugged in is, and its buttons and stick reach the game as
// SDL's controller events.
TEST_F(SdlBackendTest, TheDriversControllerIsFoundAndItsButtonsAndStickArrive) {
    // SDL keeps a controller's events from a window without the focus, and the off-screen
    // window never has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SdlBackend backend(engine, {});
    std::string error;
    if (!backend.Open(error)) {
        GTEST_SKIP() << "No GLES window could be opened: " << error;
    }
    FrameDriver& driver = backend;
    const Input& input = engine.input();
    driver.TapPadButton(PadButton::A);
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_EQ(backend.device().controllerCount(), 1);
    EXPECT_EQ(input.padCount(), 1);
    EXPECT_TRUE(input.GetPadButtonDown(PadButton::A));
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_TRUE(input.GetPadButtonUp(PadButton::A));

    driver.PadButtonDown(PadButton::DpadRight);
    driver.MovePadAxis(PadAxis::LeftX, 0.6f);
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_TRUE(input.GetPadButton(PadButton::DpadRight));
    EXPECT_NEAR(input.padAxis(PadAxis::LeftX), (0.6f - 0.2f) / 0.8f, 0.01f);
    EXPECT_EQ(input.padAxis(PadAxis::LeftTrigger), 0.0f) << "a trigger at rest";
    driver.PadButtonUp(PadButton::DpadRight);
    ASSERT_TRUE(driver.RunFrame());
    EXPECT_FALSE(input.GetPadButton(PadButton::DpadRight));
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

// The app goes to the background when its window is hidden or minimised, not when another
// window takes the focus; it is back when shown or restored.
TEST_F(SdlBackendTest, HiddenOrMinimisedIsTheBackgroundALostFocusIsNot) {
    SdlBackend backend(engine, {});
    std::string error;
    if (!backend.Open(error)) {
        GTEST_SKIP() << "No GLES window could be opened: " << error;
    }
    std::vector<bool> pauses;
    std::vector<bool> focus;
    backend.onApplicationPause.AddListener([&](bool paused) { pauses.push_back(paused); });
    backend.onApplicationFocus.AddListener([&](bool focused) { focus.push_back(focused); });
    auto send = [&](Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        backend.HandleEvent(&e);
    };
    send(SDL_WINDOWEVENT_FOCUS_LOST);
    send(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    send(SDL_WINDOWEVENT_MINIMIZED);
    send(SDL_WINDOWEVENT_HIDDEN);
    send(SDL_WINDOWEVENT_RESTORED);  // still hidden
    send(SDL_WINDOWEVENT_SHOWN);
    send(SDL_WINDOWEVENT_HIDDEN);
    send(SDL_WINDOWEVENT_SHOWN);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace orbitune::testing
