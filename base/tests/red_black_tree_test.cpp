/*
 * Checks red-black sets and maps from outside, through lookups, walks and error messages, and from
 * inside, through a subclass that reads the root and the nodes. Its structural check recurses over
 * the whole tree, and the random test runs it after each change next to std::set and std::map.
 * Other tests pin down node numbers, showing that entries keep their slots and that freed slots
 * are reused, or count destructor runs. Those counters are static, so a test that relies on them
 * sets them first.
 */
#include "base/red_black_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "base/auto_ptr.h"
#include "base/tests/expect_error.h"

using namespace tarvic;

namespace
{

// Opens the tree's structure to the tests.
template <typename Tree>
class Inspect : public Tree
{
public:
    using Tree::Tree;

    // This is a node index, not a key, and it is -1 for an empty tree.
    int root() const
    {
        return this->_root;
    }

    // Access is checked: an index whose node has been freed raises a PoolError.
    const typename Tree::Node& node(int i) const
    {
        return this->_at(i);
    }

    // Checks every red-black invariant and the parent links; returns the
    // height in nodes.
    int check() const
    {
        if (this->_root == -1)
        {
            EXPECT_EQ(0, this->size());
            return 0;
        }
        EXPECT_EQ(-1, node(this->_root).parent);
        // Colour 1 is black and 0 is red; the root must be black and have no parent.
        EXPECT_EQ(1, node(this->_root).color);
        int count = 0;
        int black_height;
        int height = _check(this->_root, count, black_height);
        // Counting the nodes reached from the root finds entries that a wrong rotation has cut
        // off.
        EXPECT_EQ(this->size(), count);
        // A red-black tree of n nodes is at most 2 * log2(n + 1) high; for 7 nodes that is 6.
        EXPECT_LE(height, 2 * std::log2(this->size() + 1.0)) << "size " << this->size();
        return height;
    }

private:
    // Returns the height of the subtree at i and passes its black height out by reference. The
    // count runs on through the whole recursion, so the caller must start it at 0. A missing child
    // counts as height 0 and black height 0.
    int _check(int i, int& count, int& black_height) const
    {
        const typename Tree::Node& n = node(i);
        count++;
        int heights[2] = {0, 0};
        int blacks[2] = {0, 0};
        int children[2] = {n.left, n.right};
        for (int k = 0; k < 2; k++)
        {
            int child = children[k];
            if (child == -1)
                continue;
            const typename Tree::Node& c = node(child);
            EXPECT_EQ(i, c.parent);
            // A black node may have children of either colour; only a red one restricts them.
            if (n.color == 0)
            {
                EXPECT_EQ(1, c.color) << "red node " << i << " has a red child";
            }
            // Left children must be smaller and right ones larger, and strictly so, since a key
            // occurs only once. Each child is compared with its parent; the order across the whole
            // tree shows in the in-order walks.
            if (k == 0)
                EXPECT_TRUE(c.key < n.key);
            else
                EXPECT_TRUE(n.key < c.key);
            heights[k] = _check(child, count, blacks[k]);
        }
        EXPECT_EQ(blacks[0], blacks[1]) << "black heights differ below " << i;
        // Black is 1 and red is 0, so adding the colour counts black nodes only. A red node over
        // two black leaves gives 1 + 0 = 1.
        black_height = blacks[0] + n.color;
        return 1 + std::max(heights[0], heights[1]);
    }
};

typedef Inspect<RedBlackSet<int>> IntSet;
typedef Inspect<RedBlackMap<int, int>> IntMap;

template <typename Tree>
std::vector<int> inOrder(const Tree& tree)
{
    std::vector<int> keys;
    for (int i = tree.begin(); i != tree.end(); i = tree.next(i))
        keys.push_back(tree.key(i));
    return keys;
}

// A post-order walk gives both children before their parent and ends at the same end() as the
// in-order walk.
template <typename Tree>
std::vector<int> postOrder(const Tree& tree)
{
    std::vector<int> keys;
    for (int i = tree.beginPost(); i != tree.end(); i = tree.nextPost(i))
        keys.push_back(tree.key(i));
    return keys;
}

// The number alive shows objects that were never deleted, and the number destroyed shows one
// deleted twice.
struct Counted
{
    static int alive;
    static int destroyed;
    Counted()
    {
        alive++;
    }
    ~Counted()
    {
        alive--;
        destroyed++;
    }
};
int Counted::alive = 0;
int Counted::destroyed = 0;

// The value 9 proves that the constructor has run. With the flag set it throws, and then no
// destructor runs for that object.
struct Fragile
{
    static bool fail;
    static int destroyed;
    int value;
    Fragile() : value(9)
    {
        if (fail)
            throw Exception("value constructor fails");
    }
    ~Fragile()
    {
        destroyed++;
    }
};
bool Fragile::fail = false;
int Fragile::destroyed = 0;

} // namespace

