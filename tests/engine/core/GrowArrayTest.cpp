/*
 * Tests the engine's growable arrays. Every kind must grow by the one capacity rule in
 * NextArrayCapacity, keep its elements in order through appends, inserts and removals, and give
 * back every small-pool block it took. The string-pair substitution, the case-blind name index
 * list and the in-place element mover are checked as well.
 */
#include "engine/core/GrowArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/SmallBlockPool.h"

namespace {

// Capacity after each of the first twenty appends: it rises by one while small, then by about a
// fifth rounded down, for example 16 to 19 and 19 to 22.
const std::vector<uint32_t> kGrowth = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12, 14, 14, 16, 16, 19, 19, 19, 22};

// Sums the blocks in use over every size class of the shared pool; comparing the sum before and
// after a scope catches any block left behind.
uint32_t PoolBlocksInUse() {
    const CSmallBlockPool* pool = CSmallBlockPool::Get();
    uint32_t total = 0;
    for (uint32_t i = 0; i < pool->GetClassCount(); ++i) {
        total += pool->GetClass(i).blocksInUse;
    }
    return total;
}

}  // namespace

TEST(GrowArrayTest, CapacityGrowsByOnePointTwoAtLeastByOne) {
    uint32_t capacity = 0;
    std::vector<uint32_t> seen;
    for (uint32_t count = 0; count < kGrowth.size(); ++count) {
        // A new capacity is asked for only when the next element would not fit, as an append does.
        if (count + 1 > capacity) {
            capacity = NextArrayCapacity(count, capacity);
        }
        seen.push_back(capacity);
    }
    EXPECT_EQ(seen, kGrowth);
}

TEST(GrowArrayTest, EveryArrayFollowsTheSameGrowth) {
    CPtrArray pointers;
    CGrowArray values;
    CStringPairArray pairs;
    int dummy[32];
    for (uint32_t i = 0; i < kGrowth.size(); ++i) {
        // Append and Add return the new element's index, and the capacities of all three kinds
        // must match the table after every append.
        EXPECT_EQ(pointers.Append(&dummy[i]), i);
        EXPECT_EQ(values.Append(i * 3), i);
        EXPECT_EQ(pairs.Add(CStringPair{CString("a"), CString("b")}), i);
        EXPECT_EQ(pointers.GetCapacity(), kGrowth[i]);
        EXPECT_EQ(values.GetCapacity(), kGrowth[i]);
        EXPECT_EQ(pairs.GetCapacity(), kGrowth[i]);
    }
    for (uint32_t i = 0; i < kGrowth.size(); ++i) {
        EXPECT_EQ(pointers.GetAt(i), &dummy[i]);
        EXPECT_EQ(values.GetAt(i), i * 3);
    }
    pointers.Clear();
    values.Clear();
    pairs.Clear();
    EXPECT_EQ(pointers.GetCount() + values.GetCount() + pairs.GetCount(), 0u);
    // Clear drops the elements but keeps the storage, so the capacity stays at the last size
    // reached.
    EXPECT_EQ(pointers.GetCapacity(), 22u);
    EXPECT_EQ(pairs.GetCapacity(), 22u);
}

TEST(GrowArrayTest, PointerArraysGiveBackExactlyWhatTheyTook) {
    const uint32_t before = PoolBlocksInUse();
    {
        CPtrArray array;
        for (int i = 0; i < 100; ++i) {
            array.Append(nullptr);  // crosses from pool blocks to the heap
        }
        // Trace: 100 nulls, then &array at 0 gives 101 elements and at 50 gives 102; removing
        // index 0 shifts the second copy from 50 to 49 and leaves 101.
        array.InsertAt(0, &array);
        array.InsertAt(50, &array);
        array.RemoveAt(0);
        EXPECT_EQ(array.GetCount(), 101u);
        EXPECT_EQ(array.GetAt(49), &array);
    }
    EXPECT_EQ(PoolBlocksInUse(), before);
    {
        CStringPairArray pairs;
        for (int i = 0; i < 30; ++i) {
            pairs.Add(CString("a long enough key"), CString("value"));
        }
        pairs.Clear();
        EXPECT_EQ(PoolBlocksInUse(), before) << "Clear releases the pairs' strings";
        // A pair added after Clear must still be freed when the array goes out of scope.
        pairs.Add(CString("x"), CString("y"));
    }
    EXPECT_EQ(PoolBlocksInUse(), before);
}

