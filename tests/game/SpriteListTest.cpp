// Sprite lists: passes, removal of dead sprites, pairwise overlaps in order, and the swept collision
// with bounces, pass-through touches and a mover trapped for five sweeps.
#include "game/SpriteList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/CollisionMove.h"
#include "game/CompositeSprite.h"
#include "tests/game/SpriteTestSupport.h"

namespace {

using namespace spritetest;

// Appends a counted sprite to the list while it updates, once.
class CSpawningAI : public CSpriteAI {
public:
    // On its first update it appends a plain sprite with a counting AI to the list. It then drops
    // the list so it never spawns again.
    CSpawningAI(CSpriteList* list, Calls* child) : list(list), child(child) {}
    void Update(CSprite*, int) override {
        if (list != nullptr) {
            (void)list->Append(std::make_unique<CSprite>())->AddAI(std::make_unique<CCountingAI>(child));
            list = nullptr;
        }
    }
    CSpriteList* list;
    Calls* child;
};

class CDyingAI : public CSpriteAI {
public:
    // Marks its own sprite dead during the update. UpdateAll then removes the sprite.
    void Update(CSprite* sprite, int) override { sprite->flags |= CSprite::kDead; }
};

TEST(SpriteListTest, AppendRemoveAndCount) {
    CSpriteList list;
    auto* a = list.Append(std::make_unique<CSprite>());
    auto* b = list.Append(std::make_unique<CSprite>());
    auto* c = list.Append(std::make_unique<CSprite>());
    EXPECT_EQ(list.GetCount(), 3);
    // Remove hands back ownership of the sprite and links its neighbours a and c to each other.
    const std::unique_ptr<CSprite> removed = list.Remove(b);
    EXPECT_EQ(removed.get(), b);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(a->GetNext(), c);
    EXPECT_EQ(c->GetPrevious(), a);
    CSpriteList other;
    // Removing a sprite through a list it does not belong to, or removing it twice, returns null
    // and leaves the count unchanged.
    EXPECT_EQ(other.Remove(a), nullptr);  // not its sprite
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Remove(b), nullptr);  // no longer in it
    EXPECT_EQ(list.GetCount(), 2);
    // DeleteAll leaves both the head and the tail null.
    list.DeleteAll();
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
}

TEST(SpriteListTest, TheOnlySpriteDyingLeavesTheListEmpty) {
    CSpriteList list;
    CSprite* sprite = list.Append(std::make_unique<CSprite>());
    (void)sprite->AddAI(std::make_unique<CDyingAI>());
    // Removing the only sprite must leave both ends null, not just the count at zero.
    list.UpdateAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
}

TEST(SpriteListTest, SpritesAppendedDuringThePassAreReachedUnlessTheLastOneAppendedThem) {
    Calls early;
    CSpriteList first;
    (void)first.Append(std::make_unique<CSprite>())->AddAI(std::make_unique<CSpawningAI>(&first, &early));
    (void)first.Append(std::make_unique<CSprite>());
    // The spawner is at the head, so its child is appended after the second sprite and still
    // updated in the same pass.
    first.UpdateAll();
    EXPECT_EQ(first.GetCount(), 3);
    EXPECT_EQ(early.updates, 1);

    Calls late;
    CSpriteList second;
    (void)second.Append(std::make_unique<CSprite>());
    (void)second.Append(std::make_unique<CSprite>())->AddAI(std::make_unique<CSpawningAI>(&second, &late));
    // Here the spawner is the tail. Its child is not updated until the next pass, when the count
    // goes from 0 to 1.
    second.UpdateAll();
    EXPECT_EQ(second.GetCount(), 3);
    EXPECT_EQ(late.updates, 0);
    second.UpdateAll();
    EXPECT_EQ(late.updates, 1);
}

// Maps each sprite to its index so pairs can be recorded as text like "1:01", meaning the user
// value followed by both indices.
std::vector<CSprite*> g_order;
std::vector<std::string> g_pairs;

std::string IndexOf(CSprite* sprite) {
    for (size_t i = 0; i < g_order.size(); ++i) {
        if (g_order[i] == sprite) {
            return std::to_string(i);
        }
    }
    return "?";
}

void RecordPair(CSprite* a, CSprite* b, intptr_t user) {
    g_pairs.push_back(std::to_string(user) + ":" + IndexOf(a) + IndexOf(b));
}

