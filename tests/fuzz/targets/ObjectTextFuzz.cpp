// The text object form: an object of the class the text names (every property kind, the embedded
// frame's hexadecimal rows included), read, drawn and written back in both forms.
#include <string>
#include <vector>

#include "engine/object/ClassDescriptor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzObjectText(const uint8_t* data, size_t size) {
    {
        auto stream = fuzz::ObjectStreamOver(data, size);
        CFuzzEveryKind object;
        if (object.ReadText(*stream)) {
            fuzz::ExerciseFrame(object.picture);
            fuzz::RoundTripObject(object);
        }
    }
    // The file loader creates whatever registered class the text names.
    const std::string path = fuzz::WriteFile("object.txt", data, size);
    std::unique_ptr<CObject> loaded(LoadObjectFromFile(path.c_str(), kOpenLiteral, false));
    if (loaded != nullptr) {
        fuzz::RoundTripObject(*loaded);
    }
}

std::vector<std::string> ObjectTextSeeds() {
    std::vector<std::string> seeds;
    CFuzzEveryKind plain;
    plain.ResetProperties();
    seeds.push_back(WriteObjectText(plain));

    CFuzzEveryKind full;
    full.ResetProperties();
    full.speed = 4;
    full.name = "Named";
    full.yPosition = 0xFFFFFFFFu;
    full.tint = CColor(1, 2, 3, 4);
    full.picture.Create(3, 2, 8);
    full.picture.GetPixels()[1] = 0x7F;
    full.child = new CTestBase;
    full.child->ResetProperties();
    seeds.push_back(WriteObjectText(full));

    CTestPair pair;
    pair.ResetProperties();
    seeds.push_back(WriteObjectText(pair));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("object-text", FuzzObjectText, ObjectTextSeeds);
