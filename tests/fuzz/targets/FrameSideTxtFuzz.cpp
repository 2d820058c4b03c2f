// A frame's side ".txt" file read as the frame list loads a frame: the object it names (a frame
// class, or anything else, which gives way to the list's default class), its load settings applied
// to the frame's TGA source, the frame drawn and the side object written back.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/StandAloneFrame.h"
#include "engine/graphics/TgaImage.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The TGA source of the frame: a small picture with a see-through corner.
const std::vector<uint8_t>& SourceTga() {
    static const std::vector<uint8_t> tga = [] {
        CFrame picture;
        picture.Create(7, 5, 32);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                uint8_t* p = picture.PixelAddress(x, y);
                p[0] = static_cast<uint8_t>(30 * x);
                p[1] = static_cast<uint8_t>(40 * y);
                p[2] = 200;
                p[3] = x + y == 0 ? 0 : 255;
            }
        }
        std::vector<uint8_t> file;
        (void)EncodeTGA(&picture, &file);
        return file;
    }();
    return tga;
}

// The data folder as it was, however the entry is left.
struct DataFolderScope {
    std::string before = GetDataFolder();
    ~DataFolderScope() { SetDataFolder(before.c_str()); }
};

void FuzzFrameSideTxt(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = std::filesystem::path(fuzz::WorkFolder()) / "Frame Data";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Resources");
    std::ofstream(folder / "Resources/Pic.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(SourceTga().data()), static_cast<std::streamsize>(SourceTga().size()));
    std::ofstream(folder / "Resources/Pic.txt", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    DataFolderScope scope;
    SetDataFolder(folder.string().c_str());
    CFrameLoadStep chain(kStepHead);
    GetDefaultLoadSteps().CopyInto(chain);
    std::unique_ptr<CObject> object(
        LoadFrameObject("Resources", "Pic", &chain, true, 0, CStandAloneFrame::GetStaticClassDescriptor()));
    auto* frame = dynamic_cast<CFrame*>(object.get());
    if (frame == nullptr) {
        return;
    }
    fuzz::ExerciseFrame(*frame);
    fuzz::RoundTripObject(*frame);
}

std::vector<std::string> FrameSideTxtSeeds() {
    std::vector<std::string> seeds;
    CStandAloneFrame frame;
    frame.ResetProperties();
    seeds.push_back(WriteObjectText(frame));
    std::string plain = seeds.back();
    const std::string rle = "Run Length Encode=1";
    if (const size_t at = plain.find(rle); at != std::string::npos) {
        plain.replace(at, rle.size(), "Run Length Encode=0");
        seeds.push_back(plain);
    }
    CFrame bare;
    bare.ResetProperties();
    seeds.push_back(WriteObjectText(bare));
    seeds.push_back("CScreenFrame\n{\n}\n");
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("frame-side-txt", FuzzFrameSideTxt, FrameSideTxtSeeds);
