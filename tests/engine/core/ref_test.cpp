// Weak references read empty once their target is gone, even when its slot is reused.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"

using namespace engine;

namespace {

// Checks that a Ref turns empty when its target goes, at once with destroyNow and at the end of
// the frame with destroy, and that a world leaves no objects behind.
class Thing : public Object {};

TEST(RefTest, EmptiesWhenTargetIsDestroyedAndIgnoresSlotReuse) {
    World world;
    Ref<Thing> a = makeObject<Thing>();
    ASSERT_TRUE(a);
    destroyNow(a);
    EXPECT_FALSE(a);
    Ref<Thing> b = makeObject<Thing>();  // likely the same slot, newer generation
    EXPECT_TRUE(b);
    // The old reference keeps the old generation, so it stays empty even if b took over its slot.
    EXPECT_FALSE(a);
    destroyNow(b);
}

TEST(RefTest, LooseObjectDestroyIsDeferredToEndOfFrame) {
    World world;
    Ref<Thing> a = makeObject<Thing>();
    destroy(a);
    EXPECT_TRUE(a);
    world.step();
    EXPECT_FALSE(a);
}

TEST(RefTest, CastFindsDerivedTypeOrNothing) {
    World world;
    class A : public Component {};
    class B : public Component {};
    Node* n = world.createNode("n");
    Ref<Component> c = n->addComponent<A>();
    EXPECT_TRUE(refCast<A>(c));
    EXPECT_FALSE(refCast<B>(c));
}

TEST(RefTest, WorldTeardownLeavesNoObjects) {
    // Counted before the inner World exists; the block's end destroys it, so the totals must match
    // again.
    size_t before = liveObjectCount();
    {
        World world;
        Node* n = world.createNode("n");
        for (int i = 0; i < 10; ++i) n->addChild("c")->addComponent<Component>();
    }
    EXPECT_EQ(liveObjectCount(), before);
}

}  // namespace
