// The object pool: loading pace, reuse order, growth, child trimming, parking and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "services/object_pooler.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Counts how often its object is switched on, the way bullets start their timers.
struct EnableCounter : Behaviour {
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// Registers a template that the tests can recognise: it stands at x = 5, so a copy nobody placed
// shows that pose, and it has exactly one child, Trail, the count that trimming and reuse are
// measured against.
const Prefab* RegisterShot(const std::string& name) {
    Prefab p;
    p.name = name;
    p.position = Vector3(5.f, 0.f, 0.f);
    p.build = [](GameObject& root) {
        root.AddComponent<EnableCounter>();
        GameObject::Create("Trail", &root.transform());
    };
    return Prefabs::Register(std::move(p));
}

// A world with one pooler in it. The members are made in order, so the world exists before the
// template is registered, and the constructor body then builds the scene. No frame is stepped, so
// a test may still change the pool list before loading starts.
struct PoolFixture {
    HeadlessWorld hw;
    ObjectPooler* pooler = nullptr;
    const Prefab* shot = RegisterShot("Shot");

    explicit PoolFixture(std::vector<ObjectPooler::PoolTemplate> pools = {}) {
        hw.BuildScene([&](World& w) {
            pooler = &w.CreateGameObject("Pools").AddComponent<ObjectPooler>();
            pooler->PooledObjects = std::move(pools);
        });
    }
    // The pool's copies in list order, as plain pointers. An entry whose object was destroyed
    // comes out as null, and a key without a pool makes at() throw.
    std::vector<GameObject*> Objects(const std::string& key) {
        std::vector<GameObject*> out;
        for (auto& r : pooler->dictionaryPool.at(key).listGameObjects) out.push_back(r.get());
        return out;
    }
};

TEST(ObjectPooler, LoadsOnePoolPerStepAndThenCallsBack) {
    PoolFixture f;
    EXPECT_EQ(World::Current()->GetService<ObjectPooler>(), f.pooler);
    const Prefab* a = RegisterShot("A");
    const Prefab* b = RegisterShot("B");
    // The entry without a prefab makes no pool but still uses up its step of 0.05 s. A therefore
    // appears at about 0.05 s and B, the third entry, at about 0.15 s.
    f.pooler->PooledObjects = {{"A", 3, a}, {"Missing", 2, nullptr}, {"B", 0, b}};
    bool calledBack = false;
    double calledAt = -1;
    ObjectPooler::PoolsLoadedCallback = [&] {
        calledBack = true;
        calledAt = Time::time;
    };

    Debug::Capture log;
    std::vector<double> appeared(2, -1);
    // The condition also serves as a probe: it notes the time at which each pool is first seen,
    // with -1 standing for not yet.
    f.hw.StepUntil([&] {
        if (appeared[0] < 0 && f.pooler->dictionaryPool.count("A")) appeared[0] = Time::time;
        if (appeared[1] < 0 && f.pooler->dictionaryPool.count("B")) appeared[1] = Time::time;
        return calledBack;
    }, 60);
    ASSERT_TRUE(calledBack);
    // The k-th pool comes about k × 0.05 s after the first frame, within a frame.
    EXPECT_NEAR(appeared[0], 0.05, HeadlessWorld::kFrame + 1e-6);
    EXPECT_NEAR(appeared[1], 0.15, HeadlessWorld::kFrame + 1e-6);
    // The callback comes in the same step as the last pool, not one wait later.
    EXPECT_NEAR(calledAt, appeared[1], 1e-9);
    EXPECT_TRUE(log.Contains("Cannot create pool Missing with a null prefab", LogLevel::Error));
    EXPECT_EQ(f.pooler->dictionaryPool.count("Missing"), 0u);

    auto made = f.Objects("A");
    ASSERT_EQ(made.size(), 3u);
    for (GameObject* go : made) {
        EXPECT_FALSE(go->activeSelf());
        EXPECT_EQ(go->transform().parent(), &f.pooler->transform());
    }
    EXPECT_TRUE(f.Objects("B").empty());
}

TEST(ObjectPooler, EmptyListCallsBackOnTheFirstFrame) {
    PoolFixture f;
    bool calledBack = false;
    ObjectPooler::PoolsLoadedCallback = [&] { calledBack = true; };
    f.hw.StepFrame();
    EXPECT_TRUE(calledBack);
}

TEST(ObjectPooler, RequestBeforeThePoolIsLoadedLogsAndYieldsNothing) {
    PoolFixture f({{"Shot", 2, nullptr}});
    // The template is registered by the fixture itself, so its pointer is not there yet when the
    // list is passed in. It is filled in before the first frame, when loading begins.
    f.pooler->PooledObjects[0].Prefab = f.shot;
    f.hw.StepFrame();
    Debug::Capture log;
    EXPECT_EQ(f.pooler->GetPooledGameObject("Shot"), nullptr);
    f.pooler->DestroyGameObjectByPoolName("Shot");
    // One message comes from the take and one from switching off the pool by name: both look the
    // key up and report a missing pool with the same text.
    EXPECT_EQ(log.Count("Trying to get pooled object Shot, but the pool has not been created"), 2u);
    // 0.1 s is enough to pass the one 0.05 s step this list needs.
    f.hw.StepSeconds(0.1);
    EXPECT_NE(f.pooler->GetPooledGameObject("Shot"), nullptr);
}

TEST(ObjectPooler, GrowsWhenAllAreOutAndReusesTheOldestFreeFirst) {
    PoolFixture f;
    f.hw.StepFrame();
    f.pooler->InitPoolTemplate("Shot", f.shot, 2);
    GameObject* first = f.pooler->GetPooledGameObject("Shot");
    GameObject* second = f.pooler->GetPooledGameObject("Shot");
    auto made = f.Objects("Shot");
    EXPECT_EQ(first, made[0]);
    EXPECT_EQ(second, made[1]);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform().parent(), nullptr);