TEST(RedBlackTreeTest, EmptyTree)
{
    IntSet set;
    // end() is no fixed marker but one past the highest slot in the pool, so it is 0 here and
    // grows with insertions.
    EXPECT_EQ(0, set.end());
    EXPECT_EQ(set.end(), set.begin());
    EXPECT_EQ(set.end(), set.beginPost());
    EXPECT_FALSE(set.find(1));
    EXPECT_EQ(0, set.size());
    set.clear();
    EXPECT_EQ(-1, set.root());
}

// Slot numbers and colours of the root and its children after fixed
// insertions and removals on a new own pool.
TEST(RedBlackTreeTest, ShapesAfterInsertAndRemove)
{
    // A slot of -1 stands for no child, and its colour is then not looked at.
    struct Child
    {
        int slot;
        int color;
    };
    struct Case
    {
        std::vector<int> inserted;
        std::vector<int> removed;
        int root;
        Child left;
        Child right;
    };
    // Slots are given out in insertion order, so 1, 2, 3 sit in slots 0, 1, 2 and a rotation makes
    // slot 1 the root. In the third case 30 in slot 2 takes the place of the removed 20, and 40 in
    // slot 3 turns black to keep both sides equal.
    const Case cases[] = {
        {{1, 2, 3}, {}, 1, {0, 0}, {2, 0}},
        {{10, 20, 30}, {20}, 2, {0, 0}, {-1, 1}},
        {{10, 20, 30, 40}, {20}, 2, {0, 1}, {3, 1}},
        {{5}, {5}, -1, {-1, 1}, {-1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.inserted) + " minus " + ::testing::PrintToString(c.removed));
        IntMap map;
        for (int key : c.inserted)
            map.insert(key, key * 100);
        for (int key : c.removed)
            map.remove(key);
        map.check();

        // A wrong root must end the test here, because the index is used to read nodes below.
        ASSERT_EQ(c.root, map.root());
        if (c.root == -1)
        {
            EXPECT_EQ(0, map.size());
            EXPECT_TARVIC_ERROR(map.node(0), PoolError, "pool: access to unused element 0");
            continue;
        }
        const RedBlackMapNode<int, int>& root = map.node(c.root);
        EXPECT_EQ(1, root.color);
        EXPECT_EQ(c.left.slot, root.left);
        EXPECT_EQ(c.right.slot, root.right);
        if (c.left.slot != -1)
        {
            EXPECT_EQ(c.left.color, map.node(c.left.slot).color);
        }
        if (c.right.slot != -1)
        {
            EXPECT_EQ(c.right.color, map.node(c.right.slot).color);
        }
        // No payload moves: each remaining key keeps its first slot.
        for (int i = map.begin(); i != map.end(); i = map.next(i))
            EXPECT_EQ(map.key(i) * 100, map.value(i));
    }
}

TEST(RedBlackTreeTest, InOrderAndPostOrderWalks)
{
    IntSet set;
    for (int key = 1; key <= 7; key++)
        set.insert(key);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7}), inOrder(set));
    // Ascending insertion makes 2 the root, with 1 on its left and 4 on its right; 4 has 3 and 6
    // below it, and 6 has 5 and 7.
    EXPECT_EQ((std::vector<int>{1, 3, 5, 7, 6, 4, 2}), postOrder(set));
    EXPECT_EQ(set.end(), set.nextPost(set.root()));
    // Key 7 was inserted seventh and so has slot 6; it is the last in order.
    EXPECT_EQ(set.end(), set.next(6));
}

