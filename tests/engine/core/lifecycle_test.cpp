// The lifecycle the game relies on: wake order, first frame, switching off, destroying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Points at a vector owned by the running test, or is null when nobody is listening, in which case
// Note drops the event. A test that sets it must clear it before its vector goes away.
std::vector<std::string>* gEvents = nullptr;
void Note(std::string e) {
    if (gEvents) gEvents->push_back(std::move(e));
}

struct Sibling : Behaviour {};

// Counts each hook it receives and logs all but the two per-frame ones through Note as
// "name.Hook". What Awake can see is stored at that moment, because looking later would find the
// siblings in any case.
struct Recorder : Behaviour {
    bool sawSiblingInAwake = false;
    bool sawChildInAwake = false;
    int starts = 0, updates = 0, fixedUpdates = 0, enables = 0, disables = 0, destroys = 0;
    // Stays -1 until Start has run, so a 0 means that Start came before the first Update and not
    // that it never came.
    int updatesAtFirstStart = -1;
    void Awake() override {
        sawSiblingInAwake = GetComponent<Sibling>() != nullptr;
        // The count is checked first, so that GetChild is not asked for a child that isn't there.
        sawChildInAwake = transform().childCount() > 0 && transform().GetChild(0)->gameObject().GetComponent<Sibling>();
        Note(gameObject().name() + ".Awake");
    }
    void OnEnable() override {
        ++enables;
        Note(gameObject().name() + ".OnEnable");
    }
    void Start() override {
        // Only the first Start stores the update count; a second one would raise starts but leave
        // this value alone.
        if (starts++ == 0) updatesAtFirstStart = updates;
        Note(gameObject().name() + ".Start");
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override { ++updates; }
    void OnDisable() override {
        ++disables;
        Note(gameObject().name() + ".OnDisable");
    }
    void OnDestroy() override {
        ++destroys;
        Note(gameObject().name() + ".OnDestroy");
    }
};

TEST(Lifecycle, PrefabAwakeSeesSiblingsAndChildrenAddedAfterIt) {
    HeadlessWorld hw;
    Prefab car{"car", [](GameObject& root) {
                   root.AddComponent<Recorder>();  // added before its sibling on purpose
                   root.AddComponent<Sibling>();
                   GameObject& child = GameObject::Create("wheel", &root.transform());
                   child.AddComponent<Sibling>();
               }};
    // The whole build function has to finish before any Awake runs. If AddComponent woke the
    // Recorder at once, it would see neither the Sibling nor the wheel.
    GameObject* go = Instantiate(car);
    ASSERT_NE(go, nullptr);
    auto* r = go->GetComponent<Recorder>();
    EXPECT_TRUE(r->sawSiblingInAwake);
    EXPECT_TRUE(r->sawChildInAwake);
    EXPECT_EQ(car.childCount, 1);
    EXPECT_EQ(r->starts, 0) << "Start waits for the first frame";
}

TEST(Lifecycle, StartRunsOnceBeforeFirstUpdateOrFixedUpdate) {
    HeadlessWorld hw;
    auto& r = hw.Create("a").AddComponent<Recorder>();
    hw.StepFrames(5);
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.updatesAtFirstStart, 0);
    EXPECT_EQ(r.updates, 5);
    // Switching off and on again wakes OnEnable but never a second Start.
    r.gameObject().SetActive(false);
    // No frame lies between off and on, so the second OnEnable comes from SetActive directly: one
    // on creation and one here make the two expected below.
    r.gameObject().SetActive(true);
    hw.StepFrame();
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.enables, 2);
}

TEST(Lifecycle, SixtyFramesRunFiftyFixedSteps) {
    HeadlessWorld hw;
    auto& r = hw.Create("a").AddComponent<Recorder>();
    // Sixty frames of 1/60 s make one second, which holds 50 fixed steps of 0.02 s. Some frames
    // therefore run no fixed step, and rounding must not lose or add one.
    hw.StepFrames(60);
    EXPECT_EQ(r.fixedUpdates, 50);
    EXPECT_EQ(r.updates, 60);
}

