// Blit types: registration, the cached lookup, the blend factor and its persistence, and the fixed
// set of blit-type objects with their named list.
#include "engine/blit/BlitType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/BlitAsShadowBlit.h"
#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/ScaleBlit.h"
#include "engine/blit/ScreenBrightnessBlit.h"
#include "engine/blit/TileBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/Cpu.h"
#include "engine/core/FileBuf.h"
#include "engine/core/ValueNameList.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using blittest::MakeRawFrame;

// A subclass that adds nothing, so each instance starts as the base class leaves it: no registered
// routines and the opaque factor, as the tests below check.
class TestBlit : public CBlitType {
public:
    TestBlit() = default;
};

// Distinct routines to register; they draw nothing.
void RoutineA(CFrameInterface&, const CRect&, CFrameInterface&, const CRect&, CBlitType&) {}
void RoutineB(CFrameInterface&, const CRect&, CFrameInterface&, const CRect&, CBlitType&) {}
void RoutineC(CFrameInterface&, const CRect&, CFrameInterface&, const CRect&, CBlitType&) {}

// A frame that reports whatever flags word it is given.
std::unique_ptr<CFrame> FrameWithFlags(int bits, uint32_t extraFlags) {
    auto frame = MakeRawFrame(2, 2, bits);
    // The extra flags are ORed in, so the depth and storage bits that MakeRawFrame set stay and
    // the test's bits are added to them.
    frame->SetFlags(frame->GetFlags() | extraFlags);
    return frame;
}

TEST(BlitTypeTest, EntryArrayGrowsByAFifthAtLeastOne) {
    CBlitterEntryArray entries;
    std::vector<int> capacities;
    for (int i = 0; i < 19; ++i) {
        // Add returns the index the new entry landed at: 0 for the first, 18 for the nineteenth.
        EXPECT_EQ(entries.Add({i, 0, 0, 0, nullptr}), i);
        capacities.push_back(entries.GetCapacity());
    }
    // When full, the capacity grows by a fifth of itself but by at least one. It steps by one up
    // to 10, then 10 + 2 = 12, 12 + 2 = 14, 14 + 2 = 16 and 16 + 3 = 19, so a capacity repeats
    // while the spare slot fills.
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12, 14, 14, 16, 16, 19, 19, 19};
    EXPECT_EQ(capacities, expected);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(entries[i].sourceBits, i) << "entries are copied into each new block";
    }
    // Clear gives the storage back as well as emptying it: the capacity drops to zero, not just
    // the count.
    entries.Clear();
    EXPECT_EQ(entries.GetCount(), 0);
    EXPECT_EQ(entries.GetCapacity(), 0);
}

// A fresh type is fully opaque: factor 1.0, alpha byte 255 and step 0. It also has no routines, no
// palette table and no scaling, and Reserved answers 0 for the arguments tried.
TEST(BlitTypeTest, ANewTypeIsOpaqueWithNoRoutines) {
    BuildAlphaTables();
    TestBlit type;
    EXPECT_EQ(type.GetAlpha(), 1.0f);
    EXPECT_EQ(type.GetAlphaByte(), 255);
    EXPECT_EQ(type.GetAlphaStep(), 0);
    EXPECT_EQ(type.GetEntries().GetCount(), 0);
    EXPECT_FALSE(type.GetPaletteTable().HasData());
    EXPECT_TRUE(type.IsUnscaled());
    EXPECT_EQ(type.Reserved(1, 2), 0);
}

TEST(BlitTypeTest, RegisteringAPairAgainReplacesItsRoutineInPlace) {
    TestBlit type;
    type.RegisterBlitter(16, 0, 16, 0, &RoutineA);
    type.RegisterBlitter(8, 0, 16, 0, &RoutineB);
    // This names the same (16, 0, 16, 0) pair as the first registration, so its routine overwrites
    // entry 0 instead of appending; the order and the count of two stay.
    type.RegisterBlitter(16, 0, 16, 0, &RoutineC);
    ASSERT_EQ(type.GetEntries().GetCount(), 2);
    EXPECT_EQ(type.GetEntries()[0].routine, &RoutineC);
    EXPECT_EQ(type.GetEntries()[0].sourceBits, 16);
    EXPECT_EQ(type.GetEntries()[1].routine, &RoutineB);
}