TEST(RedBlackTreeTest, ClearOfOwnPoolRestartsSlots)
{
    IntSet set;
    set.insert(3);
    set.insert(4);
    set.clear();
    EXPECT_EQ(0, set.end());
    // insert returns the slot, not the key; after clear an own pool numbers its slots from 0
    // again.
    EXPECT_EQ(0, set.insert(9));
}

// Clearing a set on a shared pool frees its nodes in post-order with the
// root last, so the free chain hands out the root's slot first, and leaves
// the other set alone.
TEST(RedBlackTreeTest, SharedPoolClearFreesOnlyOwnNodesRootLast)
{
    // The pool is declared before the sets because they return their nodes to it when destroyed.
    Pool<RedBlackSetNode<int>> pool;
    IntSet other(pool);
    {
        IntSet set(pool);
        for (int key = 1; key <= 7; key++)
            set.insert(key);
        // These keys come second, so the inner set holds slots 0 to 6 and this one holds slots 7
        // to 9.
        for (int key = 10; key <= 30; key += 10)
            other.insert(key);
        EXPECT_EQ(pool.end(), set.end());
        // Both sets share one numbering, so end() is 7 + 3 = 10 even for the set with three keys.
        EXPECT_EQ(10, other.end());
    }
    EXPECT_EQ(3, pool.size());
    EXPECT_EQ((std::vector<int>{10, 20, 30}), inOrder(other));
    other.check();

    // Post-order 1 3 5 7 6 4 2 sits in slots 0 2 4 6 5 3 1: they come back
    // in reverse.
    std::vector<int> reused;
    for (int i = 0; i < 7; i++)
        reused.push_back(pool.add());
    EXPECT_EQ((std::vector<int>{1, 3, 5, 6, 4, 2, 0}), reused);
}

// Differential test against std::set / std::map with every invariant
// checked after each step, on own and shared pools.
TEST(RedBlackTreeTest, RandomizedAgainstReference)
{
    // With a fixed seed the same steps run each time, so a failing step number can be reproduced.
    std::mt19937 random(20261221);
    Pool<RedBlackSetNode<int>> shared;
    IntSet set_a(shared);
    IntSet set_b(shared);
    IntSet* sets[2] = {&set_a, &set_b};
    IntMap map;
    std::set<int> expect_sets[2];
    std::map<int, int> expect_map;
    // Remembers the node index at which each live key was first seen.
    std::map<int, int> map_slots;
    const int kKeys = 300;

    for (int step = 0; step < 100000; step++)
    {
        // Keys run from -150 to 149. The range is small against the number of steps, so many steps
        // meet a key that is already present.
        int key = (int)(random() % kKeys) - kKeys / 2;
        int which = random() % 3;
        bool add = random() % 2 == 0;
        if (which < 2)
        {
            IntSet& set = *sets[which];
            if (add)
            {
                // The result tells whether the key was already there, so the reference set must be
                // updated only after this comparison.
                EXPECT_EQ(expect_sets[which].count(key) != 0, set.find_or_insert(key));
            }
            else
                set.remove_if_exists(key);
            if (add)
                expect_sets[which].insert(key);
            else
                expect_sets[which].erase(key);
            set.check();
            if (step % 97 == 0)
            {
                ASSERT_EQ(std::vector<int>(expect_sets[which].begin(), expect_sets[which].end()), inOrder(set));
            }
        }
        else
        {
            // The map raises an error for a duplicate insert or a missing removal, so the
            // reference decides first whether the step applies. The sets use calls that accept
            // both cases.
            if (add && expect_map.count(key) == 0)
            {
                map.insert(key, step);
                expect_map[key] = step;
            }
            else if (!add && expect_map.count(key) != 0)
            {
                map.remove(key);
                expect_map.erase(key);
                // A key inserted again later may get another slot, so the remembered one must be
                // forgotten.
                map_slots.erase(key);
            }
            map.check();
            if (step % 97 == 0)
            {
                std::vector<int> keys;
                for (int i = map.begin(); i != map.end(); i = map.next(i))
                {
                    keys.push_back(map.key(i));
                    ASSERT_EQ(expect_map[map.key(i)], map.value(i));
                    // A live entry never changes its node index.
                    auto slot = map_slots.emplace(map.key(i), i).first;
                    // emplace keeps a pair that exists, so the first sighting stores the index and
                    // later ones are compared with it.
                    ASSERT_EQ(slot->second, i);
                }
                // The loop checks only entries that the map has; the count shows that none is
                // missing.
                ASSERT_EQ((int)expect_map.size(), (int)keys.size());
            }
        }
        // The structural check reports without stopping, so the run ends here at the first bad
        // step and names it.
        ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << step;
    }
    EXPECT_EQ(set_a.size() + set_b.size(), shared.size());
}

