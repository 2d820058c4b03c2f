// Registration of the test-only classes: the pattern every persistent class follows.
#include "tests/engine/object/TestClasses.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/FileBuf.h"

// Registers the six test classes, each with its parent class and a version number, then fills each
// class descriptor's property list in the order its AddProperty calls run. A shared colour list
// and a Bonus extension property are created lazily in function-local statics, and Bonus is
// attached to CTestBase during static initialisation. The remaining helpers serialise an object
// into a string through a fresh memory stream, or wrap a string in a readable memory stream, so
// tests can round-trip objects without touching disk.
CAROMBLE_REGISTER_CLASS(CTestPart, CObject, 0.0f)
CAROMBLE_REGISTER_CLASS(CTestBase, CObject, 1.0f)
CAROMBLE_REGISTER_CLASS(CTestDerived, CTestBase, 2.0f)
CAROMBLE_REGISTER_ABSTRACT_CLASS(CTestAbstract, CObject, 0.0f)
CAROMBLE_REGISTER_CLASS(CTestUnrelated, CObject, 0.0f)
CAROMBLE_REGISTER_CLASS(CTestPair, CObject, 1.0f)

CNamedValueList& TestColourList() {
    // The list is built once, on the first call, and the heap object is never deleted. References
    // handed out therefore stay valid even during static destruction, and every later call returns
    // the same list.
    static CNamedValueList* list = [] {
        auto* colours = new CNamedValueList;
        colours->Add("Red", 0);
        colours->Add("Green", 0);
        colours->Add("Blue", 0);
        return colours;
    }();
    return *list;
}

// The function-local static makes AddPropertyToClass run only on the first call. Every later call
// returns that same descriptor, so Bonus is attached to CTestBase once, however often this
// function is called.
CPropertyDescriptor* TestBonusProperty() {
    static CPropertyDescriptor* bonus =
        AddPropertyToClass(new CIntProperty("Bonus", StorageField<int32_t>(), 0, 0, nullptr, 0, 0),
                           CTestBase::GetStaticClassDescriptor(), "Extra points");
    return bonus;
}

namespace {
// Attached during static initialisation, like every extension property.
[[maybe_unused]] CPropertyDescriptor* const bonusAttached = TestBonusProperty();
}  // namespace

void CTestPart::BuildPropertyList() {
    GetStaticClassDescriptor()->AddProperty(
        std::make_unique<CIntProperty>("Size", FieldOf(&CTestPart::size), 1, 3, nullptr, 0, 0));
}

void CTestBase::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CIntProperty>("Movement/Speed", FieldOf(&CTestBase::speed), 1, 5, nullptr, 0, 10));
    d->AddProperty(std::make_unique<CBoolProperty>("Enabled", FieldOf(&CTestBase::enabled), 0, 1, nullptr));
    d->AddProperty(std::make_unique<CStringProperty>("Name", FieldOf(&CTestBase::name), 1, "Base", nullptr));
    // GetLastProperty returns the Name property just added, so this line must stay directly after
    // that AddProperty or the description lands on a different property.
    d->GetLastProperty()->SetDescription("What the object is called");
}

