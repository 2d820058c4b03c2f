// Benchmarks build their run-length sprites by hand: this hands a block of codes and its row table
// to a frame, the block's first four bytes set to its length as the format wants.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/Frame.h"

inline void InstallRunLengthBlock(CFrame& frame, int layer, const std::vector<uint8_t>& bytes,
                                  const std::vector<int32_t>& rows) {
    uint8_t* block = CFrame::AllocateBlock(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    const auto length = static_cast<uint32_t>(bytes.size());
    std::memcpy(block, &length, 4);
    int32_t* table = CFrame::AllocateRowTable(rows.size());
    std::memcpy(table, rows.data(), rows.size() * sizeof(int32_t));
    frame.SetBlock(layer, block, table);
}
