/*
 * Exercises the class registry and class descriptors: combined versions and property counts,
 * inherited property clones, derivation and display names, lookup of classes and properties by
 * name, re-registration by version, extension properties, and object creation including fatal
 * exits. Most tests use the process-wide registry from CClassRegistry::Get(), and its state
 * carries over between tests. The name-lookup test leaves it sorted, and the property test gives a
 * CTestPair property an alternate name. Tests that add or replace classes build a registry of
 * their own from MakeRoot descriptors, so the shared one is left alone.
 */
#include "engine/object/ClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/object/ClassDescriptor.h"
#include "engine/object/PropertyList.h"
#include "tests/engine/object/TestClasses.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A root descriptor of its own for registries local to a test (no class of the program sees it).
CClassDescriptor* MakeRoot(const char* name, float version) {
    // Each call returns a new parentless heap descriptor that the caller must delete unless a
    // registry keeps it; the tests delete only the ones never added, refused or replaced.
    return new CClassDescriptor(nullptr, name, version, CClassDescriptor::NoParent(), 16, false, CClassFactories{},
                                nullptr);
}

// Each row gives a class's expected version, inherited property count and total property count;
// for CTestDerived the version is 2 + 112 + 129 = 243, using CObject's 7 and CTestBase's 43.
TEST(ClassRegistryTest, CombinedVersionsFollowPropertiesAndParents) {
    struct Case {
        CClassDescriptor* descriptor;
        float version;
        uint32_t inherited;
        uint32_t count;
    };
    const Case cases[] = {
        {CObject::GetStaticClassDescriptor(), 7.0f, 0, 1},
        {CClassThatCanNotBeConstructedOrDerivedFrom::GetStaticClassDescriptor(), 21.0f, 1, 1},
        {CTestPair::GetStaticClassDescriptor(), 36.0f, 1, 3},
        {CTestAbstract::GetStaticClassDescriptor(), 21.0f, 1, 1},
        {CTestBase::GetStaticClassDescriptor(), 43.0f, 1, 4},
        {CTestDerived::GetStaticClassDescriptor(), 2.0f + 7.0f * 16 + 3.0f * 43.0f, 4, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor->GetName());
        EXPECT_EQ(c.descriptor->GetVersion(), c.version);
        // CTestDerived inherits all 4 of CTestBase's properties, and CTestBase the single one of
        // CObject.
        EXPECT_EQ(c.descriptor->GetInheritedCount(), c.inherited);
        EXPECT_EQ(c.descriptor->GetPropertyCount(), c.count);
        // GetCount reports the same total as GetPropertyCount, only as an int.
        EXPECT_EQ(c.descriptor->GetCount(), static_cast<int>(c.count));
    }
    // Inherited properties come first at their parent's indexes, so index 0 of CTestDerived is
    // CObject's only property.
    EXPECT_STREQ(CTestDerived::GetStaticClassDescriptor()->GetName(0), "Dynamic Properties");
    EXPECT_EQ(CTestDerived::GetStaticClassDescriptor()->GetObjectSize(), sizeof(CTestDerived));
}

TEST(ClassRegistryTest, InheritedPropertiesAreClonesOfTheParents) {
    const CClassDescriptor* base = CTestBase::GetStaticClassDescriptor();
    const CClassDescriptor* derived = CTestDerived::GetStaticClassDescriptor();
    // Each parent property sits at the same index in the child as a separate object with the same
    // name.
    for (uint32_t i = 0; i < base->GetPropertyCount(); ++i) {
        EXPECT_NE(base->GetProperty(i), derived->GetProperty(i));
        EXPECT_EQ(base->GetProperty(i)->GetName(), derived->GetProperty(i)->GetName());
    }
    // Registration links both ways: the child points at its parent and appears in the parent's
    // subclass list.
    EXPECT_EQ(derived->GetParent(), base);
    const auto& subclasses = base->GetSubclasses();
    EXPECT_NE(std::find(subclasses.begin(), subclasses.end(), derived), subclasses.end());
}