void CTestDerived::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CLongProperty>("Edge", FieldOf(&CTestDerived::edge), 0, -1, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Solid", FieldOf(&CTestDerived::flags), 4, 0, 1, nullptr));
    d->AddProperty(std::make_unique<CBitFlagProperty>("Hidden", FieldOf(&CTestDerived::flags), 1, 0, 0, nullptr));
    const CIntPair origin{3, 4};
    d->AddProperty(
        std::make_unique<CIntPointProperty>("Position", FieldOf(&CTestDerived::position), 0, &origin, nullptr));
    d->AddProperty(std::make_unique<CFloatPointProperty>("Scale", FieldOf(&CTestDerived::scale), 0, nullptr, nullptr));
    auto y = std::make_unique<CUIntPropertyWithUnits>("Y Position", "Pixels from top",
                                                      FieldOf(&CTestDerived::yPosition), 0, 0xFFFFFFFFu, nullptr, 0, 0);
    // The value name is added before std::move, since y is empty once it has been moved into the
    // descriptor; Fraction below follows the same order.
    y->AddValueName(0xFFFFFFFFu, "Center");
    d->AddProperty(std::move(y));
    auto fraction = std::make_unique<CFloatProperty>("Fraction", FieldOf(&CTestDerived::fraction), 0, 0.25f, nullptr,
                                                     0.0f, 1.0f, 0.1f);
    fraction->AddValueName(0.5f, "Half");
    d->AddProperty(std::move(fraction));
    d->AddProperty(
        std::make_unique<CInt64Property>("Start Time", FieldOf(&CTestDerived::startTime), 0, 0, nullptr, 0, 0));
    // The enumeration points at the shared list from TestColourList, which lives for the whole
    // process.
    d->AddProperty(std::make_unique<CListEnumProperty>("Colour", FieldOf(&CTestDerived::colour), &TestColourList(), 0,
                                                       "Green", nullptr, 0));
    d->AddProperty(
        std::make_unique<CStringPropertyLocalized>("Title", FieldOf(&CTestDerived::title), 0, "Untitled", nullptr));
    d->AddProperty(std::make_unique<CCStringProperty>("Label", FieldOf(&CTestDerived::label), 0, nullptr, nullptr));
    d->AddProperty(std::make_unique<COwnedObjectProperty>(
        "Child", FieldOf(&CTestDerived::child), CTestBase::GetStaticClassDescriptor(), 0, nullptr, nullptr, nullptr));
    d->AddProperty(std::make_unique<CEmbeddedObjectProperty>("Part", FieldOf(&CTestDerived::part), 0));
    // Values names count, capacity and pointer fields. Words and Parts pass NoField for capacity,
    // so only their count and pointer fields describe the array.
    d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Values",
        CArrayFields{FieldOf(&CTestDerived::valueCount), FieldOf(&CTestDerived::valueCapacity),
                     FieldOf(&CTestDerived::values)},
        false, std::make_unique<CIntProperty>("Value", StorageField<int32_t>(), 0, 7, nullptr, 0, 0), 0, nullptr));
    d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Words", CArrayFields{FieldOf(&CTestDerived::wordCount), NoField<uint32_t>(), FieldOf(&CTestDerived::words)},
        true, std::make_unique<CStringProperty>("Word", StorageField<CString>(), 0, "", nullptr), 0, nullptr));
    d->AddProperty(std::make_unique<CObjectArrayProperty>(
        "Parts", CArrayFields{FieldOf(&CTestDerived::partCount), NoField<uint32_t>(), FieldOf(&CTestDerived::parts)},
        CTestPart::GetStaticClassDescriptor(), 0, nullptr));
}

void CTestAbstract::BuildPropertyList() {}

// Its Speed is a float named plainly "Speed", while CTestBase's integer speed is registered as
// "Movement/Speed".
void CTestUnrelated::BuildPropertyList() {
    GetStaticClassDescriptor()->AddProperty(
        std::make_unique<CFloatProperty>("Speed", FieldOf(&CTestUnrelated::speed), 0, 1.0f, nullptr, 0.0f, 0.0f, 1.0f));
}

void CTestPair::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CIntProperty>("First", FieldOf(&CTestPair::first), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CIntProperty>("Second", FieldOf(&CTestPair::second), 0, 0, nullptr, 0, 0));
}

// Sizes the buffer from GetSize and seeks to 0, because a writer leaves the position at the end.
// It then shrinks the string to the count Read actually returned, so a short read leaves no
// trailing zero bytes.
std::string ContentOf(CFileStream& stream) {
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0);
    bytes.resize(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

std::string WriteObjectText(CObject& object) {
    CObjectFileStream stream;
    // A fresh memory buffer opened for create and write, so the result holds only this object's
    // text.
    stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite);
    object.WriteText(stream);
    return ContentOf(stream);
}

std::string WriteObjectBinary(CObject& object) {
    CObjectFileStream stream;
    stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite);
    object.WriteBinary(stream);
    return ContentOf(stream);
}

// Copies the bytes into a malloc'd buffer, so the stream never reads from the caller's string. The
// extra byte keeps the allocation non-zero even for an empty string, and the stream is returned in
// read mode.
std::unique_ptr<CObjectFileStream> StreamOver(const std::string& bytes) {
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    auto stream = std::make_unique<CObjectFileStream>();
    stream->AttachMemoryStream(std::make_unique<CMemoryFileBuf>(copy, static_cast<uint32_t>(bytes.size())), kOpenRead);
    return stream;
}
