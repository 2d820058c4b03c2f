// Particle types, particle generators and their list.
#include "game/ParticleGeneratorInfo.h"

#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"

CAROMBLE_REGISTER_CLASS(CParticleType, CObject, 1.0f)
CAROMBLE_REGISTER_CLASS(CParticleGeneratorInfo, CObject, 1.0f)

namespace {

// Degrees per radian, 180 over pi.
constexpr float kDegreesPerRadian = 57.295776f;

// An angle kept in radians whose text form is in degrees, so data files read "360".
class CDegreesTextProperty : public CFloatPropertyWithUnits {
public:
    using CFloatPropertyWithUnits::CFloatPropertyWithUnits;
    // Copies through this class, so a clone keeps the degree conversion.
    CPropertyDescriptor* Clone() const override { return new CDegreesTextProperty(*this); }

protected:
    // Text "360" parses to 360 / 57.295776, about 6.2832 radians.
    float Parse(const char* text) const override { return CFloatPropertyWithUnits::Parse(text) / kDegreesPerRadian; }
    // A stored 6.2831855 is written as about 360.
    void Format(float value, CString* text) const override {
        CFloatPropertyWithUnits::Format(value * kDegreesPerRadian, text);
    }
};

}  // namespace

void CParticleType::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CListEnumProperty>("Particle Type", FieldOf(&CParticleType::particleType),
                                                       &GetSequenceList(), 0, nullptr, nullptr, 0));
    d->AddProperty(std::make_unique<CUIntProperty>("Weight", FieldOf(&CParticleType::weight), 0, 10, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CUIntProperty>("", FieldOf(&CParticleType::unnamed), 0, 0, nullptr, 0, 0));
}

void CParticleGeneratorInfo::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(
        std::make_unique<CUIntProperty>("Particles", FieldOf(&CParticleGeneratorInfo::particles), 0, 4, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CFloatPropertyWithUnits>(
        "Velocity", "Pixels/Sec", FieldOf(&CParticleGeneratorInfo::velocity), 0, 30.0f, nullptr, 0.0f, 99999.0f, 1.0f));
    // Both 6.2831855 values are 2π, a full circle in radians.
    auto cone = std::make_unique<CDegreesTextProperty>("Cone Angle", "Deg", FieldOf(&CParticleGeneratorInfo::coneAngle),
                                                       0, 6.2831855f, nullptr, 0.0f, 6.2831855f, 1.0f);
    cone->SetConverter(&DegreesUnitConverter());
    d->AddProperty(std::move(cone));
    // The array property ties the count, capacity and pointer members together and describes each
    // element by CParticleType's descriptor.
    d->AddProperty(
        std::make_unique<CObjectArrayProperty>("Particle Types",
                                               CArrayFields{FieldOf(&CParticleGeneratorInfo::particleTypeCount),
                                                            FieldOf(&CParticleGeneratorInfo::particleTypeCapacity),
                                                            FieldOf(&CParticleGeneratorInfo::particleTypes)},
                                               CParticleType::GetStaticClassDescriptor(), 0, nullptr));
}

// Zero for no types.
uint32_t SumParticleTypeWeights(const CParticleType* types, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        sum += types[i].weight;
    }
    return sum;
}

// Returns the first type whose cumulative share of the total weight reaches k / n. Example:
// weights 10, 30, 60 with k 2 and n 4 give target 0.5; the running shares 0.1, 0.4 and 1.0 reach
// it at index 2. A k of 0 always picks index 0.
int PickParticleTypeIndex(const CParticleType* types, uint32_t count, uint32_t k, uint32_t n) {
    // No types gives -1.
    if (count == 0 || types == nullptr) {
        return -1;
    }
    const uint32_t total = SumParticleTypeWeights(types, count);
    // All weights 0, or n 0, gives the first type without a search.
    if (total == 0 || n == 0) {
        return 0;
    }
    // Compared in floating point, running sum times 1 / W against k times 1 / n.
    const float perWeight = 1.0f / static_cast<float>(total);
    const float target = static_cast<float>(k) * (1.0f / static_cast<float>(n));
    uint32_t running = 0;
    for (uint32_t i = 0; i < count; ++i) {
        running += types[i].weight;
        if (static_cast<float>(running) * perWeight >= target) {
            return static_cast<int>(i);
        }
    }
    // Reached when the target exceeds every share, as for k above n, or when float rounding leaves
    // the last share just under it.
    return static_cast<int>(count - 1);
}

CAROMBLE_RESOURCE_LIST(GetParticleGeneratorList, CParticleGeneratorInfo, "PGen", "property")

int FillParticleGeneratorList() { return GetParticleGeneratorList().Init("Particle Generators", "Resources", 0); }

CParticleGeneratorInfo* FindParticleGenerator(const char* name) {
    CParticleGeneratorList& list = GetParticleGeneratorList();
    return list.GetItem(list.FindOrFail(name, -1));
}
