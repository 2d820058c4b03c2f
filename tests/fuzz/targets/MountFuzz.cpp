// Archive mounting over a folder of hostile archives: the first part is the data folder's own zip
// (mounted at the root), the others zips inside the data folder (mounted as writable folders).
// Everything mounted is listed, read, and one entry rewritten through the file layer.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr size_t kMaxArchives = 6;

void ReadListed() {
    CFileSearchSpec spec;
    spec.SetRecursive(kSearchAllSubfolders);
    CFoundFileList found;
    found.Fill(spec);
    for (uint32_t i = 0; i < found.GetCount() && i < 32; ++i) {
        const CString name = found.GetName(i);
        CFileStream stream;
        if (stream.Open(name.GetText(), kOpenRead)) {
            uint8_t chunk[1024];
            for (int n = 0; n < 64 && stream.Read(chunk, sizeof chunk) == sizeof chunk; ++n) {
            }
        }
        (void)IsDataFileWritable(name.GetText(), 0);
        (void)DataFileExists(name.GetText(), 0);
    }
    CFileSearchSpec folders;
    folders.SetFoldersOnly("", true);
    folders.SetRecursive(kSearchAllSubfolders);
    CFoundFileList folderList;
    folderList.Fill(folders);
    if (found.GetCount() > 0) {
        CFileStream rewrite;
        if (rewrite.Open(found.GetName(0).GetText(), kOpenCreate | kOpenWrite)) {
            rewrite.WriteText("rewritten");
        }
    }
}

// Unmounts however the entry ends: a fatal report thrown out of mounting or out of a deferred
// archive's first read must not leave the archives mounted for the next input.
struct UnmountAtEnd {
    ~UnmountAtEnd() {
        UnmountArchives();
        SetDataFolder(".");
    }
};

void FuzzMount(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzz::SplitParts(data, size);
    std::error_code ignored;
    std::filesystem::remove_all(fuzz::WorkFolder() + "/Data", ignored);
    std::filesystem::create_directories(fuzz::WorkFolder() + "/Data", ignored);
    fuzz::WriteFile("Data.ZIP", parts[0]);
    for (size_t i = 1; i < parts.size() && i < kMaxArchives; ++i) {
        fuzz::WriteFile("Data/" + std::string(i % 2 == 0 ? "Sub/" : "") + "Pack" + std::to_string(i) + ".zip",
                        parts[i]);
    }
    const UnmountAtEnd unmount;
    SetProgramFileForTests("no-such-program");
    MountArchives("Data");
    ReadListed();
}

std::vector<std::string> MountSeeds() {
    const std::string root = ziptest::Build({{"Frames/a.frm", "frame"}, {"Local.txt", "text"}});
    const std::string music = ziptest::Build({{"Song.ogg", "ogg"}, {"Sub/", ""}, {"Sub/b.wav", "wav"}});
    const std::string own = ziptest::Build({{"x.txt", "x"}}, ziptest::WithSignature(0x06055651));
    return {
        root,
        fuzz::JoinParts({root, music}),
        fuzz::JoinParts({"", music, own}),
        fuzz::JoinParts({root, music, own, ziptest::Build({})}),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("mount", FuzzMount, MountSeeds);
