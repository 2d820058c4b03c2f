// Box-splitting colour quantiser with per-box moments and a max-heap of the boxes still to split.
// Moments and errors are 64-bit: a frame's pixel count times a cell's squared coordinates exceeds
// 32 bits.
#include "engine/graphics/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "engine/graphics/Frame.h"

namespace {

// Reduces a 64x64x64 histogram of 24-bit colours, each byte cut to its top six bits, to at most
// the wanted number of palette entries. QuantizeColors starts with one box shrunk around every
// filled cell. It then repeatedly takes the heap's top box, cuts it where the two halves' summed
// squared error is lowest, and puts back the halves that can still split, keyed by their error.
// Boxes live in one array, and the heap holds their indices. Each final box's mean, scaled back to
// 8 bits, becomes one output colour.
constexpr int kCells = 64;

// Sums over cells, each cell counted n times. Because every sum is additive, the upper half of a
// cut is the whole box minus the lower half.
struct Moments {
    uint64_t count = 0;
    uint64_t squares = 0;
    uint64_t sum[3] = {};

    void Add(const Moments& other) {
        count += other.count;
        squares += other.squares;
        for (int i = 0; i < 3; ++i) {
            sum[i] += other.sum[i];
        }
    }
    Moments Minus(const Moments& other) const {
        Moments out;
        out.count = count - other.count;
        out.squares = squares - other.squares;
        for (int i = 0; i < 3; ++i) {
            out.sum[i] = sum[i] - other.sum[i];
        }
        return out;
    }
    // Sum of squared distances to the mean, truncated.
    uint64_t Error() const {
        if (count == 0) {
            return 0;
        }
        double means = 0.0;
        for (uint64_t s : sum) {
            means += static_cast<double>(s) * static_cast<double>(s);
        }
        // squares - |sum|²/count gives the squared distance to the mean. One cell (2,0,0) counted
        // twice gives 8 - 16/2 = 0. Rounding in double can dip below zero, hence the clamp.
        const double error = static_cast<double>(squares) - means / static_cast<double>(count);
        return error > 0.0 ? static_cast<uint64_t>(error) : 0;
    }
};

struct Box {
    uint64_t key = 0;
    Moments moments;
    std::array<int, 3> low = {0, 0, 0};
    std::array<int, 3> high = {kCells - 1, kCells - 1, kCells - 1};

    // Low never exceeds high on any axis, so the sums match only when the box is a single cell.
    bool IsSplittable() const { return low[0] + low[1] + low[2] != high[0] + high[1] + high[2]; }
};

uint32_t Cell(const uint32_t* histogram, int a, int b, int c) {
    // a*4096 + b*64 + c makes the first coordinate the slowest, matching byte 0, 1, 2 in
    // AddFrameToHistogram.
    return histogram[static_cast<size_t>(a) * 4096 + static_cast<size_t>(b) * 64 + static_cast<size_t>(c)];
}

// Visits every cell of the box with its count.
template <typename Visit>
void ForEachCell(const uint32_t* histogram, const Box& box, Visit visit) {
    for (int a = box.low[0]; a <= box.high[0]; ++a) {
        for (int b = box.low[1]; b <= box.high[1]; ++b) {
            for (int c = box.low[2]; c <= box.high[2]; ++c) {
                if (const uint32_t n = Cell(histogram, a, b, c)) {
                    visit(a, b, c, n);
                }
            }
        }
    }
}

Moments CellMoments(int a, int b, int c, uint32_t n) {
    Moments m;
    m.count = n;
    m.squares = static_cast<uint64_t>(n) * static_cast<uint64_t>(a * a + b * b + c * c);
    m.sum[0] = static_cast<uint64_t>(n) * a;
    m.sum[1] = static_cast<uint64_t>(n) * b;
    m.sum[2] = static_cast<uint64_t>(n) * c;
    return m;
}

// The smallest box that holds every non-zero cell of the given one; false when it holds none.
bool QuantizerShrinkBox(const uint32_t* histogram, Box& box) {
    std::array<int, 3> low = {kCells, kCells, kCells};
    std::array<int, 3> high = {-1, -1, -1};
    ForEachCell(histogram, box, [&](int a, int b, int c, uint32_t) {
        const int at[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], at[i]);
            high[i] = std::max(high[i], at[i]);
        }
    });
    // high[0] is still -1 only if no cell was visited; in that case the box is left unchanged.
    if (high[0] < 0) {
        return false;
    }
    box.low = low;
    box.high = high;
    return true;
}

