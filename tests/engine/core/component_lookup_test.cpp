// Looking components up by class: their own class, any base class, an interface they also
// implement, and the same answers however often (and in whatever order) they are asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// These classes are empty so that a lookup can depend on nothing but the class relations:
// FrontWheel is a Wheel, a Wheel is a Part, and Horn shares only Behaviour with them.
struct Part : Behaviour {};
struct Wheel : Part {};
struct FrontWheel final : Wheel {};
struct Horn : Behaviour {};
struct Mount : Component {};  // not a behaviour
// Not a Component itself, so it can be found only through a class that also derives from one. The
// value of armour lets a test read through the pointer it gets back.
struct Shootable {
    virtual ~Shootable() = default;
    int armour = 3;
};
// The interface first, so the component part sits at an offset inside the object.
struct Crate : Shootable, Behaviour {};

// Which of the looked-up classes each made class answers to.
struct Lookups {
    // The order matters: Ask and the rows of the case table fill these by position, so a new field
    // has to go into all three at the same place.
    bool behaviour, part, wheel, frontWheel, horn, mount, shootable, crate;
};

// Asks in the order of the Lookups fields. On an object asked for the first time in a process
// these are first answers, and later objects with the same class may be served from remembered
// ones.
Lookups Ask(const GameObject& go) {
    return {go.GetComponent<Behaviour>() != nullptr, go.GetComponent<Part>() != nullptr,
            go.GetComponent<Wheel>() != nullptr,     go.GetComponent<FrontWheel>() != nullptr,
            go.GetComponent<Horn>() != nullptr,      go.GetComponent<Mount>() != nullptr,
            go.GetComponent<Shootable>() != nullptr, go.GetComponent<Crate>() != nullptr};
}

// Compares field by field instead of as a whole, so a failure names the looked-up class as well as
// the case.
void ExpectSame(const Lookups& got, const Lookups& want, const std::string& what) {
    EXPECT_EQ(got.behaviour, want.behaviour) << what << " as Behaviour";
    EXPECT_EQ(got.part, want.part) << what << " as Part";
    EXPECT_EQ(got.wheel, want.wheel) << what << " as Wheel";
    EXPECT_EQ(got.frontWheel, want.frontWheel) << what << " as FrontWheel";
    EXPECT_EQ(got.horn, want.horn) << what << " as Horn";
    EXPECT_EQ(got.mount, want.mount) << what << " as Mount";
    EXPECT_EQ(got.shootable, want.shootable) << what << " as Shootable";
    EXPECT_EQ(got.crate, want.crate) << what << " as Crate";
}

TEST(ComponentLookup, EachClassAnswersToItselfAndItsBasesOnly) {
    HeadlessWorld hw;
    struct Case {
        std::string name;
        // A plain function pointer is enough because the lambdas capture nothing. It lets each row
        // choose the component type at compile time.
        void (*add)(GameObject&);
        Lookups want;
    };
    // Read each row against Lookups: Wheel is true for behaviour, part and wheel, and false for
    // frontWheel because a lookup never matches a more derived class. Mount is not even a
    // Behaviour.
    const std::vector<Case> cases = {
        {"Part", [](GameObject& g) { g.AddComponent<Part>(); }, {true, true, false, false, false, false, false, false}},
        {"Wheel", [](GameObject& g) { g.AddComponent<Wheel>(); }, {true, true, true, false, false, false, false, false}},
        {"FrontWheel", [](GameObject& g) { g.AddComponent<FrontWheel>(); },
         {true, true, true, true, false, false, false, false}},
        {"Horn", [](GameObject& g) { g.AddComponent<Horn>(); }, {true, false, false, false, true, false, false, false}},
        {"Mount", [](GameObject& g) { g.AddComponent<Mount>(); }, {false, false, false, false, false, true, false, false}},
        {"Crate", [](GameObject& g) { g.AddComponent<Crate>(); }, {true, false, false, false, false, false, true, true}},
    };
    // Twice over, in both orders, so remembered answers are checked against first answers and a
    // class asked about one object first does not colour the answer for another.
    for (int round = 0; round < 2; ++round) {
        for (size_t k = 0; k < cases.size(); ++k) {
            // Round 1 runs the table backwards: with six cases, k = 0 picks Crate and k = 5 picks
            // Part.
            const Case& c = round == 0 ? cases[k] : cases[cases.size() - 1 - k];
            GameObject& go = hw.Create(c.name);
            c.add(go);
            ExpectSame(Ask(go), c.want, c.name + " (round " + std::to_string(round) + ")");
            // The transform every object has must be found by the same lookup as the added
            // components.
            EXPECT_EQ(go.GetComponent<Transform>(), &go.transform());
        }
    }
}

