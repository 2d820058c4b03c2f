// ZipLite archives, as the installer wrapper reads the one appended to its program file: validate,
// read the checks entry and check the program part against it, list, read every directory record,
// and copy every entry (and names no entry holds) into memory and to a file, then read every entry
// through against its check; then all of it again with one call on the file (its opening, a query of its
// status or size, a seek or a read) failing, or a read answering no bytes early, as on a scratched disc
// (which one taken from the size).
#include <cerrno>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/FileBuf.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

void CopyOut(CZipLiteArchive& archive, const char* name) {
    CMemoryFileBuf buffer;
    (void)archive.CopyEntryToMemory(name, buffer);
    (void)archive.CopyEntryToFile(name, (fuzz::WorkFolder() + "/copied/entry.bin").c_str(), nullptr);
    char start[2];
    (void)archive.ReadEntryStart(name, start, sizeof start);
}

void ReadEverything(CZipLiteArchive& archive) {
    (void)archive.Validate();
    const int32_t count = archive.GetEntryCount();
    if (auto trailer = archive.ReadTrailer()) {
        for (int i = -1; i <= count && i < 4; ++i) {
            (void)archive.ReadDirectoryRecord(*trailer, i);
            (void)archive.GetEntryName(i);
            (void)archive.GetEntrySize(i);
        }
    }
    (void)archive.HasProgramCheck();
    (void)archive.VerifyProgram();
    CZipLiteEntryList list;
    archive.ListEntries(list);
    for (int i = 0; i < list.GetCount() && i < 8; ++i) {
        CopyOut(archive, list.GetName(i).GetText());
    }
    CopyOut(archive, "settings.txt");
    CopyOut(archive, "no such entry");
    (void)archive.IsDamaged();
    (void)archive.VerifyEntries();
}

void FuzzZipLite(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteFile("wrapped.bin", data, size);
    // Without a failure, then with one call of a kind failing once (the kind and the call picked by the size).
    for (const bool failing : {false, true}) {
        const wrappertest::CallFailure& kind = wrappertest::kCallFailures[size % std::size(wrappertest::kCallFailures)];
        const wrappertest::ScopedCallFailure failure(path, kind, failing ? static_cast<int64_t>(1 + size / 4 % 64) : 0);
        CZipLiteArchive archive;
        if (!archive.Open(path.c_str()) && archive.GetReadError() == 0) {
            return;
        }
        ReadEverything(archive);
    }
}

std::vector<std::string> ZipLiteSeeds() {
    const std::string program =
        "\x7f"
        "ELF program bytes";
    return {
        ziplite::BuildWrapped(program, {}),
        ziplite::BuildWrapped(
            program, {{"settings.txt", "CHANNEL_ID=4\r\nEND\r\n"}, {"Setup.exe", "#!/bin/sh\n"}, {"Channel.dat", ""}}),
        ziplite::BuildWrapped("", {{"Read.Me", "first"}, {"read.me", "second"}}),
        ziplite::BuildArchive({{"a", std::string(300, 'a')}}, 0),
        ziplite::BuildCheckedWrapped(
            program, {{"settings.txt", "CHANNEL_ID=4\r\nEND\r\n"}, {"Setup.exe", "#!/bin/sh\n"}, {"Channel.dat", ""}}),
        ziplite::BuildCheckedWrapped("", {{"a", std::string(300, 'a')}, {"b", "b"}}),
        ziplite::BuildPlainCheckedWrapped(program,
                                          {{"settings.txt", "CHANNEL_ID=4\r\nEND\r\n"}, {"Setup.exe", "#!/bin/sh\n"}}),
    };
}

}  // namespace

CAROMBLE_FUZZ_TARGET("ziplite", FuzzZipLite, ZipLiteSeeds);
