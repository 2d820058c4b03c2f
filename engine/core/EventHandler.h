// Event receivers: the base whose HandleEvent declines by default, and the three holders that
// the window toolkit's decorators extend.
#pragma once

#include <cstddef>
#include <cstdint>

class CJWindow;

// Subclasses also allocate through this class's new and delete. Because the destructor is virtual,
// the sized delete receives the most-derived object's size, which matches the size that was
// allocated from the pool.
class CEventHandler {
public:
    CEventHandler() = default;
    CEventHandler(const CEventHandler&) = default;
    CEventHandler& operator=(const CEventHandler&) = default;
    virtual ~CEventHandler() = default;
    // The base declines every event by returning false.
    virtual bool HandleEvent(intptr_t argument);

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
};

class CWindowEventHandler : public CEventHandler {
public:
    explicit CWindowEventHandler(CJWindow* target) : window(target) {}
    // Subclasses must supply how a window is attached and read back.
    virtual void Attach(CJWindow* target) = 0;
    virtual CJWindow* GetWindow() const = 0;

protected:
    CJWindow* window;
};

class CWindowRefEventHandler : public CEventHandler {
public:
    explicit CWindowRefEventHandler(CJWindow** place) : windowPlace(place) {}

protected:
    // This holds the address of a window pointer, so the handler sees whichever window is stored
    // there at the time it runs.
    CJWindow** windowPlace;
};

class CValueEventHandler : public CEventHandler {
public:
    explicit CValueEventHandler(int32_t initial) : value(initial) {}
    virtual bool HandleValue(int32_t newValue) = 0;

protected:
    int32_t value;
};