TEST(ComponentLookup, FoundPointersAreTheComponentsThemselves) {
    HeadlessWorld hw;
    GameObject& go = hw.Create("crate");
    Horn& horn = go.AddComponent<Horn>();
    Crate& crate = go.AddComponent<Crate>();
    FrontWheel& wheel = go.AddComponent<FrontWheel>();
    EXPECT_EQ(go.GetComponent<Crate>(), &crate);
    // Shootable and Behaviour are separate bases of Crate at different addresses, so the lookup
    // has to adjust the pointer for the class asked for. The cast gives the address it must arrive
    // at.
    EXPECT_EQ(go.GetComponent<Shootable>(), static_cast<Shootable*>(&crate));
    // Reading a member shows that the pointer leads to a real Shootable; an unadjusted one would
    // read other bytes of the object.
    EXPECT_EQ(go.GetComponent<Shootable>()->armour, 3);
    EXPECT_EQ(go.GetComponent<Wheel>(), &wheel);
    EXPECT_EQ(go.GetComponent<Behaviour>(), &horn) << "the first match in the order added";

    std::vector<Behaviour*> all;
    go.GetComponents<Behaviour>(all);
    // All three match through their base class, in the order they were added, which is not the
    // order of their class names or depth.
    EXPECT_EQ(all, (std::vector<Behaviour*>{&horn, &crate, &wheel}));

    // As starts from the base reference, so the answer must come from the object's real class:
    // itself for Crate, null for the unrelated Wheel.
    Component& asComponent = crate;
    EXPECT_EQ(asComponent.As<Crate>(), &crate);
    EXPECT_EQ(asComponent.As<Wheel>(), nullptr);
    EXPECT_NE(crate.typeId(), wheel.typeId());
}

// The chain is car, axle, hub, with a Wheel on the car, a FrontWheel on the hub and nothing on the
// axle. Asking for Part can therefore only succeed by matching a base class.
TEST(ComponentLookup, ParentAndChildWalksMatchBaseClasses) {
    HeadlessWorld hw;
    GameObject& car = hw.Create("car");
    Wheel& carPart = car.AddComponent<Wheel>();
    GameObject& axle = hw.Create("axle", &car.transform());
    GameObject& hub = hw.Create("hub", &axle.transform());
    FrontWheel& front = hub.AddComponent<FrontWheel>();

    EXPECT_EQ(hub.GetComponentInParent<Part>(), &front) << "its own object first";
    // The axle has no Part, so the walk goes on up to the car.
    EXPECT_EQ(axle.GetComponentInParent<Part>(), &carPart);
    EXPECT_EQ(axle.GetComponentInParent<Horn>(), nullptr);
    EXPECT_EQ(axle.GetComponentInChildren<Part>(), &front);
    EXPECT_EQ(car.GetComponentInChildren<FrontWheel>(), &front);
    // The starting object comes before its descendants.
    EXPECT_EQ(car.GetComponentsInChildren<Part>(), (std::vector<Part*>{&carPart, &front}));

    hub.SetActive(false);
    EXPECT_EQ(car.GetComponentInChildren<FrontWheel>(), nullptr) << "inactive objects are skipped";
    // Passing true includes inactive objects.
    EXPECT_EQ(car.GetComponentInChildren<FrontWheel>(true), &front);
}

struct Radar : WorldSystem {};
struct Sonar : WorldSystem {};

TEST(ComponentLookup, SystemLookupsFollowSystemsAddedAndRemoved) {
    HeadlessWorld hw;
    World& w = hw.world();
    // This first question matters: it makes the lookup give a negative answer that AddSystem must
    // later overrule.
    EXPECT_EQ(w.GetSystem<Radar>(), nullptr);  // remembered as absent ...
    auto radar = std::make_unique<Radar>();
    // Taken before the move, which leaves the unique_ptr empty.
    Radar* radarPtr = radar.get();
    w.AddSystem(std::move(radar));
    EXPECT_EQ(w.GetSystem<Radar>(), radarPtr);  // ... until a system is added
    EXPECT_EQ(w.GetSystem<Sonar>(), nullptr);
    // Any system would match the base class, so this asks only for the same answer twice and not
    // for a particular system.
    EXPECT_EQ(w.GetSystem<WorldSystem>(), w.GetSystem<WorldSystem>());
    // After this the pointer is not used again; the lookup must forget the remembered Radar too,
    // or it would hand out a removed system.
    w.RemoveSystem(radarPtr);
    EXPECT_EQ(w.GetSystem<Radar>(), nullptr);
}

}  // namespace
}  // namespace td