TEST(GrowArrayTest, PointerArrayInsertAndRemove) {
    CPtrArray array;
    int items[4];
    array.Append(&items[1]);
    array.InsertAt(0, &items[0]);
    // Inserting at the count appends: [0,1] gains item 3 at the end, and item 2 then goes in
    // before it.
    array.InsertAt(2, &items[3]);
    array.InsertAt(2, &items[2]);
    ASSERT_EQ(array.GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(array.GetAt(i), &items[i]);
    }
    array.RemoveAt(1);
    // An index past the end is ignored and the count stays at three.
    array.RemoveAt(7);
    ASSERT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(array.GetAt(1), &items[2]);
}

TEST(GrowArrayTest, StringPairsReserveAndCopy) {
    CStringPairArray pairs;
    pairs.Reserve(5);
    EXPECT_EQ(pairs.GetCapacity(), 5u);
    // Reserve never shrinks the capacity.
    pairs.Reserve(3);
    EXPECT_EQ(pairs.GetCapacity(), 5u);
    pairs.Add(CString("from"), CString("to"));
    // Appending one of its own pairs while it grows.
    for (int i = 0; i < 10; ++i) {
        // The argument refers into the array's own storage, which growing may move, yet every copy
        // must still read "from" and "to".
        pairs.Add(pairs.GetAt(0));
    }
    EXPECT_EQ(pairs.GetCount(), 11u);
    EXPECT_STREQ(pairs.GetAt(10).first, "from");
    EXPECT_STREQ(pairs.GetAt(10).second, "to");
}

TEST(GrowArrayTest, SubstituteAll) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> pairs;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {{{"%name", "Ann"}, {"%score", "1,200"}}, "%name: %score", "Ann: 1,200"},
        {{{"a", "b"}, {"b", "c"}}, "ab", "cc"},
        {{{"%x", "%x%x"}}, "%x.%x", "%x%x.%x%x"},
        {{}, "unchanged", "unchanged"},
        {{{"", "never"}}, "text", "text"},
    };
    // Pairs are applied one after another over the whole text, so a later pair sees an earlier
    // pair's output ("ab" becomes "bb", then "cc"). Replacement text is not searched again, an
    // empty key is skipped, and the input stays unchanged.
    for (const Case& c : cases) {
        CStringPairArray pairs;
        for (const auto& [from, to] : c.pairs) {
            pairs.Add(CString(from), CString(to));
        }
        const CString text(c.text);
        EXPECT_STREQ(pairs.SubstituteAll(text), c.expected) << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

TEST(GrowArrayTest, NameIndexListFindsNamesIgnoringCase) {
    CNameIndexList list;
    list.Add("Theme.ogg", 4);
    list.Add("Intro.ogg", 7);
    list.Add("THEME.OGG", 9);
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {{"THEME.OGG", 4}, {"intro.OGG", 7}, {"theme", -1}, {"", -1}, {nullptr, -1}};
    for (const Case& c : cases) {
        // Names match whole and without regard to case. Duplicates are all kept, and Find returns
        // the first one added, so THEME.OGG gives 4, not 9.
        EXPECT_EQ(list.Find(c.name), c.index) << (c.name ? c.name : "null");
    }
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(list.GetAt(1).name, "Intro.ogg");
    list.Clear();
    EXPECT_EQ(list.Find("Theme.ogg"), -1);
    for (int i = 0; i < 25; ++i) {
        list.Add("x", i);
    }
    // Of 25 equal names the first, with index 0, is found.
    EXPECT_EQ(list.Find("X"), 0);
}

TEST(GrowArrayTest, MoveArrayElement) {
    struct Case {
        uint32_t to;
        uint32_t from;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {0, 3, {'d', 'a', 'b', 'c'}},
        {3, 0, {'b', 'c', 'd', 'a'}},
        {1, 2, {'a', 'c', 'b', 'd'}},
        {2, 2, {'a', 'b', 'c', 'd'}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> values = {'a', 'b', 'c', 'd'};
        // The second argument is the element size in bytes. The element at from is taken out, the
        // elements between shift by one, and it lands at to.
        MoveArrayElement(values.data(), 4, c.to, c.from);
        EXPECT_EQ(values, c.expected) << c.to << " <- " << c.from;
        std::vector<uint64_t> wide = {'a', 'b', 'c', 'd'};
        MoveArrayElement(wide.data(), 8, c.to, c.from);
        EXPECT_EQ(std::vector<uint32_t>(wide.begin(), wide.end()), c.expected);
    }
}