TEST(BlitTypeTest, LookupMatchesDepthAndStorageOfBothFrames) {
    TestBlit type;
    type.RegisterBlitter(16, 0, 16, 0, &RoutineA);
    type.RegisterBlitter(16, 4, 16, 0, &RoutineB);
    type.RegisterBlitter(8, 2, 16, 0, &RoutineC);
    auto raw16 = FrameWithFlags(16, 0);
    // The storage field of the key follows the frame flags: a layered 16-bit frame matches storage
    // 4 and a banded 8-bit frame matches storage 2, as the registrations above show.
    auto rle16 = FrameWithFlags(16, kFrameStorageLayered);
    auto rle8 = FrameWithFlags(8, kFrameStorageBanded);
    auto raw32 = FrameWithFlags(32, 0);
    EXPECT_EQ(type.FindBlitter(*raw16, *raw16), &RoutineA);
    EXPECT_EQ(type.FindBlitter(*rle16, *raw16), &RoutineB) << "same depth, other storage, other routine";
    EXPECT_EQ(type.FindBlitter(*rle8, *raw16), &RoutineC);
    // No entry has a 32-bit source, so the search ends with no routine.
    EXPECT_EQ(type.FindBlitter(*raw32, *raw16), nullptr);
    EXPECT_EQ(type.FindBlitter(*raw16, *rle16), nullptr) << "a run-length destination is another pair";
}

TEST(BlitTypeTest, TheLastAnswerIsCachedByFormatBits) {
    TestBlit type;
    type.RegisterBlitter(16, 0, 16, 0, &RoutineA);
    auto a = FrameWithFlags(16, 0);
    auto b = FrameWithFlags(24, 0);
    EXPECT_EQ(type.FindBlitter(*a, *a), &RoutineA);
    // Registration does not touch the cache, so a repeated lookup shows whether it searched.
    type.RegisterBlitter(16, 0, 16, 0, &RoutineB);
    EXPECT_EQ(type.FindBlitter(*a, *a), &RoutineA) << "answered from the cache";
    // Flag bits 0 and 4 and every bit above bit 8 are not part of the key.
    auto marked = FrameWithFlags(16, 0x1 | 0x10 | kFrameRunLength | kFrameOwnPalette);
    EXPECT_EQ(type.FindBlitter(*marked, *marked), &RoutineA) << "same key";
    // Looking up a different pair replaces the cached answer with this pair's null. The next
    // lookup of (a, a) therefore searches and finds RoutineB, which overwrote RoutineA in place.
    EXPECT_EQ(type.FindBlitter(*b, *a), nullptr);
    EXPECT_EQ(type.FindBlitter(*a, *a), &RoutineB) << "another pair in between forces a search";
}

TEST(BlitTypeTest, AFailedLookupIsCachedToo) {
    TestBlit type;
    auto a = FrameWithFlags(24, 0);
    EXPECT_EQ(type.FindBlitter(*a, *a), nullptr);
    type.RegisterBlitter(24, 0, 24, 0, &RoutineA);
    // The cache stores failures as well as matches: until a lookup for another pair replaces it,
    // the null from before the registration keeps being returned.
    EXPECT_EQ(type.FindBlitter(*a, *a), nullptr) << "the cached null is returned without searching";
}

TEST(BlitTypeTest, AFirstLookupWithKeyZeroAnswersTheInitialNull) {
    TestBlit type;
    type.RegisterBlitter(0, 0, 0, 0, &RoutineA);
    CFrame empty;
    // The mask 0x1EE keeps flag bits 1 to 3 and 5 to 8, the bits the key is built from. With all
    // of them clear the key equals the cache's starting key, whose stored answer is null, so the
    // registered (0, 0, 0, 0) routine is not reached.
    ASSERT_EQ(empty.GetFlags() & 0x1EE, 0u);
    EXPECT_EQ(type.FindBlitter(empty, empty), nullptr);
}