Moments QuantizerBoxMoments(const uint32_t* histogram, const Box& box) {
    Moments total;
    ForEachCell(histogram, box, [&](int a, int b, int c, uint32_t n) { total.Add(CellMoments(a, b, c, n)); });
    return total;
}

// A 1-based binary max-heap of box indices ordered by key. items[0] is unused, so slots needs
// wanted + 1 entries.
class Heap {
public:
    Heap(Box* boxSet, int* slots) : boxes(boxSet), items(slots) {}
    bool Empty() const { return size == 0; }
    int Top() const { return items[1]; }
    void Push(int box) {
        items[++size] = box;
        Rise(size);
    }
    void ReplaceTop(int box) {
        items[1] = box;
        Sink(1);
    }
    void PopTop() {
        items[1] = items[size--];
        if (size > 0) {
            Sink(1);
        }
    }
    void SinkTop() { Sink(1); }

private:
    uint64_t Key(int position) const { return boxes[items[position]].key; }
    void Sink(int position) {
        for (;;) {
            int child = 2 * position;
            if (child > size) {
                return;
            }
            if (child + 1 <= size && Key(child + 1) > Key(child)) {
                ++child;
            }
            if (Key(child) <= Key(position)) {
                return;
            }
            std::swap(items[child], items[position]);
            position = child;
        }
    }
    void Rise(int position) {
        while (position > 1 && Key(position / 2) < Key(position)) {
            std::swap(items[position / 2], items[position]);
            position /= 2;
        }
    }

    Box* boxes;
    int* items;
    int size = 0;
};

struct Cut {
    uint64_t cost = UINT64_MAX;
    int axis = -1;
    int at = 0;
};

// The cheapest cut of the box: planes accumulate into the lower part, the upper part is the rest.
Cut BestCut(const uint32_t* histogram, const Box& box) {
    // planes[axis][k] sums every cell whose coordinate on that axis is k, so each candidate cut
    // costs one Add instead of a pass over the box.
    std::array<std::array<Moments, kCells>, 3> planes{};
    ForEachCell(histogram, box, [&](int a, int b, int c, uint32_t n) {
        const Moments m = CellMoments(a, b, c, n);
        planes[0][static_cast<size_t>(a)].Add(m);
        planes[1][static_cast<size_t>(b)].Add(m);
        planes[2][static_cast<size_t>(c)].Add(m);
    });
    Cut best;
    for (int axis = 0; axis < 3; ++axis) {
        Moments lower;
        // k stops before high, so both halves keep at least one plane.
        for (int k = box.low[static_cast<size_t>(axis)]; k < box.high[static_cast<size_t>(axis)]; ++k) {
            lower.Add(planes[static_cast<size_t>(axis)][static_cast<size_t>(k)]);
            const uint64_t cost = lower.Error() + box.moments.Minus(lower).Error();
            if (cost < best.cost) {
                best = {cost, axis, k};
            }
        }
    }
    return best;
}

