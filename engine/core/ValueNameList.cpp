// Value-name lists: pairs on the small-block pool behind a pointer array.
#include "engine/core/ValueNameList.h"

#include <new>

#include "engine/core/SmallBlockPool.h"

namespace {

// Each pair lives in a pool block of exactly sizeof(Pair), built there by placement new;
// DeletePair must hand the block back with the same size.
template <typename Pair>
Pair* NewPair(const CString& name, decltype(Pair::value) value) {
    void* block = PoolAlloc(sizeof(Pair));
    return new (block) Pair{name, value};
}

template <typename Pair>
void DeletePair(Pair* pair) {
    // The destructor runs by hand because the block came from the pool and not from new, and only
    // then is the block returned.
    pair->~Pair();
    PoolFree(pair, sizeof(Pair));
}

}  // namespace

template <typename T>
TValueNameList<T>::TValueNameList(const TValueNameList& other) : CNamedList() {
    // Each pair is copied into a fresh block of this list, in order, so indexes agree with the
    // other list.
    for (int i = 0; i < other.GetCount(); ++i) {
        Add(other.PairAt(i).name, other.PairAt(i).value);
    }
}

template <typename T>
TValueNameList<T>::~TValueNameList() {
    // The qualified call reaches this class's Clear directly, freeing every pair before the
    // pointer array goes away.
    TValueNameList<T>::Clear();
}

template <typename T>
const char* TValueNameList<T>::GetName(int i) const {
    return IsIndex(i) ? PairAt(i).name.GetText() : nullptr;
}

template <typename T>
CString TValueNameList<T>::GetNameString(int i) const {
    return IsIndex(i) ? PairAt(i).name : CString();
}

template <typename T>
int TValueNameList<T>::Find(const char* name, int hint) const {
    if (name == nullptr) {
        return -1;
    }
    // A caller that remembers an earlier index passes it as the hint and skips the linear scan
    // when it still names the same pair; an out-of-range hint such as -1 is ignored.
    if (IsIndex(hint) && PairAt(hint).name.CompareTextNoCase(name) == 0) {
        return hint;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (PairAt(i).name.CompareTextNoCase(name) == 0) {
            return i;
        }
    }
    return FindByFileName(name);
}

template <typename T>
int TValueNameList<T>::FindString(const CString& name, int hint) const {
    if (IsIndex(hint) && PairAt(hint).name.CompareNoCase(name) == 0) {
        return hint;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (PairAt(i).name.CompareNoCase(name) == 0) {
            return i;
        }
    }
    return FindByFileNameString(name);
}

template <typename T>
int TValueNameList<T>::FindValue(T value) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (PairAt(i).value == value) {
            return i;
        }
    }
    return -1;
}

template <typename T>
int TValueNameList<T>::Add(const CString& name, T value) {
    return static_cast<int>(pairs.Append(NewPair<Pair>(name, value)));
}

template <typename T>
void TValueNameList<T>::Clear() {
    for (int i = GetCount() - 1; i >= 0; --i) {
        DeletePair(&PairAt(i));
    }
    pairs.Clear();
}

template <typename T>
void TValueNameList<T>::RemoveAt(int i) {
    if (!IsIndex(i)) {
        return;
    }
    // The pair is freed while its pointer is still in the array, where PairAt can reach it.
    DeletePair(&PairAt(i));
    pairs.RemoveAt(static_cast<uint32_t>(i));
}

template <typename T>
void TValueNameList<T>::Swap(int i, int j) {
    if (!IsIndex(i) || !IsIndex(j)) {
        return;
    }
    // Only the pointers trade places; the pairs stay in their blocks, so a Pair reference taken
    // earlier still names the same pair under its new index.
    void* first = pairs.GetAt(static_cast<uint32_t>(i));
    pairs.SetAt(static_cast<uint32_t>(i), pairs.GetAt(static_cast<uint32_t>(j)));
    pairs.SetAt(static_cast<uint32_t>(j), first);
}

template class TValueNameList<int32_t>;
template class TValueNameList<float>;
template class TValueNameList<int64_t>;
