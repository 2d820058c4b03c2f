// libjpeg glue: error manager with a jump back, memory source, stream destination, and the decode
// and encode loops. The functions that arm the jump hold only plain data, so the jump back skips no
// destructor; buffers they must free on the way out live in the error manager.
#include "engine/graphics/jpeg/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// The library's headers need FILE and size_t declared first (<cstdio> above).
#include <jerror.h>
#include <jpeglib.h>

#include "engine/core/FileStream.h"
#include "platform/MessageBox.h"

namespace {

// Size of the source manager's copy buffer and of the destination's output buffer; every full
// write in EmptyOutputBuffer is exactly this many bytes.
constexpr size_t kBufferSize = 4096;

// The library's error manager must be the first member: the library hands back only that pointer,
// and JPEGErrorExit casts it to the whole struct to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf jump;
    // Freed after a jump back.
    uint8_t* pixels;
    // The encoder's greyscale copy; pixels is the decoder's output, which passes to the caller on
    // success instead of being freed.
    uint8_t* grey;
};

// Library errors end the decode or encode through the armed jump.
[[noreturn]] void JPEGErrorExit(j_common_ptr info) {
    // The message is formatted, then control goes back to setjmp with 1 in whichever of
    // DecodeWithLibrary or EncodeWithLibrary armed it; their callers see only null or false.
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (a stream cut short) are shown; decoding goes on.
void JPEGOutputMessage(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    platform::ShowMessageBox("JPEG Error", message, platform::BoxOk);
}

// Keeps the library's default handlers except these two, and clears both buffer pointers so the
// cleanup after a jump frees nothing when no buffer was taken yet.
void InitErrorManager(ErrorManager& error) {
    jpeg_std_error(&error.library);
    error.library.error_exit = JPEGErrorExit;
    error.library.output_message = JPEGOutputMessage;
    error.pixels = nullptr;
    error.grey = nullptr;
}

// Same first-member rule: info->src points at library and the callbacks cast it back. data is
// borrowed; position counts the bytes already copied into buffer.
struct MemorySource {
    jpeg_source_mgr library;
    const uint8_t* data;
    size_t size;
    size_t position;
    JOCTET buffer[kBufferSize];
    boolean startOfFile;
};

// Called by the library when reading starts; marks that no byte has been delivered yet.
void InitSource(j_decompress_ptr info) { reinterpret_cast<MemorySource*>(info->src)->startOfFile = TRUE; }

boolean FillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<MemorySource*>(info->src);
    // Example: 10000 bytes arrive as 4096, 4096 and 1808; the next call finds n zero.
    const size_t n = std::min(kBufferSize, source->size - source->position);
    if (n == 0) {
        // With nothing delivered yet the input is empty, an error that jumps back; after some data
        // it is only a warning and decoding continues.
        if (source->startOfFile) {
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        WARNMS(info, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the library finish what it has.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->library.next_input_byte = source->buffer;
        source->library.bytes_in_buffer = 2;
        return TRUE;
    }
    std::memcpy(source->buffer, source->data + source->position, n);
    source->position += n;
    source->library.next_input_byte = source->buffer;
    source->library.bytes_in_buffer = n;
    source->startOfFile = FALSE;
    return TRUE;
}

// Whole buffers are dropped and refilled until the rest of the skip fits in the current one; past
// the end each refill yields the two-byte end marker again, so the loop still ends.
void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = info->src;
    auto n = static_cast<size_t>(count);
    while (n > source->bytes_in_buffer) {
        n -= source->bytes_in_buffer;
        (void)FillInputBuffer(info);
    }
    source->next_input_byte += n;
    source->bytes_in_buffer -= n;
}

// Nothing to release: the data is borrowed and the buffer lives inside the manager.
void TermSource(j_decompress_ptr) {}

// Same first-member rule; stream is not owned, and buffer comes from the library's image pool.
struct StreamDestination {
    jpeg_destination_mgr library;
    CFileStream* stream;
    JOCTET* buffer;
};

// Called by jpeg_start_compress. The library releases the image pool when the compress object
// finishes or is destroyed, so the buffer is never freed here.
void InitDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    destination->buffer =
        static_cast<JOCTET*>((*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kBufferSize));
    destination->library.next_output_byte = destination->buffer;
    destination->library.free_in_buffer = kBufferSize;
}