TEST(Lifecycle, LongFrameRunsAtMostFiveFixedSteps) {
    HeadlessWorld hw;
    auto& r = hw.Create("a").AddComponent<Recorder>();
    // One second would be due 50 fixed steps. The cap keeps a long frame from causing even more
    // work in the frame after it.
    hw.StepFrame(1.0f);
    EXPECT_EQ(r.fixedUpdates, 5);
}

TEST(Lifecycle, InactiveObjectGetsNoCallsAndWakesWhenActivated) {
    HeadlessWorld hw;
    GameObject& parent = hw.Create("parent");
    // Switched off before the child exists, so the child's component is added under an inactive
    // parent and must not be enabled, although the child itself was never switched off.
    parent.SetActive(false);
    GameObject& child = hw.Create("child", &parent.transform());
    auto& r = child.AddComponent<Recorder>();
    hw.StepFrames(3);
    EXPECT_EQ(r.enables, 0);
    EXPECT_EQ(r.updates, 0);
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    // OnEnable arrives inside SetActive, before any frame; Start and Update wait for the next one.
    EXPECT_EQ(r.enables, 1);
    hw.StepFrame();
    EXPECT_EQ(r.starts, 1);
    EXPECT_EQ(r.updates, 1);
}

// A pooled object taken or parked by another behaviour's Update: the frame treats it as a walk
// over every behaviour in creation order would, whichever side of the switcher it sits on.
struct Switcher : Behaviour {
    std::vector<GameObject*> on, off;
    // The changes are made in the middle of the frame's walk over the behaviours, which is the
    // case the test is about.
    void Update() override {
        for (GameObject* g : on) g->SetActive(true);
        for (GameObject* g : off) g->SetActive(false);
    }
};

TEST(Lifecycle, ObjectsSwitchedMidFrameRunAsTheirCreationOrderSays) {
    HeadlessWorld hw;
    auto& earlyOn = hw.Create("earlyOn").AddComponent<Recorder>();
    auto& earlyOff = hw.Create("earlyOff").AddComponent<Recorder>();
    auto& sw = hw.Create("switcher").AddComponent<Switcher>();
    auto& lateOn = hw.Create("lateOn").AddComponent<Recorder>();
    auto& lateOff = hw.Create("lateOff").AddComponent<Recorder>();
    // After this frame everyone has one update. The three frames below bring the two still active
    // to 4, while the parked two stay at 1.
    hw.StepFrame();  // everyone starts
    earlyOn.gameObject().SetActive(false);
    lateOn.gameObject().SetActive(false);
    hw.StepFrames(3);
    EXPECT_EQ(earlyOn.updates, 1) << "parked objects are not run";

    sw.on = {&earlyOn.gameObject(), &lateOn.gameObject()};
    sw.off = {&earlyOff.gameObject(), &lateOff.gameObject()};
    // The creation order is earlyOn, earlyOff, switcher, lateOn, lateOff. earlyOff goes from 4 to
    // 5 before the switcher parks it, lateOn goes from 1 to 2 after being taken, and the other two
    // do not run.
    hw.StepFrame();
    EXPECT_EQ(earlyOn.updates, 1) << "its turn had passed when it was taken";
    EXPECT_EQ(lateOn.updates, 2) << "taken ahead of its turn: runs this frame";
    EXPECT_EQ(earlyOff.updates, 5) << "ran before it was parked";
    EXPECT_EQ(lateOff.updates, 4) << "parked before its turn";

    // With the lists empty the switcher changes nothing more, so the next frame shows the settled
    // state: both taken objects advance by one and both parked ones stand still.
    sw.on.clear();
    sw.off.clear();
    hw.StepFrame();
    EXPECT_EQ(earlyOn.updates, 2);
    EXPECT_EQ(lateOn.updates, 3);
    EXPECT_EQ(earlyOff.updates, 5);
    EXPECT_EQ(lateOff.updates, 4);
    // Being parked and taken again does not start an object a second time.
    EXPECT_EQ(earlyOn.starts, 1);
}