TEST(ClassRegistryTest, DerivationAndDisplayNames) {
    const CClassDescriptor* base = CTestBase::GetStaticClassDescriptor();
    const CClassDescriptor* derived = CTestDerived::GetStaticClassDescriptor();
    // IsDerivedFrom holds for the class itself and for a null argument and follows the chain up to
    // CObject, but fails toward a subclass or an unrelated class.
    EXPECT_TRUE(derived->IsDerivedFrom(base));
    EXPECT_TRUE(derived->IsDerivedFrom(derived));
    EXPECT_TRUE(derived->IsDerivedFrom(nullptr));
    EXPECT_TRUE(base->IsDerivedFrom(CObject::GetStaticClassDescriptor()));
    EXPECT_FALSE(base->IsDerivedFrom(derived));
    EXPECT_FALSE(base->IsDerivedFrom(CTestUnrelated::GetStaticClassDescriptor()));

    CString name;
    // With the prefix "Test", CTestDerived displays as "Derived"; "Cabbage" begins with C yet
    // comes back whole when no prefix is given.
    derived->GetDisplayName(&name, "Test");
    EXPECT_EQ(name, "Derived");
    CClassDescriptor* plain = MakeRoot("Cabbage", 0.0f);
    plain->GetDisplayName(&name, nullptr);
    EXPECT_EQ(name, "Cabbage");
    // plain was never added to a registry, so the test deletes it.
    delete plain;
}

TEST(ClassRegistryTest, FindClassByNameCaseAndCPrefix) {
    CClassRegistry& registry = CClassRegistry::Get();
    // The same lookups run before and after sorting, so both search paths must give the same
    // answers.
    for (bool sorted : {false, true}) {
        if (sorted) {
            registry.SortByName();
        }
        // -2 is neither a valid index nor the miss value -1, so the checks show that FindClass
        // wrote the out-parameter.
        int index = -2;
        EXPECT_EQ(registry.FindClass("CTestBase", &index), CTestBase::GetStaticClassDescriptor());
        EXPECT_GE(index, 0);
        // Matching ignores case, and a name without the leading C is found by retrying it with "C"
        // in front.
        EXPECT_EQ(registry.FindClass("ctestbase"), CTestBase::GetStaticClassDescriptor());
        EXPECT_EQ(registry.FindClass("TestBase"), CTestBase::GetStaticClassDescriptor());
        EXPECT_EQ(registry.FindClass("CNoSuchClass", &index), nullptr);
        EXPECT_EQ(index, -1);
        // A 1000-character name from a file is retried with "C" in front, whole.
        const std::string longName(1000, 'x');
        // No class has this name, so the lookup gives nullptr in both modes.
        EXPECT_EQ(registry.FindClass(longName.c_str()), nullptr);
    }
    // SortByName leaves the process-wide registry sorted for every later test in the process.
    EXPECT_TRUE(registry.IsSorted());
}

TEST(ClassRegistryTest, AlternateNamesLastAddedWinsWhileUnsorted) {
    CClassRegistry registry;
    CClassDescriptor* first = MakeRoot("CFirst", 0.0f);
    CClassDescriptor* second = MakeRoot("CSecond", 0.0f);
    first->SetAlternateName("Shared");
    second->SetAlternateName("Shared");
    EXPECT_TRUE(registry.AddClass(first, nullptr));
    EXPECT_TRUE(registry.AddClass(second, nullptr));
    // While the registry is unsorted, a shared alternate name resolves to the descriptor added
    // last; "CShared" matches neither descriptor.
    EXPECT_EQ(registry.FindClass("Shared"), second);
    EXPECT_EQ(registry.FindClass("CShared"), nullptr);
}

