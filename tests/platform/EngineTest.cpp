/*
 * Drives the engine frame by frame and checks the order and number of the steps that components,
 * routines and delayed calls receive. Recorder components append "label:step" to the fixture's
 * journal; a test changes the scene or runs frames, then compares the journal with the expected
 * list, often clearing it first so that only the change under test shows. Other tests count how
 * often routines and closures ran, or look at the scene itself after objects were copied or
 * destroyed. Frame lengths are passed in by hand or default to 1/60 s, so game time does not
 * depend on the machine.
 */
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace orbitune;

namespace {

// Writes every step it receives into a shared journal.
class Recorder : public Component {
  public:
    // Keeps a pointer to the caller's journal, which must therefore outlive the component, its
    // OnDestroy included.
    Recorder(std::vector<std::string>& journal, std::string label)
        : _journal(&journal), _label(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& step) { _journal->push_back(_label + ":" + step); }

  private:
    std::vector<std::string>* _journal;
    std::string _label;
};

struct EngineTest : ::testing::Test {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    GameObject* Make(const std::string& name, Transform* parent = nullptr) {
        return engine.scene().CreateObject(name, parent);
    }
};

// Runs up to its first wait inside StartCoroutine, so "routine begins" is noted before any frame.
// It keeps r by reference, so the recorder has to outlive it.
Routine FrameWaits(Recorder& r) {
    r.Note("routine begins");
    co_await NextFrame();
    r.Note("routine after next frame");
    co_await EndOfFrame();
    r.Note("routine at end of frame");
}

TEST_F(EngineTest, StepsRunInFrameOrder) {
    GameObject* go = Make("a");
    auto* rec = go->AddComponent<Recorder>(journal, "a");
    rec->StartCoroutine(FrameWaits(*rec));
    rec->Invoke("Delayed", 0.0f, [rec] { rec->Note("delayed call"); });
    // A frame of 0.02 s is exactly one fixed step, so each frame shows one FixedUpdate. Start
    // comes only in frame 1, and the zero-delay call runs after Update, ahead of the resumed
    // routine.
    engine.RunFrame(0.02);
    engine.RunFrame(0.02);
    std::vector<std::string> expected = {"a:Awake", "a:OnEnable", "a:routine begins",
                                         // frame 1
                                         "a:Start", "a:FixedUpdate", "a:Update", "a:delayed call",
                                         "a:routine after next frame", "a:LateUpdate",
                                         "a:routine at end of frame",
                                         // frame 2
                                         "a:FixedUpdate", "a:Update", "a:LateUpdate"};
    EXPECT_EQ(journal, expected);
}

TEST_F(EngineTest, FixedStepsFollowGameTime) {
    GameObject* go = Make("a");
    go->AddComponent<Recorder>(journal, "a");
    engine.RunFrames(60, 1.0 / 60.0);  // one second: 50 steps of 0.02 s
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:FixedUpdate"), 50);
    journal.clear();
    // At time scale 0 game time stands still, so no fixed step comes due, while Update still runs
    // each frame.
    engine.time().SetTimeScale(0.0f);
    engine.RunFrames(30);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:FixedUpdate"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:Update"), 30);
}

TEST_F(EngineTest, EnableAndDisableOnEveryActivationChange) {
    GameObject* parent = Make("parent");
    GameObject* child = Make("child", &parent->transform());
    auto* rec = child->AddComponent<Recorder>(journal, "child");
    engine.RunFrame(0.016);
    journal.clear();

    // The seven calls from here give five steps: the parent's switch off and on, the component's
    // off and on, and the child's last switch off. The child's own off and on while the parent is
    // inactive change nothing in the scene.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    child->SetActive(false);  // already inactive in the scene: no step
    child->SetActive(true);
    parent->SetActive(true);
    rec->SetEnabled(false);
    rec->SetEnabled(true);
    child->SetActive(false);
    std::vector<std::string> expected = {"child:OnDisable", "child:OnEnable", "child:OnDisable",
                                         "child:OnEnable", "child:OnDisable"};
    EXPECT_EQ(journal, expected);

    journal.clear();
    engine.RunFrame(0.016);
    EXPECT_TRUE(journal.empty()) << "an inactive object gets no per-frame calls";
}