    // All out: a new copy, returned as made (no parent, the template's own pose).
    GameObject* third = f.pooler->GetPooledGameObject("Shot");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(f.Objects("Shot").size(), 3u);
    EXPECT_EQ(third->transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(third->transform().position().x, 5.f);

    // They go back in the reverse order on purpose. The first copy is still handed out first, so
    // the order follows the place in the list and not the time of return.
    f.pooler->DestroyGameObject(second);
    f.pooler->DestroyGameObject(first);
    EXPECT_EQ(f.pooler->GetPooledGameObject("Shot"), first);
    EXPECT_EQ(f.pooler->GetPooledGameObject("Shot"), second);
    EXPECT_EQ(f.Objects("Shot").size(), 3u);
}

TEST(ObjectPooler, EmptyPoolMakesItsFirstObjectOnRequest) {
    PoolFixture f;
    // No copy is made in advance, so the take below has to grow the pool from nothing and still
    // apply the pose it was given.
    f.pooler->InitPoolTemplate("Shot", f.shot, 0);
    EXPECT_TRUE(f.Objects("Shot").empty());
    Vector3 at(1.f, 2.f, 3.f);
    Quaternion turn = Quat::Euler(Vector3(0.f, 90.f, 0.f));
    GameObject* go = f.pooler->GetPooledGameObject("Shot", at, turn);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(f.Objects("Shot").size(), 1u);
    EXPECT_FLOAT_EQ(go->transform().position().z, 3.f);
}

TEST(ObjectPooler, ReturnedTwiceStaysFreeAndParkedAtTheOrigin) {
    PoolFixture f;
    f.pooler->InitPoolTemplate("Shot", f.shot, 1);
    GameObject* go = f.pooler->GetPooledGameObject("Shot", Vector3(4.f, 0.f, 9.f), Quat::Euler(Vector3(0, 45, 0)));
    f.pooler->DestroyGameObject(go);
    f.pooler->DestroyGameObject(go);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform().parent(), &f.pooler->transform());
    EXPECT_FLOAT_EQ(glm::length(go->transform().position()), 0.f);
    // A quaternion w of 1 means no rotation, so the 45 degree turn is gone as well as the
    // position.
    EXPECT_NEAR(go->transform().rotation().w, 1.f, 1e-6);
    EXPECT_EQ(f.pooler->GetPooledGameObject("Shot"), go);
    // The pool has one copy, and it is out again. Had the second return listed it twice, this take
    // would yield the same object instead of a new one.
    EXPECT_EQ(f.pooler->GetPooledGameObject("Shot") == go, false);
}