TEST(RedBlackTreeTest, AscendingAndDescendingInsertionsStayBalanced)
{
    // The second direction mirrors the first, so rotations to both sides are needed to keep the
    // tree balanced.
    for (int direction : {1, -1})
    {
        SCOPED_TRACE(direction);
        IntSet set;
        for (int i = 0; i < 2000; i++)
        {
            set.insert(direction * i);
            if (i % 50 == 0)
                set.check();
        }
        set.check();
        for (int i = 0; i < 2000; i += 2)
            set.remove_if_exists(direction * i);
        set.check();
        EXPECT_EQ(1000, set.size());
    }
}

TEST(RedBlackMapTest, KeysAndMessages)
{
    RedBlackMap<int, int> map;
    map.insert(5, 50);
    map.insert(-1, -10);
    map.insert(0, 0);
    EXPECT_TARVIC_ERROR(map.insert(5, 51), RedBlackTreeError, "red-black tree: insert(): key already present");
    // The refused insert must not replace the stored value with 51.
    EXPECT_EQ(50, map.at(5));
    EXPECT_EQ(3, map.size());
    EXPECT_EQ((std::vector<int>{-1, 0, 5}), inOrder(map));

    EXPECT_EQ(nullptr, map.at2(7));
    EXPECT_TARVIC_ERROR(map.at(7), RedBlackTreeError, "red-black tree: at(): key not found");
    EXPECT_TARVIC_ERROR(map.remove(7), RedBlackTreeError, "red-black tree: remove(): key not found");
    *map.at2(0) = 3;
    // at2 points at the stored value itself, so writing through it changes what at returns.
    EXPECT_EQ(3, map.at(0));

    int node = map.begin();
    map.remove(-1);
    // Key -1 was inserted second and so had slot 1, the number in the message.
    EXPECT_TARVIC_ERROR(map.key(node), PoolError, "pool: access to unused element 1");
    // The size in the message counts slots, not entries: two entries are left, but three slots
    // have been used.
    EXPECT_TARVIC_ERROR(map.value(map.end()), ArrayError, "array: invalid index 3 (size=3)");
}

TEST(RedBlackMapTest, UnsignedKeysInUnsignedOrder)
{
    RedBlackMap<unsigned int, int> map;
    // Compared as a signed int this key would be -1 and come first.
    map.insert(4294967295u, 1);
    map.insert(1u, 2);
    int first = map.begin();
    EXPECT_EQ(1u, map.key(first));
    EXPECT_EQ(4294967295u, map.key(map.next(first)));
}

TEST(RedBlackMapTest, FreedNodeIndexIsReused)
{
    RedBlackMap<int, int> map;
    for (int key = 0; key < 5; key++)
        map.insert(key, key);
    // Keys 0 to 4 are walked in order, so position k of this list holds the node of key k.
    std::vector<int> nodes;
    for (int i = map.begin(); i != map.end(); i = map.next(i))
        nodes.push_back(i);

    map.remove(2);
    map.insert(100, 7);
    // The next insertion takes the node freed by key 2, while the other entries stay where they
    // are.
    EXPECT_EQ(7, map.value(nodes[2]));
    EXPECT_EQ(100, map.key(nodes[2]));
    for (int k : {0, 1, 3, 4})
        EXPECT_EQ(k, map.key(nodes[k]));
}