TEST(BlitTypeTest, SetAlphaDerivesByteAndStep) {
    BuildAlphaTables();
    struct Case {
        float alpha;
        float stored;
        int byte;
        int step;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The byte is alpha x 255 rounded half to even: 0.4 gives 102, 0.1666 gives 42.48 -> 42, and
    // 0.17 gives 43.35 -> 43. The step falls as the byte rises, from 5 at 0 to 0 at 255, and 42
    // and 43 lie on either side of a step boundary.
    const Case cases[] = {
        {0.5f, 0.5f, 128, 2},  // 127.5 rounds to even
        {1.0f, 1.0f, 255, 0},
        {0.0f, 0.0f, 0, 5},
        {0.4f, 0.4f, 102, 3},
        {0.1666f, 0.1666f, 42, 5},
        {0.17f, 0.17f, 43, 4},
        // Outside 0..1 the byte would index past the alpha tables: the factor is clamped.
        {1.5f, 1.0f, 255, 0},
        {-0.25f, 0.0f, 0, 5},
        {inf, 1.0f, 255, 0},
        {-inf, 0.0f, 0, 5},
        {nan, 1.0f, 255, 0},
    };
    // Each case gets a fresh type so no earlier factor carries over. A NaN factor ends as 1.0,
    // fully opaque, like the values above 1.
    for (const Case& c : cases) {
        TestBlit type;
        type.SetAlpha(c.alpha);
        EXPECT_EQ(type.GetAlpha(), c.stored) << c.alpha;
        EXPECT_EQ(type.GetAlphaByte(), c.byte) << c.alpha;
        EXPECT_EQ(type.GetAlphaStep(), c.step) << c.alpha;
    }
}

TEST(BlitTypeTest, SaveThenLoadReproducesTheFactor) {
    BuildAlphaTables();
    TestBlit saved;
    saved.SetAlpha(0.3f);
    CMemoryFileBuf buffer;
    ASSERT_TRUE(saved.Save(buffer));
    ASSERT_TRUE(buffer.Seek(0));
    // Save puts the float's four bytes first in the buffer, so reading four bytes from offset 0
    // gives the raw factor.
    uint8_t bytes[4];
    ASSERT_EQ(buffer.Read(bytes, 4), 4u);
    const float expected = 0.3f;
    EXPECT_EQ(std::memcmp(bytes, &expected, 4), 0) << "IEEE single, little-endian";

    ASSERT_TRUE(buffer.Seek(0));
    TestBlit loaded;
    // Load reads the float back and derives the byte and step again, so all three match the saved
    // type.
    ASSERT_TRUE(loaded.Load(buffer));
    EXPECT_EQ(loaded.GetAlpha(), saved.GetAlpha());
    EXPECT_EQ(loaded.GetAlphaByte(), saved.GetAlphaByte());
    EXPECT_EQ(loaded.GetAlphaStep(), saved.GetAlphaStep());
}

TEST(BlitTypeTest, LoadClampsStoredFactorsAndRefusesShortData) {
    BuildAlphaTables();
    struct Case {
        float stored;
        float expected;
    };
    // Stored factors pass the same clamp as SetAlpha: NaN and 7.0 become 1.0, and -3.0 becomes
    // 0.0.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), 1.0f}, {7.0f, 1.0f}, {-3.0f, 0.0f}};
    for (const Case& c : cases) {
        CMemoryFileBuf buffer;
        buffer.Write(&c.stored, 4);
        ASSERT_TRUE(buffer.Seek(0));
        TestBlit type;
        ASSERT_TRUE(type.Load(buffer));
        EXPECT_EQ(type.GetAlpha(), c.expected);
        EXPECT_GE(type.GetAlphaByte(), 0);
        EXPECT_LE(type.GetAlphaByte(), 255);
    }

    CMemoryFileBuf shortBuffer;
    const uint8_t two[2] = {1, 2};
    shortBuffer.Write(two, 2);
    ASSERT_TRUE(shortBuffer.Seek(0));
    TestBlit type;
    type.SetAlpha(0.25f);
    // Two bytes cannot hold the four-byte factor, so Load fails and the type keeps the 0.25 set
    // before it.
    EXPECT_FALSE(type.Load(shortBuffer));
    EXPECT_EQ(type.GetAlpha(), 0.25f) << "a short read changes nothing";
}

TEST(BlitTypeTest, SeventeenObjectsInCreationOrder) {
    const BlitTypeObjects& o = GetBlitTypes();
    // Ids follow this order: id 0 is the amplify-light blend and id 16 the transparent mask; ids
    // outside 0..16 give null.
    const CBlitType* inOrder[kBlitTypeCount] = {
        o.blendAmplifyLight,
        o.blitAsShadow,
        o.blendBlackBias,
        o.blendTestLight,
        o.filteredScale,
        o.defaultBlit,
        o.normalScale,
        o.screenBrightness,
        o.screenBrighten,
        o.screenDarken,
        o.screenBrightenAlt,
        o.screenDarkenAlt,
        o.tile,
        o.textureWrap,
        o.textureWrapX,
        o.textureWrapY,
        o.transparentMask,
    };
    std::set<const CBlitType*> distinct;
    for (int id = 0; id < kBlitTypeCount; ++id) {
        ASSERT_NE(inOrder[id], nullptr) << id;
        EXPECT_EQ(GetBlitTypeById(id), inOrder[id]) << id;
        distinct.insert(inOrder[id]);
        // Only the two scaling types report IsUnscaled as false; the other fifteen report true.
        const bool scaling = inOrder[id] == o.filteredScale || inOrder[id] == o.normalScale;
        EXPECT_EQ(inOrder[id]->IsUnscaled(), !scaling) << id;
    }
    // The set's size proves that no two ids share an object.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kBlitTypeCount));
    EXPECT_EQ(GetBlitTypeById(-1), nullptr);
    EXPECT_EQ(GetBlitTypeById(kBlitTypeCount), nullptr);
    EXPECT_EQ(&GetDefaultBlit(), o.defaultBlit);
}

TEST(BlitTypeTest, NamedListHoldsTheSixChoosableTypesInOrder) {
    const BlitTypeObjects& o = GetBlitTypes();
    CNamedValueList& list = GetBlitTypeList();
    struct Entry {
        const char* name;
        const CBlitType* object;
    };
    const Entry expected[] = {
        {"Blend Amplify Light", o.blendAmplifyLight},
        {"Blit As Shadow", o.blitAsShadow},
        {"Blend Black Bias", o.blendBlackBias},
        {"Blend Test Light", o.blendTestLight},
        {"Normal Scale", o.normalScale},
        {"Transparent Mask", o.transparentMask},
    };
    // Six of the seventeen types are listed by display name. List index i maps to the object that
    // GetListedBlitType(i) returns, and Find of each name gives that index back.
    ASSERT_EQ(list.GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(list.GetName(i), expected[i].name);
        EXPECT_EQ(GetListedBlitType(i), expected[i].object) << expected[i].name;
        EXPECT_EQ(list.Find(expected[i].name, -1), i);
    }
    EXPECT_EQ(list.Find("transparent mask", -1), 5) << "names compare case-insensitively";
    EXPECT_EQ(GetListedBlitType(6), nullptr);
    EXPECT_EQ(GetListedBlitType(-1), nullptr);
    // Every call returns the same list object.
    EXPECT_EQ(&GetBlitTypeList(), &list) << "one list";
}

TEST(BlitTypeTest, TheSharedTypesKeepTheirFactorUntilChanged) {
    BuildAlphaTables();
    // Index 5 of the list is the transparent mask, the same object GetBlitTypes holds, so a factor
    // set through one is read through the other.
    CBlitType* mask = GetListedBlitType(5);
    mask->SetAlpha(0.5f);
    EXPECT_EQ(GetBlitTypes().transparentMask->GetAlphaByte(), 128);
    // These objects are shared by every test in the process, so the factor goes back to 1.0 for
    // later tests that expect the opaque default.
    mask->SetAlpha(1.0f);
}

TEST(BlitTypeTest, DefaultBlitRegistersItsNineteenRoutines) {
    // Forcing plain routines around the constructor makes registration pick the
    // processor-independent routine for each pair. It is switched off straight after, so later
    // constructions choose by processor again.
    SetForcePlainRoutines(true);
    CDefaultBlit type;
    SetForcePlainRoutines(false);
    struct Row {
        int sb, ss, db, ds;
        BlitterRoutine routine;
    };
    // Registration order is table order. First come the 14 raw pairs by source depth, then
    // destination depth, with no 32-to-8 or 32-to-16 routine. Then come the run-length ones:
    // storage 2 for 8-bit sources and 4 for 16-bit sources.
    const Row expected[] = {
        {8, 0, 8, 0, &Blit8To8},        {8, 0, 16, 0, &Blit8To16},      {8, 0, 24, 0, &Blit8To24},
        {8, 0, 32, 0, &Blit8To32},      {16, 0, 8, 0, &Blit16To8},      {16, 0, 16, 0, &Blit16To16},
        {16, 0, 24, 0, &Blit16To24},    {16, 0, 32, 0, &Blit16To32},    {24, 0, 8, 0, &Blit24To8},
        {24, 0, 16, 0, &Blit24To16},    {24, 0, 24, 0, &Blit24To24},    {24, 0, 32, 0, &Blit24To32},
        {32, 0, 24, 0, &Blit32To24},    {32, 0, 32, 0, &Blit32To32},    {8, 2, 8, 0, &BlitRle8To8},
        {8, 2, 16, 0, &BlitRle8To16},   {16, 4, 16, 0, &BlitRle16To16}, {16, 4, 24, 0, &BlitRle16To24},
        {16, 4, 32, 0, &BlitRle16To32},
    };
    const CBlitterEntryArray& entries = type.GetEntries();
    ASSERT_EQ(entries.GetCount(), 19);
    for (int i = 0; i < 19; ++i) {
        const BlitterEntry& e = entries[i];
        EXPECT_EQ(e.sourceBits, expected[i].sb) << i;
        EXPECT_EQ(e.sourceStorage, expected[i].ss) << i;
        EXPECT_EQ(e.destinationBits, expected[i].db) << i;
        EXPECT_EQ(e.destinationStorage, expected[i].ds) << i;
        EXPECT_EQ(e.routine, expected[i].routine) << i;
    }
}

TEST(BlitTypeTest, DefaultBlitChoosesTheRunLength16RoutineByProcessor) {
    SetForcePlainRoutines(true);
    CDefaultBlit plain;
    SetForcePlainRoutines(false);
    CDefaultBlit chosen;
    auto rle = FrameWithFlags(16, kFrameStorageLayered);
    auto raw = FrameWithFlags(16, 0);
    EXPECT_EQ(plain.FindBlitter(*rle, *raw), &BlitRle16To16);
    // Only the run-length 16-to-16 entry depends on the processor: with MMX the constructor
    // registers the MMX variant, otherwise the plain one.
    EXPECT_EQ(chosen.FindBlitter(*rle, *raw), CpuHasMMX() ? &BlitRle16To16MMX : &BlitRle16To16);
    EXPECT_EQ(chosen.FindBlitter(*raw, *raw), &Blit16To16) << "the plain 16-bit copy whatever the processor";
}

TEST(BlitTypeTest, DefaultBlitHasNoRoutineForMissingPairs) {
    CBlitType& type = GetDefaultBlit();
    auto raw32 = FrameWithFlags(32, 0);
    auto raw16 = FrameWithFlags(16, 0);
    auto raw8 = FrameWithFlags(8, 0);
    auto rle24 = FrameWithFlags(24, kFrameStorageLayered);
    auto raw24 = FrameWithFlags(24, 0);
    // The shared default type has no 32-to-16, 32-to-8 or run-length 24-bit routine, so these
    // lookups give null.
    EXPECT_EQ(type.FindBlitter(*raw32, *raw16), nullptr);
    EXPECT_EQ(type.FindBlitter(*raw32, *raw8), nullptr);
    EXPECT_EQ(type.FindBlitter(*rle24, *raw24), nullptr);
}

}  // namespace