TEST(ObjectPooler, ReusedObjectIsPlacedBeforeItIsSwitchedOn) {
    PoolFixture f;
    f.pooler->InitPoolTemplate("Shot", f.shot, 1);
    GameObject* go = f.pooler->GetPooledGameObject("Shot");
    f.pooler->DestroyGameObject(go);
    // Notes where the object stands at the moment it is switched on. It is added while the copy is
    // parked and inactive, so its first OnEnable comes with the next take. Placing the object
    // after switching it on would show the parked x = 0 here instead of 7.
    struct Watch : Behaviour {
        Vector3 seenAt{-1.f};
        void OnEnable() override { seenAt = transform().position(); }
    };
    Watch& watch = go->AddComponent<Watch>();
    f.pooler->GetPooledGameObject("Shot", Vector3(7.f, 0.f, 0.f), Quaternion(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(watch.seenAt.x, 7.f);
    // Made (on, then off when parked), handed out, handed out again.
    EXPECT_EQ(go->GetComponent<EnableCounter>()->enables, 3);
}

TEST(ObjectPooler, ExtraChildrenAreDetachedLastFirstAndSwitchedOff) {
    PoolFixture f;
    f.pooler->InitPoolTemplate("Shot", f.shot, 1);
    GameObject* go = f.pooler->GetPooledGameObject("Shot");
    GameObject& stuckA = GameObject::Create("StuckA", &go->transform());
    GameObject& stuckB = GameObject::Create("StuckB", &go->transform());
    f.pooler->DestroyGameObject(go);

    // The template has one child and this copy came back with three. StuckB, the last, is detached
    // first, then StuckA, and trimming stops at Trail. The detached objects are not destroyed.
    EXPECT_EQ(f.pooler->GetPooledGameObject("Shot"), go);
    EXPECT_EQ(go->transform().childCount(), 1);
    EXPECT_EQ(go->transform().GetChild(0)->gameObject().name(), "Trail");
    for (GameObject* extra : {&stuckA, &stuckB}) {
        EXPECT_EQ(extra->transform().parent(), nullptr);
        EXPECT_FALSE(extra->activeSelf());
    }
    // Last first: B left before A, so B sits before A among the roots.
    const auto& roots = f.hw.world().roots();
    EXPECT_LT(std::find(roots.begin(), roots.end(), &stuckB), std::find(roots.begin(), roots.end(), &stuckA));
}

TEST(ObjectPooler, ObjectMissingAChildIsNotHandedOutAgain) {
    PoolFixture f;
    f.pooler->InitPoolTemplate("Shot", f.shot, 1);
    GameObject* go = f.pooler->GetPooledGameObject("Shot");
    // The child has to be gone at once, so that the copy already counts 0 children against the
    // template's 1 when it is returned.
    DestroyImmediate(&go->transform().GetChild(0)->gameObject());
    f.pooler->DestroyGameObject(go);
    GameObject* next = f.pooler->GetPooledGameObject("Shot");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, go);
    EXPECT_EQ(next->transform().childCount(), 1);
}

// Whatever happens to the copies between takes (given back, switched off or on by someone else,
// destroyed, a child lost or found again, the whole pool switched off), a take hands out the
// copy a walk down the list from the oldest would find, or makes a new one when that walk
// finds none.
TEST(ObjectPooler, TakeHandsOutTheOldestUsableFreeCopy) {
    PoolFixture f;
    f.pooler->InitPoolTemplate("Shot", f.shot, 6);
    const int templateChildren = f.shot->childCount;
    // The plain model the pool is held to: the first living, inactive copy in list order with at
    // least as many children as the template. Extra children do not rule a copy out, as they can
    // be trimmed.
    auto walk = [&]() -> GameObject* {
        for (GameObject* go : f.Objects("Shot"))
            if (go && !go->activeSelf() && go->transform().childCount() >= templateChildren) return go;
        return nullptr;
    };
    // The fixed seed gives the same sequence of numbers on each run, so a failing step can be
    // reached again.
    std::mt19937 random(7);
    // Picks any entry of the list, in use or not. It may be null for a destroyed copy, hence the
    // checks before its use below.
    auto any = [&]() -> GameObject* {
        auto all = f.Objects("Shot");
        return all[random() % all.size()];
    };
    // Copies that lost their child, and copies that were given one back since. Refs are used
    // because a copy may be destroyed while it is noted here; the line at the end of each step
    // drops those from the first list.
    std::vector<Ref<GameObject>> lostChildren, regained;
    int takes = 0, made = 0, regainedTaken = 0;
    for (int step = 0; step < 3000; ++step) {
        GameObject* go = any();
        // Three of the nine outcomes are takes, so about 1000 of the 3000 steps test the pool and
        // the others disturb it.
        switch (random() % 9) {
            case 0:
            case 1:
            case 2: {
                // The model must be asked before the take, which switches the copy on and would
                // change the answer.
                GameObject* expected = walk();
                const size_t before = f.Objects("Shot").size();
                // Tells whether the expected copy was short of a child earlier and got it back.
                // Its note is removed as well, so one recovery is counted once.
                const bool wasShort = expected && std::erase_if(regained, [&](const Ref<GameObject>& r) { return r.get() == expected; }) > 0;
                GameObject* got = f.pooler->GetPooledGameObject("Shot");
                ++takes;
                if (expected) {
                    ASSERT_EQ(got, expected) << "step " << step;
                    regainedTaken += wasShort;
                } else {
                    // With no usable copy the list must grow by exactly one, and the new copy must
                    // be its last entry.
                    ASSERT_EQ(f.Objects("Shot").size(), before + 1) << "step " << step;
                    ASSERT_EQ(got, f.Objects("Shot").back());
                    ++made;
                }
                break;
            }
            case 3:
                if (go) f.pooler->DestroyGameObject(go);
                break;
            case 4:
                // This goes past the pooler: a copy switched off here is free without having been
                // parked, and one switched on counts as taken although nobody asked for it.
                if (go) go->SetActive(random() % 2 == 0);
                break;
            case 5:
                // Only one in eight of these steps destroys, which keeps enough living copies for
                // reuse to be tested.
                if (go && random() % 8 == 0) DestroyImmediate(go);
                break;
            case 6:
                // A child leaves for a while (parked at the root) and may come back.
                if (go && go->transform().childCount() > 0) {
                    Transform* child = go->transform().GetChild(0);
                    child->SetParent(nullptr);
                    lostChildren.emplace_back(go);
                }
                break;
            case 7:
                for (size_t i = 0; i < lostChildren.size(); ++i)
                    if (GameObject* back = lostChildren[i].get(); back && back->transform().childCount() == 0 && random() % 2 == 0) {
                        // Only a copy with no children gets a new one, which brings it back to the
                        // template's count and makes it usable again.
                        GameObject::Create("Trail", &back->transform());
                        regained.emplace_back(back);
                        lostChildren.erase(lostChildren.begin() + long(i));
                        // The erase has shifted the list under the loop, so it ends here, after at
                        // most one recovery per step.
                        break;
                    }
                break;
            case 8:
                // This frees the whole pool in one go, so it is kept rare, or the pool would
                // seldom have to grow.
                if (random() % 20 == 0) f.pooler->DestroyGameObjectByPoolName("Shot");
                break;
        }
        std::erase_if(lostChildren, [](const Ref<GameObject>& g) { return !g; });
    }
    // These bounds guard the test itself: they fail if the random steps stopped reaching takes,
    // growth or recovered copies.
    EXPECT_GT(takes, 500);
    EXPECT_GT(made, 5);
    EXPECT_GT(regainedTaken, 0) << "some copy was handed out again once its child came back";
}

TEST(ObjectPooler, SwitchingOffAPoolKeepsParents) {
    PoolFixture f;
    f.pooler->InitPoolTemplate("Shot", f.shot, 2);
    GameObject& holder = f.hw.Create("Holder");
    GameObject* go = f.pooler->GetPooledGameObject("Shot", Vector3(3.f), Quaternion(1, 0, 0, 0));
    go->transform().SetParent(&holder.transform());
    f.pooler->DestroyGameObjectByPoolName("Shot");
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform().parent(), &holder.transform());
    // The position is reset even though the copy stays under its holder. Only the return of a
    // single object moves it back under the pooler.
    EXPECT_FLOAT_EQ(glm::length(go->transform().position()), 0.f);
}