TEST(ClassRegistryTest, ReRegistrationNeedsAHigherVersion) {
    CClassRegistry registry;
    CClassDescriptor* old = MakeRoot("CThing", 1.0f);
    CClassDescriptor* same = MakeRoot("CThing", 1.0f);
    // 1.0001f lies only slightly above 1.0f, but it still compares greater, and that is enough to
    // replace.
    CClassDescriptor* newer = MakeRoot("CThing", 1.0001f);
    CClassDescriptor* broken = MakeRoot("CThing", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(registry.AddClass(old, nullptr));
    registry.SortByName();
    // An equal version is refused, and the refusal leaves the sorted flag set.
    EXPECT_FALSE(registry.AddClass(same, nullptr));
    EXPECT_TRUE(registry.IsSorted());
    // An accepted replacement keeps a single entry for the name but clears the sorted flag.
    EXPECT_TRUE(registry.AddClass(newer, nullptr));
    EXPECT_FALSE(registry.IsSorted());
    EXPECT_EQ(registry.GetCount(), 1);
    // "thing" reaches CThing through both the case-insensitive match and the C-prefix retry.
    EXPECT_EQ(registry.FindClass("thing"), newer);
    EXPECT_TRUE(registry.AddClass(broken, nullptr));  // an unordered comparison counts as newer
    EXPECT_EQ(registry.FindClass("CThing"), broken);
    // Refused and replaced descriptors are not the registry's.
    delete old;
    delete same;
    // broken is still in the local registry at the end, so it is not deleted here.
    delete newer;
}

TEST(ClassRegistryTest, FindPropertyByNameAlternateNameAndIndex) {
    CClassDescriptor* derived = CTestDerived::GetStaticClassDescriptor();
    int index = -2;
    for (uint32_t i = 0; i < derived->GetPropertyCount(); ++i) {
        // For every property, looking it up by its own name returns it and writes its position to
        // index.
        EXPECT_EQ(derived->FindProperty(derived->GetProperty(i)->GetName(), &index), derived->GetProperty(i));
        EXPECT_EQ(index, static_cast<int>(i));
    }
    // Property lookup also ignores case: "SPEED" finds property 1, whose group is Movement.
    EXPECT_EQ(derived->FindProperty("SPEED", &index), derived->GetProperty(1));
    EXPECT_EQ(derived->FindProperty("Nothing", &index), nullptr);
    EXPECT_EQ(index, -1);
    // The group is not part of the name.
    EXPECT_EQ(derived->FindProperty("Movement/Speed"), nullptr);
    EXPECT_EQ(derived->GetProperty(1)->GetGroup(), "Movement");

    CClassDescriptor* pair = CTestPair::GetStaticClassDescriptor();
    // This alternate name is set on the shared CTestPair descriptor and stays for the rest of the
    // process; lookup by it ignores case too.
    pair->GetProperty(2)->SetAlternateName("Latter");
    EXPECT_EQ(pair->FindProperty("latter", &index), pair->GetProperty(2));
    EXPECT_EQ(index, 2);
}

TEST(ClassRegistryTest, ExtensionPropertiesReachEverySubclass) {
    CPropertyDescriptor* bonus = TestBonusProperty();
    EXPECT_TRUE(bonus->IsExtension());
    // The extension is found, ignoring case, on CTestBase and on its subclass CTestDerived, but
    // not on CTestPart.
    EXPECT_EQ(CTestBase::GetStaticClassDescriptor()->GetExtensionList()->FindProperty("bonus"), bonus);
    EXPECT_EQ(CTestDerived::GetStaticClassDescriptor()->GetExtensionList()->FindProperty("Bonus"), bonus);
    EXPECT_EQ(CTestPart::GetStaticClassDescriptor()->GetExtensionList()->FindProperty("Bonus"), nullptr);
    EXPECT_TRUE(CPropertyList::GetOwningList().Contains(bonus));
    EXPECT_EQ(bonus->GetDescription(), "Extra points");
}

TEST(ClassRegistryTest, CreateObjectMakesTheNamedClass) {
    // "TestDerived" lacks the C and is still resolved; the caller owns the object and deletes it.
    CObject* object = CClassRegistry::Get().CreateObject("TestDerived", 0, -1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassDescriptor(), CTestDerived::GetStaticClassDescriptor());
    delete object;

    // CreateArray builds 3 CTestPart elements. Element 2 is reached through ElementOf and takes
    // its default size 3 after ResetProperties. The block is freed with DeleteArray, not delete.
    CObject* array = CTestPart::GetStaticClassDescriptor()->CreateArray(3, 0, -1);
    ASSERT_NE(array, nullptr);
    CTestPart::GetStaticClassDescriptor()->ElementOf(array, 2)->ResetProperties();
    EXPECT_EQ(static_cast<CTestPart*>(CTestPart::GetStaticClassDescriptor()->ElementOf(array, 2))->size, 3);
    CTestPart::GetStaticClassDescriptor()->DeleteArray(array);
}

TEST(ClassRegistryDeathTest, CreatingAnUnknownOrAbstractClassIsFatal) {
    // The dots are escaped because EXPECT_EXIT matches the message as a regular expression.
    const char* expected =
        "FATAL ERROR!: The executable or data file appears to have become corrupted\\. Please reinstall the product, "
        "or contact the vendor for assistance\\.";
    // An unknown name, an abstract class and CObject itself each end the process with exit code
    // 255 and this message.
    EXPECT_EXIT((void)CClassRegistry::Get().CreateObject("CNoSuchClass", 0, -1), ::testing::ExitedWithCode(255),
                expected);
    EXPECT_EXIT((void)CClassRegistry::Get().CreateObject("CTestAbstract", 0, -1), ::testing::ExitedWithCode(255),
                expected);
    EXPECT_EXIT((void)CClassRegistry::Get().CreateObject("CObject", 0, -1), ::testing::ExitedWithCode(255), expected);
}

}  // namespace
