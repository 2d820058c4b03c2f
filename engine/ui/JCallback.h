// Command objects that buttons and headers run, and that the demo recorder runs at the end of a
// clip; their holder owns and deletes them.
#pragma once

#include <cstddef>

class CJCallback {
public:
    CJCallback() = default;
    CJCallback(const CJCallback&) = delete;
    CJCallback& operator=(const CJCallback&) = delete;
    virtual ~CJCallback() = default;

    virtual void Invoke() = 0;
    virtual bool IsEnabled() { return true; }
    // When true, IsEnabled decides whether the control is enabled.
    virtual bool HasEnabledState() { return false; }

    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
};

// Binds a method of a target object, with an optional enabled test.
template <typename T>
class CJMethodCallback : public CJCallback {
public:
    using Method = void (T::*)();
    using Test = bool (T::*)();

    CJMethodCallback(T* object, Method run, Test enabledTest = nullptr)
        : target(object), method(run), test(enabledTest) {}

    void Invoke() override {
        if (target != nullptr && method != nullptr) {
            (target->*method)();
        }
    }
    bool IsEnabled() override { return test == nullptr || target == nullptr || (target->*test)(); }
    bool HasEnabledState() override { return test != nullptr; }

private:
    T* target;
    Method method;
    Test test;
};