TEST(ObjectPooler, SecondTemplateWithTheSameKeyReplacesThePool) {
    PoolFixture f;
    f.pooler->InitPoolTemplate("Shot", f.shot, 2);
    auto old = f.Objects("Shot");
    f.pooler->InitPoolTemplate("Shot", f.shot, 1);
    auto now = f.Objects("Shot");
    ASSERT_EQ(now.size(), 1u);
    // The replaced pool's copies are still alive under the pooler but belong to no list. The three
    // takes below use the one new copy and then grow twice, without touching the old ones.
    EXPECT_EQ(old[0]->transform().parent(), &f.pooler->transform());
    for (int i = 0; i < 3; ++i) {
        GameObject* go = f.pooler->GetPooledGameObject("Shot");
        EXPECT_NE(go, old[0]);
        EXPECT_NE(go, old[1]);
    }
}

TEST(ObjectPooler, PoolListFileNamesTemplatesAndCounts) {
    HeadlessWorld hw;
    RegisterShot("Bullet001");
    auto list = ObjectPooler::LoadPoolList(
        DataNode::Parse(R"({"pools":[{"name":"Bullet001","spawnNum":5},{"name":"Later"}]})", "pools.json"));
    ASSERT_EQ(list.size(), 2u);
    // A count given in the file is used as it is, while a missing spawnNum falls back to 2. A name
    // with no registered template is no error at this point and leaves a null Prefab, which the
    // pooler reports when it comes to load that pool.
    EXPECT_EQ(list[0].preloadCount, 5);
    EXPECT_NE(list[0].Prefab, nullptr);
    EXPECT_EQ(list[1].preloadCount, 2);
    EXPECT_EQ(list[1].Prefab, nullptr);

    struct Bad {
        const char* text;
        const char* message;
    };
    // A negative count, an empty name and a missing list each have to throw, with the file and the
    // path to the field in the text.
    for (const Bad& bad : {Bad{R"({"pools":[{"name":"A","spawnNum":-1}]})", "pools.json: pools[0].spawnNum: must not be negative"},
                           Bad{R"({"pools":[{"name":""}]})", "pools.json: pools[0].name: must name a template"},
                           Bad{R"({"pool":[]})", "pools.json: pools: missing"}}) {
        try {
            ObjectPooler::LoadPoolList(DataNode::Parse(bad.text, "pools.json"));
            ADD_FAILURE() << bad.text;
        } catch (const DataError& e) {
            EXPECT_STREQ(e.what(), bad.message);
        }
    }
    // The shipped list loads, and every pool names itself.
    for (const auto& t : ObjectPooler::LoadPoolList(DataFiles::Load("pools.json"))) EXPECT_FALSE(t.Name.empty());
}

}  // namespace
}  // namespace td
