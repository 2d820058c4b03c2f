// The text object format: a class line, a brace block and one name=value line per property.
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/Object.h"
#include "engine/object/ObjectFile.h"
#include "engine/object/PropertyDescriptor.h"
#include "engine/object/ReadDamageMode.h"
#include "engine/object/TextLines.h"

// Properties with empty names or that ShouldWrite rejects get no line, so reading them back leaves
// their defaults; custom text goes inside the braces, before the "}" that ReadTextBlock needs.
void CObject::WriteText(CFileStream& stream) {
    const CClassDescriptor* descriptor = GetClassDescriptor();
    stream.WriteLine(descriptor->GetName());
    stream.WriteLine("{");
    stream.Indent();
    for (uint32_t i = 0; i < descriptor->GetPropertyCount(); ++i) {
        const CPropertyDescriptor* property = descriptor->GetProperty(i);
        if (property->GetName().IsEmpty() || !property->ShouldWrite(this)) {
            continue;
        }
        stream.WriteText(property->GetName());
        stream.WriteText("=");
        property->WriteText(this, stream);
    }
    WriteCustomText(stream);
    stream.Unindent();
    stream.WriteLine("}");
}

// The flag tells the caller whether any name=value pair was read, even when the block then fails;
// owned-object reads use it to drop objects made only of defaults.
bool CObject::ReadText(CFileStream& stream, bool* readAny) {
    bool anyLine = false;
    // Every false below is damage: where the reads stop at damage, nothing after it is read.
    const bool read = ReadTextBlock(stream, &anyLine);
    if (readAny != nullptr) {
        *readAny = anyLine;
    }
    if (!read) {
        MarkReadDamaged(&stream);
    }
    return read;
}

bool CObject::ReadTextBlock(CFileStream& stream, bool* readAny) {
    const CObjectNestingGuard nesting;
    if (nesting.IsTooDeep()) {
        // The block is passed over without recursion, so where the reads report, the reader of the
        // outer block goes on after it.
        (void)SkipValueBlock(stream);
        return false;
    }
    const CClassDescriptor* descriptor = GetClassDescriptor();
    auto* objectStream = dynamic_cast<CObjectFileStream*>(&stream);

    char line[kTextLineSize];
    const char* read = ReadTrimmedLine(stream, line, sizeof line);
    if (read == nullptr) {
        return false;
    }
    // A class line may come before "{" only when it names this object's class or a base of it; a
    // derived object thus reads a block written under its base class name.
    if (std::strcmp(read, "{") != 0) {
        // A block that does not open leaves the lines that follow to no reader in step with them.
        const CClassDescriptor* named = CClassRegistry::Get().FindClass(read);
        if (named == nullptr || !descriptor->IsDerivedFrom(named)) {
            return false;
        }
        read = ReadTrimmedLine(stream, line, sizeof line);
        if (read == nullptr || std::strcmp(read, "{") != 0) {
            return false;
        }
    }

    int pairs = 0;
    bool firstWasLocation = false;
    while ((read = ReadTrimmedLine(stream, line, sizeof line)) != nullptr) {
        if (read[0] == '}') {
            // Any line starting with "}" ends the block, but only a lone "}" counts as success.
            return std::strcmp(read, "}") == 0;
        }
        if (read[0] == '{') {
            CString text;
            text.Format(
                "Found unexpected '{' while parsing class \"%s\".  ReadCustomProperties was likely "
                "overridden without calling through to the base class for unhandled properties.",
                descriptor->GetName());
            ReportTextFault(&stream, "Fatal Error", text);
            return false;
        }
        CNameValueLine pair(read);
        if (!pair.IsValid()) {
            continue;
        }
        ++pairs;
        *readAny = true;
        const char* name = pair.Name();
        // An id counts only as the first pair, or the second after a list location line; anywhere
        // else "Object ID" is looked up as a property.
        if (CompareNoCase(name, "Object ID") == 0 && (pairs == 1 || (pairs == 2 && firstWasLocation))) {
            if (objectStream != nullptr) {
                objectStream->GetReferenceTable().RegisterLoadedObject(ParsePrefixedInt32(pair.Value()), this);
            }
            continue;
        }
        const CPropertyDescriptor* property = descriptor->FindProperty(name);
        if (property == nullptr) {
            // "OldClass::Name" lines of renamed classes still reach the property.
            if (const char* colons = std::strstr(name, "::")) {
                name = colons + 2;
                property = descriptor->FindProperty(name);
            }
        }
        if (property != nullptr) {
            // The result of FromText is not checked; a failure shows up only through the damage
            // mark checked below.
            property->FromText(this, pair.Value(), &stream);
        } else if (CompareNoCase(name, "Referenced Object List Location") == 0) {
            if (objectStream != nullptr) {
                objectStream->GetReferenceTable().ReadTextList(pair.Value());
            }
            if (pairs == 1) {
                firstWasLocation = true;
            }
        } else {
            ReadCustomProperties(name, pair.Value(), &stream);
        }
        if (IsReadDamaged(&stream)) {
            return false;
        }
    }
    // Running out of lines before the closing brace is damage, like every other false.
    return false;
}