// The four Solid(4, 4) sprites sit at x 0, 2, 50 and 51, so sprites 0 and 1 overlap and so do
// sprites 2 and 3.
TEST(SpriteListTest, PairsOfAListWithItselfAreTestedOnceEarlierFirst) {
    auto dot = Solid(4, 4);
    CSpriteList list;
    g_order.clear();
    g_pairs.clear();
    for (float x : {0.0f, 2.0f, 50.0f, 51.0f}) {
        CSprite* s = list.Append(std::make_unique<CSprite>());
        (void)s->SetSequence(dot.get());
        s->SetPosition(CVector2D(x, 0));
        g_order.push_back(s);
    }
    // When a list is tested against itself, each overlapping pair is reported once. The first
    // callback gets the earlier sprite first, and the second callback gets the same pair reversed.
    // The call returns true because at least one pair overlapped.
    EXPECT_TRUE(list.CollidePairs(&RecordPair, 1, &list, &RecordPair, 2));
    EXPECT_EQ(g_pairs, (std::vector<std::string>{"1:01", "2:10", "1:23", "2:32"}));

    CSpriteList far;
    CSprite* lone = far.Append(std::make_unique<CSprite>());
    (void)lone->SetSequence(dot.get());
    lone->SetPosition(CVector2D(200, 200));
    g_pairs.clear();
    // The lone sprite at (200, 200) overlaps none, so the call returns false, records nothing, and
    // accepts a null second callback.
    EXPECT_FALSE(list.CollidePairs(&RecordPair, 1, &far, nullptr, 0));
    EXPECT_TRUE(g_pairs.empty());
    // Cleared so no pointers to sprites about to be freed stay behind.
    g_order.clear();
}

struct Touches {
    // A function-local static log records each touch as the other sprite and the touch value.
    // Record returns 0.
    static std::vector<std::pair<CSprite*, int>>& Log() {
        static std::vector<std::pair<CSprite*, int>> log;
        return log;
    }
    static int Record(CSprite*, CSprite* other, int touch) {
        Log().emplace_back(other, touch);
        return 0;
    }
};

// A mover whose outline is a point; it moves by its velocity in its update.
CCompositeSprite* Mover(CSpriteList& list, const CVector2D& at, const CVector2D& velocity, Calls* calls,
                        bool passThrough = false) {
    auto* mover = list.Append(std::make_unique<CCompositeSprite>());
    auto ai = std::make_unique<CCountingAI>(calls);
    ai->outline = Dot();
    ai->passThrough = passThrough;
    (void)mover->AddAI(std::move(ai));
    mover->SetPosition(at);
    mover->velocity = velocity;
    // A damping of 1 makes each Update move the mover by its full velocity, as the first sweep
    // test's step from -9 to -4 shows.
    mover->damping = 1.0f;
    return mover;
}

// A plain sprite whose counting AI carries the given outline.
CSprite* Wall(CSpriteList& list, const CVector2D& at, CPoly2D outline, Calls* calls) {
    CSprite* wall = list.Append(std::make_unique<CSprite>());
    auto ai = std::make_unique<CCountingAI>(calls);
    ai->outline = std::move(outline);
    (void)wall->AddAI(std::move(ai));
    wall->SetPosition(at);
    return wall;
}

class SpriteSweepTest : public ::testing::Test {
protected:
    void SetUp() override { Touches::Log().clear(); }
    Calls calls;
    CSpriteList walls;
    CSpriteList movers;
};

TEST_F(SpriteSweepTest, AFlatEdgeBouncesTheRestOfTheMoveBack) {
    CSprite* slab = Wall(walls, CVector2D(0, 0), Rectangle(0, 0, 100, 20), &calls);
    CCompositeSprite* mover = Mover(movers, CVector2D(50, -9), CVector2D(0, 5), &calls);
    // The move has just gone from -9 to -4, as the existing comment notes.
    mover->Update();  // to (50, -4), 3 pixels from the contact a pixel above the edge
    ASSERT_EQ(mover->position, CVector2D(50, -4));
    EXPECT_EQ(*mover->GetPreviousPosition(), CVector2D(50, -9));
    // The contact lies 3 pixels ahead at y -1. The remaining 2 pixels are reflected, which leaves
    // y -3 and velocity -5. A bounce is logged with touch 0.
    EXPECT_FALSE(walls.CollideMovingList(&Touches::Record, &movers));
    EXPECT_FLOAT_EQ(mover->position.y, -3.0f);  // contact after 3, the remaining 2 reflected
    EXPECT_FLOAT_EQ(mover->position.x, 50.0f);
    EXPECT_EQ(mover->drawnY, -3);
    EXPECT_FLOAT_EQ(mover->velocity.y, -5.0f);
    EXPECT_FLOAT_EQ(mover->velocity.x, 0.0f);
    ASSERT_EQ(Touches::Log().size(), 1u);
    EXPECT_EQ(Touches::Log()[0], std::make_pair(slab, 0));
}

