// Zip archives: the directory read, every entry read and listed, an entry rewritten in place and an
// entry appended with our own end record, each result read back.
#include <string>
#include <vector>

#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/ZipAppendFileBuf.h"
#include "engine/core/ZipArchive.h"
#include "engine/core/ZipFormat.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Caps the bytes `ReadStream` pulls from one entry at 1 MiB, so an entry claiming a huge size
// cannot hold the run for long.
constexpr uint32_t kReadLimit = 1u << 20;

// Reads the stream in 4096-byte chunks until a read returns zero or the cap is passed. It then
// seeks back to the start and reads one line into 64 bytes, so chunked and line reads both run on
// each stream.
void ReadStream(CFileStream& stream) {
    uint8_t chunk[4096];
    uint32_t total = 0;
    while (total < kReadLimit) {
        const uint32_t got = stream.Read(chunk, sizeof chunk);
        if (got == 0) {
            break;
        }
        // Since the check comes before each read, the total can end up to 4095 bytes over the cap.
        total += got;
    }
    (void)stream.Seek(0);
    char line[64];
    (void)stream.ReadLine(line, sizeof line);
}

// Mounts the archive under "Z/", read-only or writable as asked. Each entry is opened by name
// twice, read through, and queried for attributes and time. The archive is then listed
// recursively, first all entries and then folders only.
void ReadEverything(const std::string& path, bool writable) {
    CZipArchive archive;
    if (!archive.Open(path.c_str(), writable, "Z/", false, kOpenLiteral)) {
        return;
    }
    for (uint32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const std::string name = archive.GetEntryByName(i)->fullName;
        // One open uses plain read and one adds `kOpenOwnHandle`, each into a fresh stream.
        for (uint32_t flags : {kOpenRead, kOpenRead | kOpenOwnHandle}) {
            CFileStream stream;
            if (stream.Attach(archive.OpenEntry(name.c_str(), flags), flags)) {
                ReadStream(stream);
            }
        }
        // Receives the attribute output, which is never checked.
        bool entryWritable = false;
        (void)archive.GetEntryAttributes(name.c_str(), &entryWritable);
        (void)archive.GetEntryTime(name.c_str());
    }
    CFileSearchSpec spec;
    spec.SetFolder("Z/");
    spec.SetRecursive(kSearchAllSubfolders);
    CFoundFileList found;
    archive.ListEntries(&found, spec);
    // A second spec limits the listing to folders, gathered into the same `found` object.
    CFileSearchSpec folders;
    folders.SetFoldersOnly("Z/", true);
    folders.SetRecursive(kSearchAllSubfolders);
    archive.ListEntries(&found, folders);
}

// Opens the archive writable and writes fixed text to entry 0 through a create-and-write stream.
// The next `ReadEverything` in `FuzzZip` reads the changed file back.
void RewriteFirstEntry(const std::string& path) {
    CZipArchive archive;
    // An archive that does not open or has no entries is left untouched, since there is no entry
    // 0.
    if (!archive.Open(path.c_str(), true, "Z/", false, kOpenLiteral) || archive.GetEntryCount() == 0) {
        return;
    }
    const std::string name = archive.GetEntryByName(0)->fullName;
    constexpr uint32_t flags = kOpenCreate | kOpenWrite;
    CFileStream stream;
    if (stream.Attach(archive.OpenEntry(name.c_str(), flags), flags)) {
        stream.WriteText("rewritten in place");
    }
}

// Opens an appender that adds "New/added.txt" to the file and writes a short text. If the attach
// fails, nothing is written.
void Append(const std::string& path) {
    CFileStream stream;
    if (stream.Attach(OpenZipAppender(path.c_str(), "New/added.txt"), kOpenCreate | kOpenWrite)) {
        stream.WriteText("appended");
    }
}

// The input is first read as given. It is then rewritten and read again writable. Then it is
// restored from the input bytes, appended to, and read once more.
void FuzzZip(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteFile("fuzz.zip", data, size);
    ReadEverything(path, false);
    RewriteFirstEntry(path);
    ReadEverything(path, true);
    // Writing the input again undoes the rewrite, so the append starts from the fuzzer's own
    // bytes.
    fuzz::WriteFile("fuzz.zip", data, size);
    Append(path);
    ReadEverything(path, false);
}

// The seeds are an empty archive and one CRLF text entry. A tree has a folder entry, a nested
// "-Cache" folder and an entry with local and central extras and a comment. Others end in the own
// end record signature, carry an archive comment, or sit after a 16-byte stub. The last has an
// entry named as deflated whose bytes are plain text.
std::vector<std::string> ZipSeeds() {
    using ziptest::Entry;
    Entry extras("Sub/b.bin", std::string(40, 'b'));
    extras.localExtra = "LX";
    extras.centralExtra = "CX";
    extras.comment = "a comment";
    return {
        ziptest::Build({}),
        ziptest::Build({{"a.txt", "first line\r\nsecond line\r\n"}}),
        ziptest::Build({{"Sub/", ""}, {"Sub/a.wav", "a"}, {"Sub/-Cache/b.wav", "b"}, extras, {"top.wav", "t"}}),
        ziptest::Build({{"q.txt", "own end record"}}, ziptest::WithSignature(kZipOwnEndRecordSignature)),
        ziptest::Build({{"c.txt", "with a comment"}}, ziptest::WithComment("archive comment")),
        std::string(16, 'x') + ziptest::Build({{"late.txt", "after a stub"}}, ziptest::AppendedAt(16)),
        ziptest::Build({{"deflated.bin", "not really deflated", 8}}),
    };
}

}  // namespace

// Registers the target as "zip".
CAROMBLE_FUZZ_TARGET("zip", FuzzZip, ZipSeeds);
