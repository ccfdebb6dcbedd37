// Counted allocators: every parser allocation is counted so that the memory limit
// can see how much one parse holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

void* ParserAlloc(size_t n);
void ParserFree(void* p, size_t n);
void* ExternalAlloc(size_t n);
void ExternalFree(void* p, size_t n);
void ExternalFreeText(char* text);

struct ParserMemoryCounters {
    int64_t inUse;
    int64_t maxInUse;
    int64_t externalInUse;
    int64_t externalMaxInUse;
};
ParserMemoryCounters GetParserMemoryCounters();
// Starts a new peak from what is in use now (for measuring one parse).
void ResetParserMemoryPeak();

// Bump allocator over counted chunks; everything is released at once by Reset or
// destruction. Used for the many small records of one parse (connectors,
// disjuncts, count entries, parse sets). The chunks grow as the arena does, so
// a long parse's tens of megabytes are a few dozen blocks to give back (on
// some heaps freeing thousands of small blocks costs as much as the parse).
// The chunks given back are kept, up to a few megabytes, for the next arena.
class ParserArena {
public:
    explicit ParserArena(size_t chunkSize = 16384) : m_chunkSize(chunkSize), m_nextSize(chunkSize) {}
    ~ParserArena() { Reset(); }
    ParserArena(const ParserArena&) = delete;
    ParserArena& operator=(const ParserArena&) = delete;

    void* Allocate(size_t n, size_t align = alignof(std::max_align_t))
    {
        // Inline for the common case, a record that fits the current chunk:
        // a parse makes thousands.
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_cur) + (align - 1)) & ~static_cast<uintptr_t>(align - 1);
        if (m_cur && aligned + n <= reinterpret_cast<uintptr_t>(m_end)) {
            m_cur = reinterpret_cast<char*>(aligned + n);
            return reinterpret_cast<void*>(aligned);
        }
        return AllocateInNewChunk(n, align);
    }
    template <class T, class... A> T* New(A&&... args)
    {
        return new (Allocate(sizeof(T), alignof(T))) T{static_cast<A&&>(args)...};
    }
    void Reset();
    size_t BytesHeld() const { return m_held; }

private:
    void* AllocateInNewChunk(size_t n, size_t align);
    struct Chunk {
        Chunk* next;
        size_t size;
    };
    Chunk* m_chunks = nullptr;
    char* m_cur = nullptr;
    char* m_end = nullptr;
    size_t m_chunkSize;
    size_t m_nextSize; // each new chunk is twice the last, up to kMaxChunk
    size_t m_held = 0;
};

// std allocator over one of the two counted allocators, for tables held in
// std containers: the parser memory of a parse's tables, or the external
// memory of what outlives the parse and is handed out (a linkage's words,
// links, domain names and violation text).
enum class MemoryKind { Parser, External };
template <class T, MemoryKind K> struct CountedAllocator {
    using value_type = T;
    template <class U> struct rebind {
        using other = CountedAllocator<U, K>;
    };
    CountedAllocator() = default;
    template <class U> CountedAllocator(const CountedAllocator<U, K>&) {}
    T* allocate(size_t n)
    {
        void* p = K == MemoryKind::Parser ? ParserAlloc(n * sizeof(T)) : ExternalAlloc(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n)
    {
        if (K == MemoryKind::Parser)
            ParserFree(p, n * sizeof(T));
        else
            ExternalFree(p, n * sizeof(T));
    }
    template <class U> bool operator==(const CountedAllocator<U, K>&) const { return true; }
    template <class U> bool operator!=(const CountedAllocator<U, K>&) const { return false; }
};
template <class T> using ParserAllocator = CountedAllocator<T, MemoryKind::Parser>;
template <class T> using ExternalAllocator = CountedAllocator<T, MemoryKind::External>;

// Containers of the parse's tables, in counted memory.
template <class T> using CountedVector = std::vector<T, ParserAllocator<T>>;
template <class K, class V, class H = std::hash<K>>
using CountedMap = std::unordered_map<K, V, H, std::equal_to<K>, ParserAllocator<std::pair<const K, V>>>;
// A linkage's containers, in external memory.
template <class T> using ExternalVector = std::vector<T, ExternalAllocator<T>>;
using ExternalString = std::basic_string<char, std::char_traits<char>, ExternalAllocator<char>>;
