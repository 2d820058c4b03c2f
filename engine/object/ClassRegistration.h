// The registration pattern of persistent classes: the descriptor getter, the property builder, the
// factories and the static registration, in two lines per class.
//
//   // Ball.h
//   class CBall : public CObject {
//       CAROMBLE_OBJECT_CLASS(CBall)
//   public:
//       CBall() { ConstructOwnProperties(); }
//       ~CBall() override { DestructOwnProperties(); }
//       int32_t speed = 0;
//   };
//
//   // Ball.cpp
//   CAROMBLE_REGISTER_CLASS(CBall, CObject, 1.0f)
//   void CBall::BuildPropertyList() {
//       CClassDescriptor* d = GetStaticClassDescriptor();
//       d->AddProperty(std::make_unique<CIntProperty>("Speed", FieldOf(&CBall::speed), 0, 5, nullptr, 0, 10));
//   }
//
// The getter builds the descriptor on its first call (during static initialisation at the latest)
// into a function-local slot, so registration does not depend on the order of static initialisers
// across files; the registration object sits in the class's .cpp, which the OBJECT libraries always
// link. Abstract classes use CAROMBLE_REGISTER_ABSTRACT_CLASS: no factories, never created by name.
// CObject must be the first base of every registered class (the factories check it).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "engine/object/ClassDescriptor.h"

#define CAROMBLE_OBJECT_CLASS(ClassName)                                                         \
public:                                                                                          \
    static CClassDescriptor* GetStaticClassDescriptor();                                         \
    CClassDescriptor* GetClassDescriptor() const override { return GetStaticClassDescriptor(); } \
    static void BuildPropertyList();                                                             \
                                                                                                 \
private:

#define CAROMBLE_REGISTER_CLASS_AS(ClassName, ParentName, version, abstract)                                           \
    CClassDescriptor* ClassName::GetStaticClassDescriptor() {                                                          \
        static CClassDescriptor* descriptor = nullptr;                                                                 \
        if (descriptor != nullptr)                                                                                     \
            return descriptor;                                                                                         \
        return class_registration::Describe<ClassName>(&descriptor, #ClassName, version,                               \
                                                       ParentName::GetStaticClassDescriptor(), abstract);              \
    }                                                                                                                  \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool registered##ClassName = RegisterClassFromGetter(&ClassName::GetStaticClassDescriptor); \
    }

#define CAROMBLE_REGISTER_CLASS(ClassName, ParentName, version) \
    CAROMBLE_REGISTER_CLASS_AS(ClassName, ParentName, version, false)
#define CAROMBLE_REGISTER_ABSTRACT_CLASS(ClassName, ParentName, version) \
    CAROMBLE_REGISTER_CLASS_AS(ClassName, ParentName, version, true)

namespace class_registration {

template <class C>
CObject* CreateInstanceOf(int, int) {
    C* object = new C();
    CObject* base = object;
    // Fields are addressed by offsets from the CObject part, so it must start the object.
    if (static_cast<void*>(base) != static_cast<void*>(object)) {
        std::abort();
    }
    return base;
}

template <class C>
CObject* CreateArrayOf(uint32_t n, int, int) {
    return new C[n];
}

template <class C>
void DeleteArrayOf(CObject* first) {
    delete[] static_cast<C*>(first);
}

template <class C>
CObject* ConstructAtOf(void* storage) {
    return new (storage) C();
}

template <class C>
CClassDescriptor* Describe(CClassDescriptor** slot, const char* name, float version, CClassDescriptor* parent,
                           bool abstract) {
    CClassFactories factories;
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
        if (!abstract) {
            factories.createInstance = &CreateInstanceOf<C>;
            factories.createArray = &CreateArrayOf<C>;
            factories.deleteArray = &DeleteArrayOf<C>;
            factories.constructAt = &ConstructAtOf<C>;
        }
    }
    return new CClassDescriptor(slot, name, version, parent, static_cast<uint32_t>(sizeof(C)), abstract, factories,
                                &C::BuildPropertyList);
}

}  // namespace class_registration