void QuantizerSplitBoxes(const uint32_t* histogram, Box* boxes, int& boxCount, Heap& heap) {
    const int top = heap.Top();
    Box& box = boxes[top];
    const Cut cut = BestCut(histogram, box);
    // The loop runs only while boxCount < wanted, so this slot is inside the array.
    const int made = boxCount++;
    Box& upper = boxes[made];
    upper = box;
    const auto axis = static_cast<size_t>(cut.axis);
    box.high[axis] = cut.at;
    upper.low[axis] = cut.at + 1;
    (void)QuantizerShrinkBox(histogram, box);
    (void)QuantizerShrinkBox(histogram, upper);
    // The old total is saved before it is overwritten; the upper half's moments come from it by
    // subtraction.
    const Moments total = box.moments;
    box.moments = QuantizerBoxMoments(histogram, box);
    upper.moments = total.Minus(box.moments);
    box.key = box.moments.Error();
    upper.key = upper.moments.Error();

    const bool lowerSplits = box.IsSplittable();
    const bool upperSplits = upper.IsSplittable();
    // The top slot still holds the lower box. If neither half splits, it is removed. If only the
    // upper half splits, the upper takes the slot. Otherwise the lower box is re-sorted and the
    // upper is pushed if it can split. Unsplittable boxes never stay in the heap, so the loop
    // always ends.
    if (!lowerSplits && !upperSplits) {
        heap.PopTop();
    } else if (!lowerSplits) {
        heap.ReplaceTop(made);
    } else {
        heap.SinkTop();
        if (upperSplits) {
            heap.Push(made);
        }
    }
}

}  // namespace

void ClearColorHistogram(uint32_t* histogram) {
    if (histogram != nullptr) {
        std::memset(histogram, 0, kColorHistogramSize * sizeof(uint32_t));
    }
}

void AddFrameToHistogram(uint32_t* histogram, const CFrame& frame) {
    if (histogram == nullptr || frame.GetBitsPerPixel() != 24 || (frame.GetFlags() & kFrameStorageBits) != 0) {
        return;
    }
    for (int y = 0; y < frame.GetHeight(); ++y) {
        const uint8_t* p = frame.PixelAddress(0, y);
        for (int x = 0; p != nullptr && x < frame.GetWidth(); ++x, p += 3) {
            ++histogram[static_cast<size_t>(p[0] >> 2) * 4096 + static_cast<size_t>(p[1] >> 2) * 64 + (p[2] >> 2)];
        }
    }
}

int QuantizeColors(const uint32_t* histogram, int wanted, uint8_t* output, int* count) {
    if (histogram == nullptr || output == nullptr || count == nullptr) {
        return 0;
    }
    // A negative wanted counts as 0, which leaves count at 0.
    const int n = std::max(wanted, 0);
    std::unique_ptr<int[]> slots(new (std::nothrow) int[static_cast<size_t>(n) + 1]);
    std::unique_ptr<Box[]> boxes(new (std::nothrow) Box[static_cast<size_t>(std::max(n, 1))]);
    if (slots == nullptr || boxes == nullptr) {
        // Returns 1 only when allocation fails; output and count are then left untouched.
        return 1;
    }
    int boxCount = 0;
    Heap heap(boxes.get(), slots.get());
    if (n > 0 && QuantizerShrinkBox(histogram, boxes[0])) {
        boxes[0].moments = QuantizerBoxMoments(histogram, boxes[0]);
        boxes[0].key = 1;
        boxCount = 1;
        if (boxes[0].IsSplittable()) {
            heap.Push(0);
        }
    }
    while (boxCount < n && !heap.Empty()) {
        QuantizerSplitBoxes(histogram, boxes.get(), boxCount, heap);
    }
    for (int i = 0; i < boxCount; ++i) {
        const Moments& m = boxes[i].moments;
        for (int axis = 0; axis < 3; ++axis) {
            // The mean times 4 maps 0..63 back to 0..252, rounded by adding half the count. For
            // example, 100 pixels in cell 63 give (50 + 25200) / 100 = 252. output must hold 3
            // bytes per box.
            output[3 * i + axis] = static_cast<uint8_t>((m.count / 2 + m.sum[axis] * 4) / m.count);
        }
    }
    *count = boxCount;
    return 0;
}
