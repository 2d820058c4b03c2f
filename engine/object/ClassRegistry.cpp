// Class registry. Classes register here during static initialisation.
#include "engine/object/ClassRegistry.h"

CClassRegistry& CClassRegistry::Get() {
    static CClassRegistry registry;
    return registry;
}

void CClassRegistry::SortByName() {}
