// CClassDescriptor: the run-time description of one persistent class: name, combined version,
// parent and subclasses, object size, factories and the ordered list of property descriptors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/NamedList.h"

class CObject;
class CPropertyDescriptor;
class CPropertyList;

// Factories of a class. The arguments a and b are passed through unchanged (every caller gives 0
// and -1). The array form makes n default-constructed objects, adjacent with a stride of the
// class's object size; only the class's DeleteArray may release it. ConstructAt builds one object
// in caller-provided storage of the object size (embedded objects held in value arrays).
using InstanceFactory = CObject* (*)(int a, int b);
using ArrayFactory = CObject* (*)(uint32_t n, int a, int b);
using ArrayDeleter = void (*)(CObject* first);
using InPlaceFactory = CObject* (*)(void* storage);
using PropertyBuilder = void (*)();

struct CClassFactories {
    InstanceFactory createInstance = nullptr;
    ArrayFactory createArray = nullptr;
    ArrayDeleter deleteArray = nullptr;
    InPlaceFactory constructAt = nullptr;
};

class CClassDescriptor : public CNamedList {
public:
    // The parent given as null means CObject; NoParent() means a root class.
    static CClassDescriptor* NoParent();

    // The registering constructor: stores itself into *outSlot before the builder runs, so the
    // class's getter already answers while the builder adds properties.
    CClassDescriptor(CClassDescriptor** outSlot, const char* name, float version, CClassDescriptor* parent,
                     uint32_t objectSize, bool abstract, const CClassFactories& factories, PropertyBuilder builder);
    ~CClassDescriptor() override;

    // Descriptor entries are the property names.
    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override;
    int GetCount() const override { return static_cast<int>(properties.size()); }

    // Takes the property (a null one is ignored) and hands it back as the type given, for the
    // callers that keep a view of it.
    template <class Property>
    Property* AddProperty(std::unique_ptr<Property> property) {
        Property* view = property.get();
        AppendProperty(std::move(property));
        return view;
    }
    CPropertyDescriptor* GetLastProperty() const;
    // By name (case-insensitive), then by alternate name; the process-wide hint makes look-ups in
    // declaration order one comparison each.
    CPropertyDescriptor* FindProperty(const char* name, int* index = nullptr) const;
    CPropertyDescriptor* GetProperty(uint32_t i) const { return properties[i].get(); }
    uint32_t GetPropertyCount() const { return static_cast<uint32_t>(properties.size()); }
    uint32_t GetInheritedCount() const { return inheritedCount; }

    bool IsDerivedFrom(const CClassDescriptor* other) const;
    CClassDescriptor* GetParent() const { return parent; }
    CPropertyList* GetExtensionList() const { return extensionList; }
    float GetVersion() const { return version; }
    uint32_t GetObjectSize() const { return objectSize; }
    bool IsAbstract() const { return abstract; }
    const char* GetName() const { return name; }
    const char* GetAlternateName() const { return alternateName; }
    void SetAlternateName(const char* text) { alternateName = text; }
    const std::vector<CClassDescriptor*>& GetSubclasses() const { return subclasses; }
    void* GetModule() const { return module; }
    void SetModule(void* handle) { module = handle; }

    // The name without its leading "C" (when an upper-case letter follows), with every occurrence
    // of the text to remove taken out.
    void GetDisplayName(CString* text, const char* remove) const;
    // Marks the property as an extension and lists it here and in every registered subclass.
    void AddExtensionPropertyRecursive(CPropertyDescriptor* property);

    CObject* CreateInstance(int a, int b) const;
    CObject* CreateArray(uint32_t n, int a, int b) const;
    void DeleteArray(CObject* first) const;
    // Builds one object in storage of the object size; null for a class that cannot be built so.
    CObject* ConstructAt(void* storage) const;
    // Object i of an array made by CreateArray.
    CObject* ElementOf(CObject* first, uint32_t i) const;

private:
    void AppendProperty(std::unique_ptr<CPropertyDescriptor> property);

    std::vector<std::unique_ptr<CPropertyDescriptor>> properties;
    const char* alternateName = nullptr;
    const char* name;
    float version;
    void* module = nullptr;
    CClassDescriptor* parent = nullptr;
    std::vector<CClassDescriptor*> subclasses;
    CPropertyList* extensionList;
    uint32_t inheritedCount = 0;
    bool abstract = false;
    uint32_t objectSize;
    CClassFactories factories;
};

// Helpers of static initialisers: registers the class the getter describes.
bool RegisterClassFromGetter(CClassDescriptor* (*getter)());
// Attaches an extension property to a class and its subclasses, with an optional help text.
// Returns the property so that a static initialiser can keep it.
CPropertyDescriptor* AddPropertyToClass(CPropertyDescriptor* property, CClassDescriptor* descriptor,
                                        const char* helpText);