TEST_F(EngineTest, AwakeWaitsUntilFirstActiveAndDisabledComponentGetsNoUpdate) {
    GameObject* parent = Make("parent");
    parent->SetActive(false);
    GameObject* child = Make("child", &parent->transform());
    auto* rec = child->AddComponent<Recorder>(journal, "child");
    EXPECT_TRUE(journal.empty());
    // Disabled before its first activation, the component still gets Awake but no OnEnable; Start
    // waits until it is enabled.
    rec->SetEnabled(false);
    parent->SetActive(true);
    EXPECT_EQ(journal, std::vector<std::string>{"child:Awake"});
    engine.RunFrame(0.016);
    EXPECT_EQ(journal.size(), 1u) << "disabled: no Start, no Update";
    rec->SetEnabled(true);
    // Both frames together make 0.032 s of game time, so one fixed step of 0.02 s comes due in
    // this frame.
    engine.RunFrame(0.016);
    std::vector<std::string> expected = {"child:Awake",       "child:OnEnable", "child:Start",
                                         "child:FixedUpdate", "child:Update",   "child:LateUpdate"};
    EXPECT_EQ(journal, expected);
}

// Counts frames until something stops it. Starting it only reaches the first wait, so after n
// frames the counter has grown by n. The counter is held by reference and must outlive the
// routine.
Routine CountFrames(int& counter) {
    for (;;) {
        co_await NextFrame();
        ++counter;
    }
}

TEST_F(EngineTest, RoutinesStopWhenTheirObjectIsDeactivated) {
    GameObject* parent = Make("parent");
    GameObject* child = Make("child", &parent->transform());
    auto* rec = child->AddComponent<Recorder>(journal, "child");
    int frames = 0;
    rec->StartCoroutine(CountFrames(frames));
    engine.RunFrames(3);
    EXPECT_EQ(frames, 3);
    parent->SetActive(false);
    parent->SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(frames, 3) << "deactivation stopped the routine for good";
    EXPECT_EQ(engine.routines().RunningCount(), 0u);

    // Disabling the component alone does not stop its routines.
    RoutineHandle h = rec->StartCoroutine(CountFrames(frames));
    rec->SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_EQ(frames, 5);
    rec->StopCoroutine(h);
    engine.RunFrames(2);
    EXPECT_EQ(frames, 5);
    parent->SetActive(false);
    EXPECT_FALSE(rec->StartCoroutine(CountFrames(frames))) << "cannot start while inactive";
}

Routine GameAndRealWaits(bool& gameDone, bool& realDone, Component& owner) {
    // Started as a routine of its own instead of awaited, so both waits run side by side. The
    // lambda takes the flag as a parameter because a coroutine keeps its parameters, while
    // captures would be gone with the temporary lambda.
    owner.StartCoroutine([](bool& done) -> Routine {
        co_await WaitForSecondsRealtime(0.5);
        done = true;
    }(realDone));
    co_await WaitForSeconds(0.5);
    gameDone = true;
}

TEST_F(EngineTest, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsGoOn) {
    auto* rec = Make("a")->AddComponent<Recorder>(journal, "a");
    bool gameDone = false, realDone = false;
    engine.time().SetTimeScale(0.0f);
    rec->StartCoroutine(GameAndRealWaits(gameDone, realDone, *rec));
    // 120 frames of 1/60 s are 2 s of real time, well past the 0.5 s wait, yet 0 s of game time.
    engine.RunFrames(120);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(gameDone);
    EXPECT_FLOAT_EQ(engine.time().time(), 0.0f);
    engine.time().SetTimeScale(1.0f);
    engine.RunFrames(29);
    EXPECT_FALSE(gameDone) << "0.5 s of game time is 30 frames of 1/60 s";
    engine.RunFrames(1);
    EXPECT_TRUE(gameDone);
}

TEST_F(EngineTest, DelayedCallOfZeroRunsOnALaterFrameNeverInsideTheCaller) {
    auto* rec = Make("a")->AddComponent<Recorder>(journal, "a");
    int calls = 0;
    engine.RunFrame(0.016);
    rec->Invoke("ResumeSong", 0.0f, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(rec->IsInvoking("ResumeSong"));
    engine.RunFrame(0.016);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(rec->IsInvoking("ResumeSong"));

    rec->Invoke("Later", 1.0f, [&] { ++calls; });
    rec->CancelInvoke("Later");
    engine.RunFrames(120);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, ClosuresFromAnotherThreadRunOnTheMainThreadAtTheNextFrame) {
    std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int ran = 0;
    std::thread worker([&] {
        engine.dispatcher().Enqueue([&] {
            ranOn = std::this_thread::get_id();
            ++ran;
        });
    });
    // After the join the closure is surely queued, so a count of 0 shows that Enqueue does not run
    // it on the worker. The closure refers to locals of this test, which is why it has to run
    // before the test ends.
    worker.join();
    EXPECT_EQ(ran, 0);
    engine.RunFrame(0.016);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranOn, mainThread);
}