TEST_F(SpriteSweepTest, ASpriteThatDidNotMoveIsNeverSwept) {
    Wall(walls, CVector2D(0, 0), Rectangle(0, 0, 100, 20), &calls);
    // The mover sits within half a pixel of the slab but has zero velocity, so it is never swept
    // and no touch is logged.
    CCompositeSprite* mover = Mover(movers, CVector2D(50, -0.5f), CVector2D(0, 0), &calls);
    mover->Update();
    walls.CollideMovingList(&Touches::Record, &movers);
    EXPECT_TRUE(Touches::Log().empty());
    EXPECT_EQ(mover->position, CVector2D(50, -0.5f));
}

TEST_F(SpriteSweepTest, PassingThroughKeepsTheMotionAndReportsEveryTouch) {
    CSprite* first = Wall(walls, CVector2D(0, 0), Rectangle(0, 0, 100, 4), &calls);
    CSprite* second = Wall(walls, CVector2D(0, 10), Rectangle(0, 0, 100, 4), &calls);
    // The pass-through mover at -8 sweeps 24 further to 16, crossing the walls at 0..4 and 10..14.
    // It keeps its position and velocity, and each wall is logged with touch 1, the nearer one
    // first.
    CCompositeSprite* mover = Mover(movers, CVector2D(50, -32), CVector2D(0, 24), &calls, true);
    mover->Update();  // at (50, -8), sweeping 24 more: through both walls
    walls.CollideMovingList(&Touches::Record, &movers);
    EXPECT_EQ(mover->position, CVector2D(50, -8));
    EXPECT_EQ(mover->velocity, CVector2D(0, 24));
    ASSERT_EQ(Touches::Log().size(), 2u);
    EXPECT_EQ(Touches::Log()[0], std::make_pair(first, 1));
    EXPECT_EQ(Touches::Log()[1], std::make_pair(second, 1));
}

TEST_F(SpriteSweepTest, AMoverTrappedForFiveSweepsStaysAtItsStart) {
    // Two slabs half a pixel above and below the point: every sweep touches at once.
    CSprite* below = Wall(walls, CVector2D(0, 0.5f), Rectangle(0, 0, 100, 20), &calls);
    // The walls span 0.5..20.5 and -20.5..-0.5, which leaves the point at y 0 touching both at
    // once.
    Wall(walls, CVector2D(0, -20.5f), Rectangle(0, 0, 100, 20), &calls);
    CCompositeSprite* mover = Mover(movers, CVector2D(50, -3), CVector2D(0, 3), &calls);
    mover->Update();
    ASSERT_EQ(mover->position, CVector2D(50, 0));
    CCollisionHit hit;
    // After the sweeps the mover is expected to stay at its start, with zero time and zero
    // displacement, and with a single touch of 0 logged.
    walls.CollideSprite(&Touches::Record, mover, hit);
    EXPECT_EQ(mover->position, CVector2D(50, 0));
    EXPECT_EQ(hit.time, 0.0f);
    EXPECT_EQ(hit.displacement, CVector2D(0, 0));
    EXPECT_EQ(hit.contact, CVector2D(50, 0));
    ASSERT_EQ(Touches::Log().size(), 1u);
    EXPECT_EQ(Touches::Log()[0].second, 0);
    (void)below;
}

TEST_F(SpriteSweepTest, TheSweepAloneLeavesTheEarliestBouncingContact) {
    Wall(walls, CVector2D(0, 10), Rectangle(0, 0, 100, 4), &calls);
    // The nearer wall starts at y 4 although it was appended second, so the sweep must pick the
    // earliest contact and not the first wall in the list.
    CSprite* nearer = Wall(walls, CVector2D(0, 4), Rectangle(0, 0, 100, 4), &calls);
    CSpriteList none;
    // The mover belongs to a separate list, so it is not one of the walls it is swept against.
    CCompositeSprite* mover = Mover(none, CVector2D(50, 0), CVector2D(0, 0), &calls);
    CCollisionMove move(CVector2D(0, 0), CVector2D(0, 20), 0, 1);
    CCollisionHit hit;
    CSprite* other = nullptr;
    ASSERT_TRUE(walls.SweepAgainst(nullptr, CVector2D(50, 0), move, &hit, &other, mover));
    EXPECT_EQ(other, nearer);
    // The mover stops a pixel above y 4, after 3 of its 20, so the time is 3/20.
    EXPECT_FLOAT_EQ(hit.time, 3.0f / 20.0f);
    EXPECT_EQ(hit.normal, CVector2D(0, -1));
}

}  // namespace