TEST(RedBlackSetTest, InsertFindAndRemove)
{
    RedBlackSet<int> set;
    // The result is false when the key was new and has just been added.
    EXPECT_FALSE(set.find_or_insert(7));
    EXPECT_TRUE(set.find_or_insert(7));
    EXPECT_EQ(1, set.size());
    EXPECT_TARVIC_ERROR(set.insert(7), RedBlackTreeError, "red-black tree: insert(): key already present");
    int node = set.insert(3);
    EXPECT_EQ(3, set.key(node));

    set.remove_if_exists(42);
    EXPECT_EQ(2, set.size());
    set.remove_if_exists(7);
    EXPECT_FALSE(set.find(7));
    EXPECT_TRUE(set.find(3));
}

TEST(RedBlackObjMapTest, OwningHoldersDestroyedExactlyOnce)
{
    Counted::alive = 0;
    Counted::destroyed = 0;
    {
        RedBlackObjMap<unsigned long long, AutoPtr<Counted>> map;
        // 7919 % 50 is 19, which shares no factor with 50, so the 50 keys are all different and
        // come in scattered order: 0, 19, 38, 7 and so on.
        for (unsigned long long id = 0; id < 50; id++)
            map.insert(id * 7919 % 50).reset(new Counted());
        EXPECT_EQ(50, Counted::alive);
        map.clear();
        EXPECT_EQ(0, Counted::alive);
        EXPECT_EQ(50, Counted::destroyed);

        for (unsigned long long id = 0; id < 20; id++)
            map.findOrInsert(id).reset(new Counted());
        // A new entry starts with an empty holder, so this one adds nothing to the counts and the
        // total stays at 50 + 20 = 70.
        EXPECT_EQ(nullptr, map.findOrInsert(1000).get());
    }
    EXPECT_EQ(0, Counted::alive);
    EXPECT_EQ(70, Counted::destroyed);
}

TEST(RedBlackObjMapTest, FindOrInsertReturnsTheSameValue)
{
    RedBlackObjMap<int, Fragile> map;
    Fragile::fail = false;
    Fragile& value = map.findOrInsert(4);
    EXPECT_EQ(9, value.value);
    value.value = 11;
    // The reference leads to the value inside the map, so the 11 is found again and no second
    // value is built.
    EXPECT_EQ(11, map.findOrInsert(4).value);
    EXPECT_EQ(1, map.size());
    EXPECT_TARVIC_ERROR(map.insert(4), RedBlackTreeError, "red-black tree: insert(): key already present");
}

// A value constructor that throws leaves the map without the entry, and no
// destructor later runs for the value that was never built.
TEST(RedBlackObjMapTest, ThrowingValueConstructorLeavesNoEntry)
{
    Fragile::fail = false;
    Fragile::destroyed = 0;
    {
        RedBlackObjMap<int, Fragile> map;
        for (int key : {10, 20, 30})
            map.insert(key);

        Fragile::fail = true;
        // Key 25 belongs in the middle of the tree and key 5 at its left edge, so a failure is
        // tried at both places and through both ways of inserting.
        EXPECT_TARVIC_ERROR(map.findOrInsert(25), Exception, "value constructor fails");
        EXPECT_TARVIC_ERROR(map.insert(5), Exception, "value constructor fails");
        Fragile::fail = false;

        EXPECT_EQ(3, map.size());
        EXPECT_FALSE(map.find(25));
        std::vector<int> keys;
        for (int i = map.begin(); i != map.end(); i = map.next(i))
            keys.push_back(map.key(i));
        EXPECT_EQ((std::vector<int>{10, 20, 30}), keys);

        map.clear();
        // Only the values for 10, 20 and 30 were built, so three destructor runs are right; the
        // two failed ones must not count.
        EXPECT_EQ(3, Fragile::destroyed);
    }
    EXPECT_EQ(3, Fragile::destroyed);
}
