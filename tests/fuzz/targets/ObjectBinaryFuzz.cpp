// The binary object form with every property kind, the embedded frame included: read, drawn,
// copied and written back in both forms.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Only an object whose binary form reads back is drawn and round-tripped. An input the reader
// rejects ends the entry there, so the later steps only ever see objects the reader accepted.
void FuzzObjectBinary(const uint8_t* data, size_t size) {
    auto stream = fuzz::ObjectStreamOver(data, size);
    CFuzzEveryKind object;
    if (object.ReadBinary(*stream)) {
        fuzz::ExerciseFrame(object.picture);
        fuzz::RoundTripObject(object);
    }
}

// There are three seeds, each made by the writer itself. The first is an object at its reset
// values. The second has every property kind set, a picture and an embedded child. The third is a
// CTestPair.
std::vector<std::string> ObjectBinarySeeds() {
    std::vector<std::string> seeds;
    CFuzzEveryKind plain;
    plain.ResetProperties();
    seeds.push_back(WriteObjectBinary(plain));

    CFuzzEveryKind full;
    full.ResetProperties();
    full.speed = 4;
    full.name = "Named";
    full.fraction = 0.5f;
    full.tint = CColor(1, 2, 3, 4);
    // A 3×2 frame at depth 16 gives the embedded frame record real pixel rows. Only its first byte
    // is marked.
    full.picture.Create(3, 2, 16);
    full.picture.GetPixels()[0] = 0x7F;
    full.child = new CTestBase;
    full.child->ResetProperties();
    seeds.push_back(WriteObjectBinary(full));

    CTestPair pair;
    pair.ResetProperties();
    seeds.push_back(WriteObjectBinary(pair));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("object-binary", FuzzObjectBinary, ObjectBinarySeeds);