class Manager : public Component {
  public:
    // Shared by all managers in the program, so OnDestroy has to give it up or it would point at a
    // destroyed component in the next test.
    static inline Manager* Instance = nullptr;
    void Awake() override { ClaimSingleInstance(Instance, this); }
    void OnDestroy() override { ReleaseSingleInstance(Instance, this); }
};

TEST_F(EngineTest, SecondManagerInstanceDestroysItsOwnObject) {
    GameObject* first = Make("first");
    auto* m1 = first->AddComponent<Manager>();
    GameObject* second = Make("second");
    second->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance, m1);
    engine.RunFrame(0.016);
    EXPECT_EQ(engine.scene().Find("second"), nullptr);
    EXPECT_EQ(engine.scene().Find("first"), first);
    // The second manager's OnDestroy must not clear an Instance that belongs to the first.
    EXPECT_EQ(Manager::Instance, m1);
    engine.scene().DestroyImmediate(first);
    EXPECT_EQ(Manager::Instance, nullptr);
}

// Removes itself in its first Update; the rest of the step still runs on live memory.
class SelfRemover : public Recorder {
  public:
    using Recorder::Recorder;
    void Update() override {
        Recorder::Update();
        gameObject().RemoveComponent(this);
        // Reads the journal and label of the component just removed, so RemoveComponent may not
        // free it before this Update returns.
        Note("still here");
    }
};

TEST_F(EngineTest, ARemovedComponentTakesItsLastStepsAndIsFoundNoMore) {
    GameObject* object = Make("object");
    auto* gone = object->AddComponent<Recorder>(journal, "gone");
    auto* stays = object->AddComponent<Recorder>(journal, "stays");
    int frames = 0;
    gone->StartCoroutine(CountFrames(frames));
    engine.RunFrame(0.016);
    journal.clear();
    object->RemoveComponent(gone);
    // Both last steps run inside RemoveComponent and not at the end of the frame. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(journal, (std::vector<std::string>{"gone:OnDisable", "gone:OnDestroy"}));
    EXPECT_EQ(object->GetComponent<Recorder>(), stays);
    EXPECT_EQ(engine.scene().FindObjectsOfType<Recorder>(), std::vector<Recorder*>{stays});
    journal.clear();
    const int framesBefore = frames;
    engine.RunFrame(0.016);
    EXPECT_EQ(frames, framesBefore) << "its routines stopped";
    EXPECT_EQ(journal,
              (std::vector<std::string>{"stays:FixedUpdate", "stays:Update", "stays:LateUpdate"}));

    object->AddComponent<SelfRemover>(journal, "self");
    journal.clear();
    engine.RunFrame(0.016);
    engine.RunFrame(0.016);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "self:Update"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "self:still here"), 1);
    EXPECT_EQ(object->components().size(), 1u);
}

// What a Meddler does to its object; earlier and later refer to the order in which the components
// were added.
enum class Meddle { RemoveEarlier, RemoveLater, AddOne, RemoveItself };

// Once armed, changes its own object's components from inside its next enable or disable
// step.
class Meddler : public Recorder {
  public:
    Meddler(std::vector<std::string>& journal, std::string label)
        : Recorder(journal, std::move(label)), _journal(&journal) {}
    void Arm(bool onEnable, Meddle meddle, Component* earlier, Component* later) {
        _armed = true;
        _onEnable = onEnable;
        _meddle = meddle;
        _earlier = earlier;
        _later = later;
    }
    void OnEnable() override {
        Recorder::OnEnable();
        Act(true);
    }
    void OnDisable() override {
        Recorder::OnDisable();
        Act(false);
    }