// The frame calls only the per-frame hooks a class overrides, its own or inherited; one it cannot
// see (a private override) is called all the same.
struct Quiet : Behaviour {};
struct Ticks : Behaviour {
    int fixed = 0, updates = 0, lates = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lates; }
};
struct LateOnly : Behaviour {
    int lates = 0;
    void LateUpdate() override { ++lates; }
};
// Adds nothing of its own, so its hooks can be found only by looking at what it inherits.
struct InheritsTicks : Ticks {};
// Code outside the class cannot name the private override, so the check for hooks has to count it
// as present. Treating it as absent would leave its Update uncalled.
class HiddenUpdate : public Behaviour {
public:
    int updates = 0;

private:
    void Update() override { ++updates; }
};

TEST(Lifecycle, EachFrameHookReachesTheClassesThatHaveIt) {
    // The answer depends only on the class, so no object is needed to ask.
    EXPECT_EQ(Behaviour::FrameHooksOf<Quiet>(), 0);
    EXPECT_EQ(Behaviour::FrameHooksOf<LateOnly>(), Behaviour::kLateUpdateHook);
    EXPECT_EQ(Behaviour::FrameHooksOf<InheritsTicks>(), Behaviour::kAllFrameHooks);
    // Tests the one bit only, so the other hooks may be reported or not for this class.
    EXPECT_TRUE(Behaviour::FrameHooksOf<HiddenUpdate>() & Behaviour::kUpdateHook);

    HeadlessWorld hw;
    // All four sit on one object, so the frame must choose hooks per component and not per object.
    GameObject& go = hw.Create("mixed");
    go.AddComponent<Quiet>();
    auto& late = go.AddComponent<LateOnly>();
    auto& hidden = go.AddComponent<HiddenUpdate>();
    auto& inherits = go.AddComponent<InheritsTicks>();
    hw.StepFrames(60);
    EXPECT_EQ(late.lates, 60);
    EXPECT_EQ(hidden.updates, 60);
    EXPECT_EQ(inherits.fixed, 50);
    EXPECT_EQ(inherits.updates, 60);
    EXPECT_EQ(inherits.lates, 60);
}

TEST(Lifecycle, DestroyWithDelayTakesEffectOnFirstFrameAtOrAfterIt) {
    HeadlessWorld hw;
    GameObject& go = hw.Create("bullet");
    auto& r = go.AddComponent<Recorder>();
    // The object is going to be destroyed, so it is watched through Refs; the plain references
    // must not be used after that.
    Ref<GameObject> ref(&go);
    Ref<Recorder> rref(&r);
    int destroyedOnFrame = -1;
    hw.StepFrame();  // frame 0 at t = 1/60
    double startedAt = Time::time;
    Destroy(&go, 0.08f);
    // Stops as soon as the Ref reads empty. The limit of 20 frames is well past the delay, and the
    // assertion below catches an object that never goes.
    for (int i = 0; i < 20 && ref; ++i) {
        hw.StepFrame();
        // The counter has already moved on when StepFrame returns, so one is taken off to get the
        // frame that just ran.
        if (!ref) destroyedOnFrame = int(Time::frameCount) - 1;
    }
    ASSERT_FALSE(ref) << "a Ref reads empty once its object is gone";
    EXPECT_FALSE(rref);
    // 0.08 s after 1/60 s is 0.0967 s: frame 5 (t = 6/60 = 0.1) is the first at or after it.
    EXPECT_EQ(destroyedOnFrame, 5);
    EXPECT_GE(Time::time, startedAt + 0.08);
    EXPECT_EQ(hw.world().Find("bullet"), nullptr);
}

