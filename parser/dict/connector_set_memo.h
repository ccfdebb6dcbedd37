// Membership in one of the dictionary's connector sets, remembered by text for
// one pass over a sentence: the same few connector texts recur in hundreds of
// disjuncts, and each test of the set hashes and compares the text.
#pragma once
#include "parser/dict/connector_set.h"
#include "parser/disjunct/connector.h"

#include <cstddef>
#include <cstdint>

class ConnectorSetMemo {
public:
    // `set` may be null: then `absent` is the answer for every connector.
    ConnectorSetMemo(const ConnectorSet* set, bool absent) : m_set(set), m_absent(absent) {}
    ConnectorSetMemo(const ConnectorSetMemo&) = delete;
    ConnectorSetMemo& operator=(const ConnectorSetMemo&) = delete;

    bool Contains(const Connector* c, char dir)
    {
        if (!m_set)
            return m_absent;
        // The set's members are plain connectors (no label, no priority), and
        // a plain connector matches only plain ones.
        if (c->label != -1 || c->priority != 0)
            return false;
        // Texts are not moved while a sentence is prepared, so equal pointers
        // are equal texts; equal texts at two addresses only take two slots.
        uintptr_t key = reinterpret_cast<uintptr_t>(c->text);
        size_t h = ((key >> 3) * 2 + (dir == '+' ? 1 : 0)) & (kSlots - 1);
        for (size_t probe = 0; probe < kSlots; ++probe, h = (h + 1) & (kSlots - 1)) {
            Slot& slot = m_slots[h];
            if (!slot.text) {
                bool in = m_set->Contains(c, dir);
                if (m_used < kSlots * 3 / 4) { // a full table only stops remembering
                    slot = Slot{c->text, dir, in};
                    ++m_used;
                }
                return in;
            }
            if (slot.text == c->text && slot.dir == dir)
                return slot.in;
        }
        return m_set->Contains(c, dir);
    }

private:
    static constexpr size_t kSlots = 512;
    struct Slot {
        const char* text;
        char dir;
        bool in;
    };
    const ConnectorSet* m_set;
    bool m_absent;
    Slot m_slots[kSlots] = {};
    size_t m_used = 0;
};
