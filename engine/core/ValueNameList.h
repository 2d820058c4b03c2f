// Value-name lists: editable named lists of (name, value) pairs with integer, float or 64-bit
// values, used to name values of properties and to number registered message names.
#pragma once

#include <cstdint>

#include "engine/core/GrowArray.h"
#include "engine/core/NamedList.h"

// A named list of pairs; each pair is a pool block owned by the list and freed last first.
template <typename T>
class TValueNameList : public CNamedList {
public:
    using ValueType = T;

    struct Pair {
        CString name;
        T value;
    };

    TValueNameList() = default;
    TValueNameList(const TValueNameList& other);
    TValueNameList& operator=(const TValueNameList&) = delete;
    ~TValueNameList() override;

    const char* GetName(int i) const override;
    CString GetNameString(int i) const override;
    // The hint, every pair in order, then the file-name search.
    int FindString(const CString& name, int hint) const override;
    int Find(const char* name, int hint) const override;
    int GetCount() const override { return static_cast<int>(pairs.GetCount()); }
    void Clear() override;
    int AddNameString(const CString& name) override { return Add(name, T{}); }
    int AddName(const char* name) override { return Add(CString(name), T{}); }
    void RemoveAt(int i) override;
    void Swap(int i, int j) override;

    // Appends a pair and returns its index (count - 1).
    int Add(const CString& name, T value);
    T GetValue(int i) const { return PairAt(i).value; }
    void SetValue(int i, T value) { PairAt(i).value = value; }
    // The first pair holding the value (floats by exact equality), -1 when none.
    int FindValue(T value) const;

private:
    Pair& PairAt(int i) const { return *static_cast<Pair*>(pairs.GetAt(static_cast<uint32_t>(i))); }
    bool IsIndex(int i) const { return i >= 0 && i < GetCount(); }

    CPtrArray pairs;
};

extern template class TValueNameList<int32_t>;
extern template class TValueNameList<float>;
extern template class TValueNameList<int64_t>;

// Pairs of a name and a 32-bit value.
class CStringValueList : public TValueNameList<int32_t> {
public:
    CStringValueList() = default;
    CStringValueList(const CStringValueList& other) = default;
};

// The value names of unsigned properties and the registered message names.
class CNamedValueList : public CStringValueList {
public:
    CNamedValueList() = default;
    CNamedValueList(const CNamedValueList& other) = default;
};

class CStringFloatValueList : public TValueNameList<float> {
public:
    CStringFloatValueList() = default;
    CStringFloatValueList(const CStringFloatValueList& other) = default;
};

class CStringInt64ValueList : public TValueNameList<int64_t> {
public:
    CStringInt64ValueList() = default;
    CStringInt64ValueList(const CStringInt64ValueList& other) = default;
};