TEST(Lifecycle, DestroyAtEndOfFrameAndImmediate) {
    HeadlessWorld hw;
    std::vector<std::string> events;
    gEvents = &events;
    GameObject& a = hw.Create("a");
    a.AddComponent<Recorder>();
    GameObject& b = hw.Create("b");
    b.AddComponent<Recorder>();
    Ref<GameObject> ra(&a), rb(&b);
    hw.StepFrame();
    Destroy(&a);
    // Still there because no frame has ended since the call. The StepFrame further down ends one,
    // and only then does the Ref empty.
    EXPECT_TRUE(ra) << "Destroy takes effect at the end of the frame";
    // Needs no frame: the Ref is empty and OnDestroy has been logged by the time the call returns.
    DestroyImmediate(&b);
    EXPECT_FALSE(rb);
    EXPECT_EQ(std::count(events.begin(), events.end(), "b.OnDestroy"), 1);
    hw.StepFrame();
    EXPECT_FALSE(ra);
    // Destroying an active object also disables it, and each of the two hooks must come exactly
    // once.
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.OnDisable"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.OnDestroy"), 1);
    EXPECT_EQ(hw.world().objectCount(), 0u);
    // The vector was declared after hw and so is destroyed before it. Left set, the pointer would
    // dangle for any hook that runs while the world shuts down, and for later tests.
    gEvents = nullptr;
}

TEST(Lifecycle, DestroyingParentDestroysChildrenAndTheirComponents) {
    HeadlessWorld hw;
    GameObject& parent = hw.Create("parent");
    GameObject& child = hw.Create("child", &parent.transform());
    // Only the parent is passed to Destroy, so an empty Ref here shows that the destruction
    // reached the child's component.
    Ref<Recorder> r(&child.AddComponent<Recorder>());
    hw.StepFrame();
    Destroy(&parent);
    hw.StepFrame();
    EXPECT_FALSE(r);
    EXPECT_EQ(hw.world().objectCount(), 0u);
}

TEST(Lifecycle, SetParentKeepsWorldPoseWhenAsked) {
    HeadlessWorld hw;
    GameObject& parent = hw.Create("parent");
    parent.transform().SetPositionAndRotation({10, 0, 0}, Quat::Euler(0, 90, 0));
    GameObject& child = hw.Create("child");
    child.transform().SetPosition({10, 0, 5});
    // The child is 5 units along world z from the parent. Turned by 90 degrees about y, the
    // parent's x axis points along -z, so keeping the world pose means a local x of -5.
    child.transform().SetParent(&parent.transform(), true);
    EXPECT_NEAR(child.transform().position().z, 5.f, 1e-4f);
    EXPECT_NEAR(child.transform().localPosition().x, -5.f, 1e-4f);
    // With false the local values are kept instead. The parent is the same as before, so the world
    // position must come out unchanged.
    child.transform().SetParent(&parent.transform(), false);
    EXPECT_NEAR(child.transform().position().z, 5.f, 1e-3f);  // local (-5,0,0) turned 90°
    // A cycle is refused.
    parent.transform().SetParent(&child.transform(), true);
    EXPECT_EQ(parent.transform().parent(), nullptr);
}

TEST(Lifecycle, DontDestroyOnLoadKeepsObjectAcrossSceneLoad) {
    HeadlessWorld hw;
    // These scenes have no prepare step, so the build function runs without prepared data and
    // leaves its second argument unused.
    SceneManager::Register("one", {nullptr, [](World& w, std::shared_ptr<void>) { w.CreateGameObject("scene-object"); }});
    SceneManager::Register("two", {nullptr, [](World& w, std::shared_ptr<void>) { w.CreateGameObject("second"); }});
    ASSERT_TRUE(SceneManager::LoadScene("one"));
    // Created while scene "one" is active, so without DontDestroyOnLoad it would be expected to go
    // with that scene.
    GameObject& keeper = hw.Create("keeper");
    DontDestroyOnLoad(&keeper);
    // A Ref and not a pointer, because the object should be gone after the next load and the test
    // asks exactly that.
    Ref<GameObject> scene(hw.world().Find("scene-object"));
    ASSERT_TRUE(scene);
    ASSERT_TRUE(SceneManager::LoadScene("two"));
    // Lets a frame end, so that objects of the old scene that were only marked for destruction are
    // really gone.
    hw.StepFrame();
    EXPECT_FALSE(scene);
    EXPECT_NE(hw.world().Find("keeper"), nullptr);
    EXPECT_NE(hw.world().Find("second"), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "two");
}

}  // namespace
}  // namespace td
