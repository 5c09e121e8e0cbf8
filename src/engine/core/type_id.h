// Small dense ids per C++ type, handed out on first use. Hot lookups compare these integers
// instead of asking RTTI, whose failed type_info compares fall back to strcmp.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace td {

using TypeId = uint32_t;  // 0 means "no type"

// Each family (components, services, systems) counts from 1 on its own, so its ids stay dense
// enough to index a table.
template <class Family>
TypeId NextTypeId() {
    static std::atomic<TypeId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

template <class Family, class T>
TypeId DenseTypeId() {
    static const TypeId id = NextTypeId<Family>();
    return id;
}

}  // namespace td
