// A record per disjunct, by the disjunct's address (where each disjunct of a
// conjunction word or a comma came from): one open-addressing table in counted
// memory, so that a line's thousands of records cost no allocation each.
#pragma once
#include "parser/core/parser_memory.h"

#include <cstddef>
#include <cstdint>

struct Disjunct;

template <class Value> class DisjunctMap {
public:
    // Sets or replaces d's record. By value: v may be a record of this table,
    // which growing moves.
    void Set(const Disjunct* d, Value v)
    {
        if ((m_used + 1) * 4 > m_slots.size() * 3)
            Grow();
        Slot& s = m_slots[Find(d)];
        if (!s.key) {
            s.key = d;
            ++m_used;
        }
        s.value = v;
    }
    // d's record; null when it has none.
    const Value* Get(const Disjunct* d) const
    {
        if (m_slots.empty())
            return nullptr;
        const Slot& s = m_slots[Find(d)];
        return s.key ? &s.value : nullptr;
    }

private:
    struct Slot {
        const Disjunct* key = nullptr;
        Value value{};
    };
    size_t Find(const Disjunct* d) const
    {
        uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(d)) * 0x9e3779b97f4a7c15ull;
        size_t mask = m_slots.size() - 1;
        size_t i = static_cast<size_t>(h >> 32) & mask;
        while (m_slots[i].key && m_slots[i].key != d)
            i = (i + 1) & mask;
        return i;
    }
    void Grow()
    {
        CountedVector<Slot> old(m_slots.empty() ? 256 : m_slots.size() * 2);
        old.swap(m_slots);
        m_used = 0;
        for (const Slot& s : old)
            if (s.key) {
                m_slots[Find(s.key)] = s;
                ++m_used;
            }
    }
    CountedVector<Slot> m_slots; // size a power of two, at most three quarters full
    size_t m_used = 0;
};