  private:
    void Act(bool enabling) {
        if (!_armed || enabling != _onEnable) {
            return;
        }
        // Disarmed before acting: a component that removes itself in OnEnable gets OnDisable
        // during the removal, which leads straight back into Act.
        _armed = false;
        switch (_meddle) {
            case Meddle::RemoveEarlier:
                gameObject().RemoveComponent(_earlier);
                break;
            case Meddle::RemoveLater:
                gameObject().RemoveComponent(_later);
                break;
            case Meddle::AddOne:
                gameObject().AddComponent<Recorder>(*_journal, "added");
                break;
            case Meddle::RemoveItself:
                gameObject().RemoveComponent(this);
                break;
        }
    }
    std::vector<std::string>* _journal;
    bool _armed = false;
    bool _onEnable = false;
    Meddle _meddle = Meddle::AddOne;
    Component* _earlier = nullptr;
    Component* _later = nullptr;
};

const char* NameOf(Meddle meddle) {
    switch (meddle) {
        case Meddle::RemoveEarlier:
            return "removes an earlier one";
        case Meddle::RemoveLater:
            return "removes a later one";
        case Meddle::AddOne:
            return "adds one";
        case Meddle::RemoveItself:
            return "removes itself";
    }
    return "";
}

// "label enables/disables" for each label, in the given order.
std::string StepCounts(const std::vector<std::string>& journal,
                       const std::vector<std::string>& labels) {
    std::string counts;
    for (const std::string& label : labels) {
        const auto enables = std::count(journal.begin(), journal.end(), label + ":OnEnable");
        const auto disables = std::count(journal.begin(), journal.end(), label + ":OnDisable");
        counts.append(counts.empty() ? "" : " ").append(label).append(" ");
        counts.append(std::to_string(enables)).append("/").append(std::to_string(disables));
    }
    return counts;
}

TEST_F(EngineTest, ComponentsChangedFromAnEnableOrDisableStepMissNoStepAndGetNoneTwice) {
    // The middle one of three meddles from inside its step. Expected: each component's
    // enable/disable counts in the activation change, then who gets the next Update.
    struct Case {
        bool enabling;
        Meddle meddle;
        std::string steps;
        std::string updated;
    };
    // Components are stepped in the order they were added. When enabling, "first" is already
    // enabled as the meddler acts, so removing it adds an OnDisable: 1/1. "last" has not had its
    // turn, so removing it gives 0/0. When disabling, each of the three gets exactly one
    // OnDisable, whether from the removal or the activation change; an added one stays at 0/0
    // because the object is already inactive.
    const std::vector<Case> cases = {
        {false, Meddle::RemoveEarlier, "first 0/1 meddler 0/1 last 0/1 added 0/0", ""},
        {false, Meddle::RemoveLater, "first 0/1 meddler 0/1 last 0/1 added 0/0", ""},
        {false, Meddle::AddOne, "first 0/1 meddler 0/1 last 0/1 added 0/0", ""},
        {false, Meddle::RemoveItself, "first 0/1 meddler 0/1 last 0/1 added 0/0", ""},
        {true, Meddle::RemoveEarlier, "first 1/1 meddler 1/0 last 1/0 added 0/0", "meddler last"},
        {true, Meddle::RemoveLater, "first 1/0 meddler 1/0 last 0/0 added 0/0", "first meddler"},
        {true, Meddle::AddOne, "first 1/0 meddler 1/0 last 1/0 added 1/0",
         "first meddler last added"},
        {true, Meddle::RemoveItself, "first 1/0 meddler 1/1 last 1/0 added 0/0", "first last"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.enabling ? "enabling, " : "disabling, ") +
                     NameOf(test.meddle));
        journal.clear();
        GameObject* object = Make("object");
        auto* first = object->AddComponent<Recorder>(journal, "first");
        auto* meddler = object->AddComponent<Meddler>(journal, "meddler");
        auto* last = object->AddComponent<Recorder>(journal, "last");
        engine.RunFrame(0.016);
        // The object was made active, so the enabling cases need it switched off first. This comes
        // before Arm, so that this OnDisable does not set the meddler off.
        if (test.enabling) {
            object->SetActive(false);
        }
        meddler->Arm(test.enabling, test.meddle, first, last);
        journal.clear();
        object->SetActive(test.enabling);
        EXPECT_EQ(StepCounts(journal, {"first", "meddler", "last", "added"}), test.steps);

        journal.clear();
        engine.RunFrame(0.016);
        std::string updated;
        for (const std::string& entry : journal) {
            // The colon matters: "first:FixedUpdate" and "first:LateUpdate" also end in "Update".
            // The label is then copied up to the colon.
            if (entry.ends_with(":Update")) {
                updated.append(updated.empty() ? "" : " ").append(entry, 0, entry.find(':'));
            }
        }
        EXPECT_EQ(updated, test.updated);
        engine.scene().DestroyImmediate(object);
    }
}

