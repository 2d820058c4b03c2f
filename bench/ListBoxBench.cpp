// A list box of 1000 rows in 5 header columns: drawing its visible rows onto a 16-bit frame beside
// a copy of the same area, sorting it by a numeric column beside std::sort of the parsed numbers,
// and one type-ahead key scanning every row beside a first-letter pass over the same texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BoxFont.h"
#include "bench/ReferenceTiming.h"
#include "engine/core/NamedList.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/JHeader.h"
#include "engine/ui/JListBox.h"
#include "engine/ui/WindowToolkit.h"

namespace {

constexpr int kRows = 1000;

// Rows "Row 0123\t<number>\t<number>\tcell\tcell"; the last row's name starts with "Zulu".
struct ListFixture {
    ListFixture() {
        ResetWindowToolkit();
        font = bench::MakeBoxFont();
        SetDefaultWindowFont(font.get());
        srand(7);
        for (int i = 0; i < kRows; ++i) {
            char text[96];
            std::snprintf(text, sizeof text, "%s %04d\t%d\t%d\tcell %d\tcell %d", i == kRows - 1 ? "Zulu" : "Row", i,
                          std::rand() % 100000, std::rand() % 100000, i % 7, i % 11);
            texts.emplace_back(text);
        }
        for (const std::string& text : texts) {
            entries.push_back(CStaticNameEntry{text.c_str(), nullptr, 0});
        }
        entries.push_back(CStaticNameEntry{nullptr, nullptr, 0});
        names = std::make_unique<CStaticNameTable>(entries.data());
        header = std::make_unique<CJHeader>(nullptr);
        for (const char* title : {"Name", "Score", "Bonus", "A", "B"}) {
            const bool text = std::strlen(title) == 1 || std::strcmp(title, "Name") == 0;
            header->AddColumn(title, 120, nullptr, Justify::Left, text ? 1 : 0, 0);
        }
        list = std::make_unique<CJListBox>(nullptr, names.get(), 999999, 1);
        list->AttachHeader(header.get());
        list->SetRect(CRect(0, 0, 600, 400));
        surface.Create(640, 480, 16);
    }
    ~ListFixture() {
        list.reset();
        header.reset();
        ResetWindowToolkit();
    }

    std::unique_ptr<CFont> font;
    std::vector<std::string> texts;
    std::vector<CStaticNameEntry> entries;
    std::unique_ptr<CStaticNameTable> names;
    std::unique_ptr<CJHeader> header;
    std::unique_ptr<CJListBox> list;
    CFrame surface;
};

void BM_ListBoxDraw1000Rows5Columns16Bit(benchmark::State& state) {
    ListFixture f;
    f.list->SelectRow(500, true);
    f.list->SetScroll(f.list->GetTargetScroll());
    std::vector<uint8_t> copy(static_cast<size_t>(600 * 400 * 2));
    uint8_t* pixels = f.surface.GetPixels();
    bench::RunAgainstReference(
        state, [&] { f.list->Draw(&f.surface); },
        [&] {
            // The reference moves the list's area of the frame once, row by row.
            for (int y = 0; y < 400; ++y) {
                std::memcpy(copy.data() + static_cast<size_t>(y) * 1200, pixels + static_cast<size_t>(y) * 1280, 1200);
            }
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["rows_drawn"] = f.list->GetVisibleRows();
}
BENCHMARK(BM_ListBoxDraw1000Rows5Columns16Bit)->Apply(bench::ReferenceCase);

void BM_ListBoxSortNumericColumn1000Rows(benchmark::State& state) {
    ListFixture f;
    int column = 1;
    std::vector<std::pair<long long, int>> keys(kRows);
    bench::RunAgainstReference(
        state,
        [&] {
            // Alternating between two unrelated numeric columns, each sort starts from an order
            // the other left.
            column = column == 1 ? 2 : 1;
            f.header->SetSortColumn(column);
            f.list->SortAll();
        },
        [&] {
            for (int i = 0; i < kRows; ++i) {
                const char* cell = std::strchr(f.texts[static_cast<size_t>(i)].c_str(), '\t') + 1;
                keys[static_cast<size_t>(i)] = {std::strtoll(cell, nullptr, 10), (i * 7919) % kRows};
            }
            std::sort(keys.begin(), keys.end());
            benchmark::DoNotOptimize(keys.data());
        });
}
BENCHMARK(BM_ListBoxSortNumericColumn1000Rows)->Apply(bench::ReferenceCase);

void BM_ListBoxTypeAheadKey1000Rows(benchmark::State& state) {
    ListFixture f;
    bench::RunAgainstReference(
        state,
        [&] {
            // A key outside the typing range clears the buffer; "z" then matches only the last row.
            (void)f.list->OnKeyDown(TypedKey::ControlC);
            (void)f.list->OnKeyDown(TypedChar('z'));
        },
        [&] {
            const char* found = nullptr;
            for (const std::string& text : f.texts) {
                if (text[0] == 'Z' || text[0] == 'z') {
                    found = text.c_str();
                }
            }
            benchmark::DoNotOptimize(found);
        });
    state.counters["selected"] = f.list->GetSelectedRow();
}
BENCHMARK(BM_ListBoxTypeAheadKey1000Rows)->Apply(bench::ReferenceCase);

}  // namespace
