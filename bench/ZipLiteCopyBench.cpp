// The installer wrapper's copy of a 64 MiB entry out of its archive, beside a plain copy of the same
// bytes through one 1 MiB buffer with the C library's stdio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ReferenceTiming.h"
#include "tools/make-wrapper/ZipLiteWriter.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

constexpr size_t kEntrySize = size_t{64} << 20;
constexpr size_t kChunk = size_t{1} << 20;

// A folder of its own holding the wrapped file, removed with the fixture.
struct WrappedFile {
    WrappedFile() {
        folder =
            std::filesystem::temp_directory_path() /
            ("caromble-bench-ziplite-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder);
        std::string entry(kEntrySize, '\0');
        for (size_t i = 0; i < entry.size(); ++i) {
            entry[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        const std::string program(4096, 'p');
        const std::string bytes = ziplite::BuildWrapped(program, {{"settings.txt", "END"}, {"Setup.exe", entry}});
        path = (folder / "wrapped").string();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        dataOffset = program.size() + 4 + 3 + 4;  // the first entry's magic and bytes, the second's magic
    }
    ~WrappedFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::string path;
    size_t dataOffset = 0;
};

// The same bytes read and written through one 1 MiB buffer.
bool PlainCopy(const std::string& from, size_t offset, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = in != nullptr && out != nullptr && std::fseek(in, static_cast<long>(offset), SEEK_SET) == 0;
    std::vector<char> chunk(kChunk);
    for (size_t left = kEntrySize; ok && left > 0; left -= kChunk) {
        ok = std::fread(chunk.data(), 1, kChunk, in) == kChunk && std::fwrite(chunk.data(), 1, kChunk, out) == kChunk;
    }
    if (in != nullptr) {
        std::fclose(in);
    }
    if (out != nullptr) {
        ok = std::fclose(out) == 0 && ok;
    }
    return ok;
}

// As bench::RunAgainstReference, but the two take turns going first: whichever copy follows the other
// meets the page cache full of the other's freshly written pages, which costs it a fifth more.
template <typename Case, typename Reference>
void RunInAlternateOrder(benchmark::State& state, Case&& work, Reference&& reference) {
    using Clock = std::chrono::steady_clock;
    double ours = 0.0;
    double theirs = 0.0;
    bool caseFirst = true;
    for (auto _ : state) {
        auto timed = [](auto&& run) {
            const auto start = Clock::now();
            run();
            benchmark::ClobberMemory();
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double caseSeconds = 0.0;
        if (caseFirst) {
            caseSeconds = timed(work);
            theirs += timed(reference);
        } else {
            theirs += timed(reference);
            caseSeconds = timed(work);
        }
        caseFirst = !caseFirst;
        ours += caseSeconds;
        state.SetIterationTime(caseSeconds);
    }
    if (ours > 0.0 && state.iterations() > 0) {
        state.counters["ratio"] = theirs / ours;
        state.counters["reference_us"] = theirs * 1e6 / static_cast<double>(state.iterations());
    }
}

}  // namespace

static void BM_ZipLiteCopy64MiBVsPlainCopy(benchmark::State& state) {
    static const WrappedFile wrapped;
    CZipLiteArchive archive;
    if (!archive.Open(wrapped.path.c_str())) {
        state.SkipWithError("the wrapped file does not open");
        return;
    }
    const std::string ours = (wrapped.folder / "Setup.exe").string();
    const std::string theirs = (wrapped.folder / "plain.exe").string();
    bool ok = true;
    // Both copies go to a new file, as the wrapper's does into its fresh folder.
    RunInAlternateOrder(
        state,
        [&] {
            std::filesystem::remove(ours);
            ok = archive.CopyEntryToFile("setup.exe", ours.c_str(), nullptr) && ok;
        },
        [&] {
            std::filesystem::remove(theirs);
            ok = PlainCopy(wrapped.path, wrapped.dataOffset, theirs) && ok;
        });
    if (!ok || std::filesystem::file_size(ours) != kEntrySize) {
        state.SkipWithError("a copy fell short");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_ZipLiteCopy64MiBVsPlainCopy)->Apply(bench::ReferenceCase)->Iterations(20);
