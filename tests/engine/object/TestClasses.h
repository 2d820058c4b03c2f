// Test-only persistent classes: a base, a derived class with every property kind, a part used as
// nested and array element, an abstract and an unrelated class, and one extension property.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ValueNameList.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/Object.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/ObjectProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/object/StringProperties.h"

class CTestPart : public CObject {
    CAROMBLE_OBJECT_CLASS(CTestPart)
public:
    CTestPart() { ConstructOwnProperties(); }
    ~CTestPart() override { DestructOwnProperties(); }

    int32_t size = 0;
};

class CTestBase : public CObject {
    CAROMBLE_OBJECT_CLASS(CTestBase)
public:
    CTestBase() { ConstructOwnProperties(); }
    ~CTestBase() override { DestructOwnProperties(); }

    int32_t speed = 0;
    uint8_t enabled = 0;
    CString name;
};

// Every kind this layer provides, in this order after the base's.
class CTestDerived : public CTestBase {
    CAROMBLE_OBJECT_CLASS(CTestDerived)
public:
    CTestDerived() { ConstructOwnProperties(); }
    ~CTestDerived() override { DestructOwnProperties(); }

    int32_t edge = 0;
    uint32_t flags = 0;
    CIntPair position{};
    CFloatPair scale{};
    uint32_t yPosition = 0;
    float fraction = 0.0f;
    int64_t startTime = 0;
    int32_t colour = 0;
    CStringPair title;
    char* label = nullptr;
    CTestBase* child = nullptr;
    CTestPart part;
    uint32_t valueCount = 0;
    uint32_t valueCapacity = 0;
    int32_t* values = nullptr;
    uint32_t wordCount = 0;
    CString* words = nullptr;
    uint32_t partCount = 0;
    CTestPart* parts = nullptr;
};

class CTestAbstract : public CObject {
    CAROMBLE_OBJECT_CLASS(CTestAbstract)
public:
    CTestAbstract() { ConstructOwnProperties(); }
    ~CTestAbstract() override { DestructOwnProperties(); }
};

// Shares a property name with the base but not its class.
class CTestUnrelated : public CObject {
    CAROMBLE_OBJECT_CLASS(CTestUnrelated)
public:
    CTestUnrelated() { ConstructOwnProperties(); }
    ~CTestUnrelated() override { DestructOwnProperties(); }

    float speed = 0.0f;
};

// Version 1.0, two own properties, directly below CObject: combined version 36.
class CTestPair : public CObject {
    CAROMBLE_OBJECT_CLASS(CTestPair)
public:
    CTestPair() { ConstructOwnProperties(); }
    ~CTestPair() override { DestructOwnProperties(); }

    int32_t first = 0;
    int32_t second = 0;
};

// The colour names of CTestDerived's enumeration: Red, Green, Blue.
CNamedValueList& TestColourList();
// "Bonus", an integer extension property of CTestBase (and so of CTestDerived).
CPropertyDescriptor* TestBonusProperty();

// The object's text block as the writer produces it.
std::string WriteObjectText(CObject& object);
// The object's binary form.
std::string WriteObjectBinary(CObject& object);
// A memory object stream over the bytes, at position 0.
std::unique_ptr<CObjectFileStream> StreamOver(const std::string& bytes);
// The whole content of a stream.
std::string ContentOf(CFileStream& stream);
