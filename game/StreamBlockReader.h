// Named commands of the demo stream: every reader registers itself at static initialisation; the
// stream's command table is the registry sorted by name.
#pragma once

#include <cstdint>
#include <vector>

class CDemoStream;

class CStreamBlockReader {
public:
    // For readers kept out of the registry (tables built by hand).
    struct Unregistered {};

    // Keeps the name (not copied: a static text) and appends the reader to the registry.
    CStreamBlockReader(const char* name, int32_t typeMask);
    CStreamBlockReader(const char* name, int32_t typeMask, Unregistered);
    CStreamBlockReader(const CStreamBlockReader&) = delete;
    CStreamBlockReader& operator=(const CStreamBlockReader&) = delete;
    virtual ~CStreamBlockReader() = default;

    // Reads the command's fields from the stream and acts on them.
    virtual void Read(CDemoStream& stream) = 0;

    const char* GetName() const { return name; }
    int32_t GetTypeMask() const { return typeMask; }

    // Every registered reader, in registration order until a command table sorts it.
    static std::vector<CStreamBlockReader*>& Registry();
    // Sorts the registry by name in byte order.
    static void SortRegistry();

private:
    const char* name;
    int32_t typeMask;
};

class CFunctionBlockReader : public CStreamBlockReader {
public:
    using Handler = void (*)(CDemoStream& stream);

    CFunctionBlockReader(Handler handler, const char* name, int32_t typeMask)
        : CStreamBlockReader(name, typeMask), handler(handler) {}
    CFunctionBlockReader(Handler handler, const char* name, int32_t typeMask, Unregistered tag)
        : CStreamBlockReader(name, typeMask, tag), handler(handler) {}

    void Read(CDemoStream& stream) override { handler(stream); }

private:
    Handler handler;
};
