#include "parser/core/parser_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_POISON_CACHED_CHUNKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VX_POISON_CACHED_CHUNKS)
#define VX_POISON_CACHED_CHUNKS 1
#endif
#ifdef VX_POISON_CACHED_CHUNKS
#include <sanitizer/asan_interface.h>
#endif

namespace {
ParserMemoryCounters g_counters = {0, 0, 0, 0};
constexpr size_t kMaxChunk = 1 << 20;

void CountIn(size_t n)
{
    g_counters.inUse += static_cast<int64_t>(n);
    if (g_counters.inUse > g_counters.maxInUse)
        g_counters.maxInUse = g_counters.inUse;
}

// Arena chunks given back are kept for the next arena, up to a bound. Every
// parse takes the same few chunks and gives them back at its end; a heap that
// returns such blocks to the system and takes them again pays for fresh pages
// each time, which costs an ordinary request line more than its parse. Only
// the chunk sizes the arenas ask for (powers of two) are kept, each size in a
// list of its own, so a chunk is only ever reused at its own size. A kept chunk
// is not parser memory in use: the counters and the memory limit do not see it.
class ChunkCache {
public:
    // A chunk of `size` bytes from the cache, or null.
    void* Take(size_t size)
    {
        int k = ClassOf(size);
        if (k < 0)
            return nullptr;
        std::lock_guard<std::mutex> hold(m_lock);
        Free* f = m_lists[k];
        if (!f)
            return nullptr;
#ifdef VX_POISON_CACHED_CHUNKS
        ASAN_UNPOISON_MEMORY_REGION(f, size);
#endif
        m_lists[k] = f->next;
        m_bytes -= size;
        return f;
    }
    // Keeps the chunk when there is room for it; false: the caller frees it.
    bool Keep(void* chunk, size_t size)
    {
        int k = ClassOf(size);
        if (k < 0)
            return false;
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_bytes + size > kMaxBytes)
            return false;
        Free* f = static_cast<Free*>(chunk);
        f->next = m_lists[k];
        m_lists[k] = f;
        m_bytes += size;
#ifdef VX_POISON_CACHED_CHUNKS
        // A record still used after its arena's reset is found, as after a free.
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(f) + sizeof(Free), size - sizeof(Free));
#endif
        return true;
    }

private:
    static constexpr size_t kMaxBytes = 4 << 20;
    static constexpr int kSmallestShift = 14; // the arenas' chunks: 16 KB to kMaxChunk
    static constexpr int kClasses = 7;
    struct Free {
        Free* next;
    };
    static int ClassOf(size_t size)
    {
        for (int k = 0; k < kClasses; ++k)
            if (size == size_t{1} << (kSmallestShift + k))
                return k;
        return -1;
    }
    std::mutex m_lock;
    Free* m_lists[kClasses] = {};
    size_t m_bytes = 0;
};
static_assert((size_t{1} << (14 + 6)) == kMaxChunk, "the cache keeps every chunk size up to the largest");

ChunkCache& Cache()
{
    static ChunkCache* cache = new ChunkCache; // lives as long as the process: arenas of static objects may outlive a static one
    return *cache;
}
} // namespace

void* ParserAlloc(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        return nullptr;
    CountIn(n);
    return p;
}

void ParserFree(void* p, size_t n)
{
    if (!p)
        return;
    g_counters.inUse -= static_cast<int64_t>(n);
    std::free(p);
}

void* ExternalAlloc(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        return nullptr;
    g_counters.externalInUse += static_cast<int64_t>(n);
    if (g_counters.externalInUse > g_counters.externalMaxInUse)
        g_counters.externalMaxInUse = g_counters.externalInUse;
    return p;
}

void ExternalFree(void* p, size_t n)
{
    if (!p)
        return;
    g_counters.externalInUse -= static_cast<int64_t>(n);
    std::free(p);
}

void ExternalFreeText(char* text)
{
    if (text)
        ExternalFree(text, std::strlen(text) + 1);
}

ParserMemoryCounters GetParserMemoryCounters() { return g_counters; }

void* ParserArena::AllocateInNewChunk(size_t n, size_t align)
{
    size_t want = sizeof(Chunk) + n + align;
    size_t size = want > m_nextSize ? want : m_nextSize;
    if (m_nextSize < kMaxChunk)
        m_nextSize *= 2;
    Chunk* c = static_cast<Chunk*>(Cache().Take(size));
    if (c)
        CountIn(size);
    else if (!(c = static_cast<Chunk*>(ParserAlloc(size))))
        throw std::bad_alloc();
    c->next = m_chunks;
    c->size = size;
    m_chunks = c;
    m_held += size;
    m_cur = reinterpret_cast<char*>(c) + sizeof(Chunk);
    m_end = reinterpret_cast<char*>(c) + size;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_cur) + (align - 1)) & ~static_cast<uintptr_t>(align - 1);
    m_cur = reinterpret_cast<char*>(aligned + n);
    return reinterpret_cast<void*>(aligned);
}

void ParserArena::Reset()
{
    while (m_chunks) {
        Chunk* next = m_chunks->next;
        size_t size = m_chunks->size;
        if (Cache().Keep(m_chunks, size))
            g_counters.inUse -= static_cast<int64_t>(size);
        else
            ParserFree(m_chunks, size);
        m_chunks = next;
    }
    m_cur = m_end = nullptr;
    m_held = 0;
    m_nextSize = m_chunkSize;
}

void ResetParserMemoryPeak()
{
    g_counters.maxInUse = g_counters.inUse;
    g_counters.externalMaxInUse = g_counters.externalInUse;
}