// The library calls this only with a full buffer, so all kBufferSize bytes are written; a short
// write, such as 0 from a null stream, ends the encode through the jump.
boolean EmptyOutputBuffer(j_compress_ptr info) {
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    if (WriteStreamBytes(destination->stream, destination->buffer, kBufferSize) != kBufferSize) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
    destination->library.next_output_byte = destination->buffer;
    destination->library.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    // Only the filled part is written: with 1000 bytes still free, used is 4096 - 1000 = 3096.
    const auto used = static_cast<uint32_t>(kBufferSize - destination->library.free_in_buffer);
    if (used != 0 && WriteStreamBytes(destination->stream, destination->buffer, used) != used) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

// The decode proper. No object with a destructor lives here: the jump back may leave from any call.
uint8_t* DecodeWithLibrary(const uint8_t* data, size_t size, int* width, int* height) {
    jpeg_decompress_struct info;
    ErrorManager error;
    InitErrorManager(error);
    info.err = &error.library;
    // With mem null, jpeg_destroy_decompress after a jump out of jpeg_CreateDecompress has nothing
    // to release.
    info.mem = nullptr;
    // Returns 0 when armed; a library error comes back here with 1, and any partial picture is
    // freed.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        std::free(error.pixels);
        return nullptr;
    }
    jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    SetJpegMemorySource(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // The 64-bit product cannot wrap; the limit is 2^24 pixels, so 4096 x 4096 passes and 4097 x
    // 4096 is refused before any image memory is taken.
    if (static_cast<uint64_t>(info.image_width) * info.image_height > kMaxJpegPixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    // The copy loop below handles only three channels, so one-channel or four-channel output is
    // refused.
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    // At least one byte, so malloc is never asked for zero and null means only failure.
    error.pixels = static_cast<uint8_t*>(std::malloc(std::max<size_t>(rowBytes * info.output_height, 1)));
    if (error.pixels == nullptr) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // One scratch row from the image pool, released by the library with the object.
    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, row, 1);
        // The library gives red, green, blue; frames hold blue, green, red.
        uint8_t* to = error.pixels + (info.output_scanline - 1) * rowBytes;
        const JSAMPLE* from = row[0];
        for (JDIMENSION x = 0; x < info.output_width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    // Destroying releases the library's pools, but info's own fields stay readable, so the
    // dimensions are taken below.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    return error.pixels;
}

// The encode proper, under the same rule as the decode.
bool EncodeWithLibrary(CFileStream* stream, const uint8_t* pixels, int width, int height, bool color, int quality) {
    jpeg_compress_struct info;
    ErrorManager error;
    InitErrorManager(error);
    // The grey copy is made before the jump is armed, so a failed malloc returns plainly.
    const size_t count = static_cast<size_t>(width) * height;
    if (!color) {
        error.grey = static_cast<uint8_t*>(std::malloc(count));
        if (error.grey == nullptr) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = pixels + 3 * i;
            // Luma weights applied to red, green and blue in that order; the sum is at most 255,
            // so the cast cannot wrap.
            error.grey[i] = static_cast<uint8_t>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
        }
    }
    info.err = &error.library;
    // As in the decoder, destroying after a jump out of jpeg_CreateCompress then has nothing to
    // release.
    info.mem = nullptr;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(error.grey);
        return false;
    }
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof info);
    SetJpegStreamDestination(&info, stream);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = color ? 3 : 1;
    info.in_color_space = color ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * (color ? 3 : 1);
    const uint8_t* source = color ? pixels : error.grey;
    while (info.next_scanline < info.image_height) {
        // Rows are unpadded: row r starts r x width x channels bytes in. The library takes
        // non-const rows but only reads them.
        JSAMPROW row = const_cast<JSAMPLE*>(source + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The grey copy is freed here on success; the pixels belong to the caller.
    std::free(error.grey);
    return true;
}

}  // namespace

// Needs jpeg_CreateDecompress first, for mem. The manager is taken once from the permanent pool
// and reused when a source is installed again, with every field reset. A null data pointer counts
// as zero bytes, so the first fill reports an empty input.
void SetJpegMemorySource(jpeg_decompress_struct* decompressor, const uint8_t* data, size_t size) {
    if (decompressor->src == nullptr) {
        decompressor->src = static_cast<jpeg_source_mgr*>((*decompressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(MemorySource)));
    }
    auto* source = reinterpret_cast<MemorySource*>(decompressor->src);
    source->library.init_source = InitSource;
    source->library.fill_input_buffer = FillInputBuffer;
    source->library.skip_input_data = SkipInputData;
    source->library.resync_to_restart = jpeg_resync_to_restart;
    source->library.term_source = TermSource;
    source->library.bytes_in_buffer = 0;
    source->library.next_input_byte = nullptr;
    source->data = data;
    source->size = data != nullptr ? size : 0;
    source->position = 0;
    source->startOfFile = TRUE;
}

// As for the source; buffer stays null until InitDestination takes it at jpeg_start_compress.
void SetJpegStreamDestination(jpeg_compress_struct* compressor, CFileStream* stream) {
    if (compressor->dest == nullptr) {
        compressor->dest = static_cast<jpeg_destination_mgr*>((*compressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(compressor), JPOOL_PERMANENT, sizeof(StreamDestination)));
    }
    auto* destination = reinterpret_cast<StreamDestination*>(compressor->dest);
    destination->library.init_destination = InitDestination;
    destination->library.empty_output_buffer = EmptyOutputBuffer;
    destination->library.term_destination = TermDestination;
    destination->stream = stream;
    destination->buffer = nullptr;
}

uint32_t WriteStreamBytes(CFileStream* stream, const void* data, uint32_t n) {
    // A null stream counts as writing nothing, which the destination treats as a write error.
    return stream != nullptr ? stream->Write(data, n) : 0;
}

JpegPixels DecodeJPEGMemory(const uint8_t* data, size_t size, int* width, int* height) {
    int w = 0;
    int h = 0;
    // Width and height are written only on success; on null the caller's values stay unchanged.
    JpegPixels pixels(DecodeWithLibrary(data, size, &w, &h));
    if (pixels != nullptr) {
        if (width != nullptr) {
            *width = w;
        }
        if (height != nullptr) {
            *height = h;
        }
    }
    return pixels;
}

JpegPixels DecodeJPEG(CFileStream& stream, int* width, int* height) {
    const int32_t at = stream.Tell();
    const int32_t size = stream.GetSize();
    // Bytes from the current position to the end, a negative position taken as 0 and one past the
    // end giving none: size 1000 at 200 reads 800.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size - std::max(at, 0), 0)));
    const uint32_t got = bytes.empty() ? 0 : stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // A short read shrinks the buffer to what arrived; an empty one reaches the decoder as an
    // empty input and gives null.
    bytes.resize(got);
    return DecodeJPEGMemory(bytes.data(), bytes.size(), width, height);
}

bool EncodeJPEG(CFileStream& stream, const uint8_t* pixels, int width, int height, bool color, int quality) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    // Quality out of range is clamped, so 150 encodes at 100 and -5 at 0.
    return EncodeWithLibrary(&stream, pixels, width, height, color, std::clamp(quality, 0, 100));
}
