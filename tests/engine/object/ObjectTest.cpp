/*
 * Checks CObject's property machinery through the test classes. Construction leaves fields zeroed,
 * while ResetProperties applies the declared defaults. CopyPropertiesFrom copies the properties
 * two classes share and resets the rest. Clone deep-copies owned objects, arrays and text.
 * Extension values live in a per-object CDynamicPropertyStore that is created on demand and
 * dropped on reset. Further tests cover descriptions built from flagged properties, the store's
 * order on removal, and resolvers that only store objects of a required class.
 */
#include "engine/object/Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/TextHelpers.h"
#include "engine/object/DynamicPropertyStore.h"
#include "engine/object/PropertyList.h"
#include "tests/engine/object/TestClasses.h"

namespace {

// Construction gives zeros, nulls and no dynamic store; the declared defaults appear only after
// ResetProperties.
TEST(ObjectTest, ConstructionLeavesDefaultsToResetProperties) {
    CTestDerived object;
    EXPECT_EQ(object.speed, 0);
    EXPECT_EQ(object.colour, 0);
    EXPECT_TRUE(object.name.IsEmpty());
    EXPECT_EQ(object.label, nullptr);
    EXPECT_EQ(object.child, nullptr);
    EXPECT_EQ(object.valueCount, 0u);
    EXPECT_EQ(object.values, nullptr);
    EXPECT_EQ(object.GetDynamicPropertyStore(), nullptr);

    object.ResetProperties();
    EXPECT_EQ(object.speed, 5);
    EXPECT_EQ(object.enabled, 1);
    EXPECT_EQ(object.name, "Base");
    EXPECT_EQ(object.edge, -1);
    EXPECT_EQ(object.flags, 4u);
    EXPECT_EQ(object.position.x, 3);
    EXPECT_EQ(object.position.y, 4);
    // Y Position resets to all bits set, which the writer text shows as Center.
    EXPECT_EQ(object.yPosition, 0xFFFFFFFFu);
    EXPECT_EQ(object.fraction, 0.25f);
    EXPECT_EQ(object.colour, 1);  // "Green", resolved only now
    EXPECT_EQ(object.title.first, "Untitled");
    EXPECT_EQ(object.title.second, "Untitled");
    EXPECT_EQ(object.part.size, 3);
}

TEST(ObjectTest, ObjectWithoutOwnPropertiesHasOnlyDynamicProperties) {
    // CTestAbstract adds no property of its own: its single inherited property, CObject's Dynamic
    // Properties, is its whole list.
    const CClassDescriptor* descriptor = CTestAbstract::GetStaticClassDescriptor();
    EXPECT_EQ(descriptor->GetInheritedCount(), 1u);
    EXPECT_EQ(descriptor->GetPropertyCount(), 1u);
    CTestAbstract object;
    EXPECT_EQ(object.GetDynamicPropertyStore(), nullptr);
    EXPECT_EQ(object.Clone(), nullptr);  // an abstract class has no factory
}

// Copying works both ways across the hierarchy. Only properties both classes have are copied, and
// every other property of the target takes its default.
TEST(ObjectTest, CopyBetweenBaseAndDerivedSharesTheBaseProperties) {
    CTestDerived derived;
    derived.ResetProperties();
    derived.speed = 9;
    derived.name = "Derived copy";
    derived.edge = 77;

    CTestBase base;
    base.ResetProperties();
    base.CopyPropertiesFrom(derived);
    EXPECT_EQ(base.speed, 9);
    EXPECT_EQ(base.name, "Derived copy");

    base.speed = 2;
    derived.CopyPropertiesFrom(base);
    EXPECT_EQ(derived.speed, 2);
    EXPECT_EQ(derived.edge, -1);  // reset: the base has no such property

    CTestUnrelated unrelated;
    unrelated.speed = 0.5f;
    base.CopyPropertiesFrom(unrelated);  // shares only CObject's "Dynamic Properties": the rest is reset
    EXPECT_EQ(base.speed, 5);
}

TEST(ObjectTest, CloneCopiesOwnedNestedAndArrayValues) {
    CTestDerived original;
    original.ResetProperties();
    original.child = new CTestBase;
    original.child->ResetProperties();
    original.child->speed = 8;
    // Sized through the Values descriptor; the clone must then report a valueCount of 3.
    auto* values =
        static_cast<const CValueArrayProperty*>(CTestDerived::GetStaticClassDescriptor()->FindProperty("Values"));
    ASSERT_TRUE(values->Resize(&original, 3));
    original.values[2] = 42;
    original.part.size = 6;
    // The label is heap text, and the clone must hold an equal copy of it.
    original.label = DuplicateText("tag");

    CObject* copy = original.Clone();
    ASSERT_NE(copy, nullptr);
    auto* clone = static_cast<CTestDerived*>(copy);
    ASSERT_NE(clone->child, nullptr);
    // The clone's child is a new object with the same speed, not the original pointer.
    EXPECT_NE(clone->child, original.child);
    EXPECT_EQ(clone->child->speed, 8);
    EXPECT_EQ(clone->valueCount, 3u);
    EXPECT_EQ(clone->values[2], 42);
    EXPECT_EQ(clone->part.size, 6);
    EXPECT_STREQ(clone->label, "tag");
    delete copy;
}

TEST(ObjectTest, DescriptionShowsTheFirstTwoFlaggedProperties) {
    CTestBase base;
    base.ResetProperties();
    CString text;
    // With a null prefix the text is the class name without its leading C, then the first two
    // flagged property values, each followed by a space.
    base.GetDescription(&text, nullptr);
    EXPECT_EQ(text, "TestBase  5 ");  // "Dynamic Properties" (empty), then Speed; Name is the third

    // Only the empty "Dynamic Properties" is flagged here.
    CTestPair pair;
    // Passing "Test" also strips that prefix from the name, turning CTestPair into Pair.
    pair.GetDescription(&text, "Test");
    EXPECT_EQ(text, "Pair  ");
    EXPECT_EQ(base.GetMemorySize(), sizeof(CTestBase));
}

// CreateDynamicValue returns null once a value exists, while GetOrCreateDynamicValue returns the
// existing one. Copies carry the value, removal succeeds only once, and ResetProperties drops the
// whole store.
TEST(ObjectTest, ExtensionValuesLiveInTheStore) {
    CTestDerived object;
    CPropertyDescriptor* bonus = TestBonusProperty();
    EXPECT_FALSE(object.HasDynamicValue(bonus));
    // The first create also makes the store, which construction left null.
    auto* value = static_cast<int32_t*>(object.CreateDynamicValue(bonus));
    ASSERT_NE(value, nullptr);
    *value = 12;
    EXPECT_EQ(object.CreateDynamicValue(bonus), nullptr);
    EXPECT_EQ(object.GetOrCreateDynamicValue(bonus), value);
    EXPECT_EQ(bonus->FindDynamicValue(&object), value);

    CTestDerived other;
    other.CopyPropertiesFrom(object);
    ASSERT_TRUE(other.HasDynamicValue(bonus));
    EXPECT_EQ(*static_cast<int32_t*>(other.FindDynamicValue(bonus)), 12);

    EXPECT_TRUE(object.RemoveDynamicValue(bonus));
    EXPECT_FALSE(object.RemoveDynamicValue(bonus));
    // A store that exists but is empty writes no line.
    ASSERT_NE(object.GetDynamicPropertyStore(), nullptr);
    EXPECT_EQ(WriteObjectText(object).find("Dynamic Properties"), std::string::npos);

    // Resetting deletes the store itself, not just its values.
    other.ResetProperties();
    EXPECT_EQ(other.GetDynamicPropertyStore(), nullptr);
}

// Three creates in an empty store leave capacity exactly 3. Removing the middle entry shifts the
// later one down into its slot, keeping the order.
TEST(ObjectTest, StoreGrowsByTheArrayRule) {
    CDynamicPropertyStore store;
    // Three distinct descriptors, each given its own entry; no object is passed to Create.
    const CIntProperty properties[] = {{"A", StorageField<int32_t>(), 0, 0, nullptr, 0, 0},
                                       {"B", StorageField<int32_t>(), 0, 0, nullptr, 0, 0},
                                       {"C", StorageField<int32_t>(), 0, 0, nullptr, 0, 0}};
    for (const CIntProperty& property : properties) {
        ASSERT_NE(store.Create(nullptr, &property), nullptr);
    }
    EXPECT_EQ(store.GetCount(), 3u);
    EXPECT_EQ(store.GetCapacity(), 3u);
    EXPECT_TRUE(store.Remove(&properties[1]));
    EXPECT_EQ(store.GetAt(1).property, &properties[2]);
    store.Clear();
    EXPECT_EQ(store.GetCount(), 0u);
}

// The typed resolver writes the object into the target only if it is a CTestBase; otherwise it
// writes null. The null resolver writes null even for a valid object, and its required class is
// one no object can be.
TEST(ObjectTest, ResolversStoreOnlyObjectsOfTheRequiredClass) {
    CTestBase base;
    CTestUnrelated unrelated;
    CObject* target = &unrelated;
    CTypedReferenceResolver typed(&target, CTestBase::GetStaticClassDescriptor());
    typed.Resolve(&base);
    EXPECT_EQ(target, &base);
    typed.Resolve(&unrelated);
    EXPECT_EQ(target, nullptr);

    target = &base;
    CNullReferenceResolver never(&target);
    never.Resolve(&base);
    EXPECT_EQ(target, nullptr);
    EXPECT_STREQ(never.GetRequiredClass()->GetName(), "CClassThatCanNotBeConstructedOrDerivedFrom");
}

}  // namespace