TEST_F(EngineTest, NestedRoutinesAsyncOpsAndErrors) {
    auto* rec = Make("a")->AddComponent<Recorder>(journal, "a");
    AsyncOp<int> op;
    int got = 0;
    rec->StartCoroutine([](AsyncOp<int> op, int& got) -> Routine {
        // The outer routine goes on to op only after this inner one has finished, so got is -1
        // first and takes the result of op later.
        co_await [](int& got) -> Routine {
            co_await NextFrame();
            got = -1;
        }(got);
        got = co_await op;
    }(op, got));
    engine.RunFrame(0.016);
    EXPECT_EQ(got, -1);
    // Completing on a worker only queues the result: got stays at -1 until the next frame runs
    // what the dispatcher holds. The routine has its own copy of op, so copies must share one
    // state.
    std::thread([&] { op.CompleteOnMainThread(engine.dispatcher(), 42); }).join();
    EXPECT_EQ(got, -1);
    engine.RunFrame(0.016);
    EXPECT_EQ(got, 42);

    LogCapture log;
    // Throws only after the wait, so the error comes up inside RunFrame. It must end this routine
    // and be logged, without leaving RunFrame.
    rec->StartCoroutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }());
    engine.RunFrame(0.016);
    EXPECT_TRUE(log.Contains("Routine stopped by an error: boom"));
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

class Follower : public Component {
  public:
    ORBITUNE_CLONABLE(Follower)
    GameObject* target = nullptr;
    // Makes the copy's target point at the copied object; without it the copy would go on
    // following the template's child.
    void RemapReferences(const CloneMap& map) override { target = map.Remap(target); }
};

TEST_F(EngineTest, TransformsAndTemplateCopies) {
    GameObject* root = Make("root");
    root->transform().SetLocalPosition({10, 0, 0});
    root->transform().SetLocalEulerAngles({0, 0, 90});
    GameObject* child = Make("child", &root->transform());
    child->transform().SetLocalPosition({1, 0, 0});
    // The parent turns the child's (1, 0, 0) by 90 degrees about z into (0, 1, 0), then adds (10,
    // 0, 0), giving (10, 1, 0).
    glm::vec3 world = child->transform().position();
    EXPECT_NEAR(world.x, 10.0f, 1e-5);
    EXPECT_NEAR(world.y, 1.0f, 1e-5);
    EXPECT_EQ(root->transform().localEulerAngles(), glm::vec3(0, 0, 90));
    EXPECT_EQ(root->transform().Find("child"), &child->transform());
    EXPECT_EQ(root->transform().GetChild(0), &child->transform());

    glm::vec3 angles = Transform::EulerFromQuaternion(Transform::QuaternionFromEuler({20, 30, 40}));
    EXPECT_NEAR(angles.x, 20, 1e-3);
    EXPECT_NEAR(angles.y, 30, 1e-3);
    EXPECT_NEAR(angles.z, 40, 1e-3);

    // Reparenting keeps the world position.
    child->transform().SetParent(nullptr);
    // The local position was (1, 0, 0), so had that been kept instead, y would read 0.
    EXPECT_NEAR(child->transform().position().y, 1.0f, 1e-5);

    GameObject* tmpl = Make("disk");
    tmpl->tag = "Note";
    GameObject* inner = Make("inner", &tmpl->transform());
    inner->SetActive(false);
    auto* f = tmpl->AddComponent<Follower>();
    f->target = inner;
    GameObject* copy = engine.scene().Instantiate(*tmpl, &root->transform());
    auto* cf = copy->GetComponent<Follower>();
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(copy->tag, "Note");
    EXPECT_EQ(cf->target, &copy->transform().Find("inner")->gameObject());
    EXPECT_FALSE(cf->target->activeSelf());
    EXPECT_EQ(&copy->transform().parent()->gameObject(), root);
    EXPECT_EQ(engine.scene().FindObjectsOfType<Follower>().size(), 2u);
}

}  // namespace
