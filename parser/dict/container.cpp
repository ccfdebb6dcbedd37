#include "parser/dict/container.h"

#include "parser/core/parser_error.h"
#include "zlcomp_core.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
GrammarNotFoundHandler g_notFound = nullptr;

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The last few plug-in blocks decoded, with their texts: the engine builds a
// plug-in's dictionary from the same block for every request line, and
// decoding a block costs more than reading the dictionary in it. A block is
// found by all its bytes, so only the very same block gets a kept text; only
// blocks that decoded are kept, and only small ones.
class DecodedBlocks {
public:
    bool Find(const std::string& packed, std::string& plain)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const Entry& e : m_entries)
            if (e.packed == packed) {
                plain = e.plain;
                return true;
            }
        return false;
    }
    void Keep(const std::string& packed, const std::string& plain)
    {
        if (packed.size() + plain.size() > kMostBytesEach)
            return;
        std::lock_guard<std::mutex> hold(m_lock);
        m_entries[m_next] = Entry{packed, plain};
        m_next = (m_next + 1) % kEntries;
    }

private:
    static constexpr size_t kEntries = 4;
    static constexpr size_t kMostBytesEach = 1u << 20;
    struct Entry {
        std::string packed, plain;
    };
    std::mutex m_lock;
    Entry m_entries[kEntries];
    size_t m_next = 0;
};

DecodedBlocks& Decoded()
{
    static DecodedBlocks* blocks = new DecodedBlocks; // never destroyed: a dictionary may be built during exit
    return *blocks;
}

[[noreturn]] void NotFound()
{
    char message[256];
    std::snprintf(message, sizeof message, "Dictionary Test Failed: \"%s\" (%d)\r\n",
                  "Not found, please reinstall.", 57005);
    if (g_notFound)
        g_notFound(message);
    ThrowParserLimit("grammar file not found");
}
} // namespace

void SetGrammarNotFoundHandler(GrammarNotFoundHandler handler) { g_notFound = handler; }

bool DecodeGrammarStream(const std::string& packed, std::string& plain)
{
    zlcomp::Bytes out;
    bool ok = zlcomp::Decompress(
        zlcomp::ByteView(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()), out,
        kGrammarTextLimit);
    plain.assign(reinterpret_cast<const char*>(out.data()), out.size());
    return ok;
}

std::unique_ptr<GrammarSource> ReadGrammarContainer(int, const void* block, unsigned length,
                                                    GrammarEscapeCallback callback)
{
    if (!block || length == 0)
        ThrowParserLimit("empty dictionary block");
    std::string packed(static_cast<const char*>(block), length);
    std::string work;
    if (!Decoded().Find(packed, work)) {
        if (!DecodeGrammarStream(packed, work))
            ThrowParserLimit("dictionary block does not decode");
        Decoded().Keep(packed, work);
    }

    // Header: stored inverted, ends with the byte that inverts to "^". The
    // signature it carries is not checked here.
    size_t pos = 0;
    bool headerEnded = false;
    while (pos < work.size() && pos < kContainerHeaderLimit) {
        char c = static_cast<char>(~static_cast<unsigned char>(work[pos++]));
        if (c == '^') {
            headerEnded = true;
            break;
        }
    }
    if (!headerEnded)
        ThrowParserLimit("dictionary block without a header");

    std::string text;
    text.reserve(work.size() - pos);
    while (pos < work.size()) {
        char c = work[pos++];
        if (c != '^' || !callback) {
            text.push_back(c);
            continue;
        }
        std::string digits;
        bool closed = false;
        while (pos < work.size()) {
            char d = work[pos++];
            if (d == '^') {
                closed = true;
                break;
            }
            digits.push_back(d);
            if (digits.size() + 1 > kContainerEscapeLimit)
                ThrowParserLimit("dictionary block escape too long");
        }
        (void)closed; // an escape cut by the end of the data takes the digits read so far
        // The number as atoi reads it (0 when there is none: "^0^", "^^" and
        // "^x^" ask for row 0). One past the range of int asks for nothing.
        long long n = 0;
        bool inRange = true;
        size_t k = 0;
        while (k < digits.size() && std::isspace(static_cast<unsigned char>(digits[k])))
            ++k;
        bool negative = k < digits.size() && digits[k] == '-';
        if (k < digits.size() && (digits[k] == '-' || digits[k] == '+'))
            ++k;
        for (; k < digits.size() && std::isdigit(static_cast<unsigned char>(digits[k])) && inRange; ++k) {
            n = n * 10 + (digits[k] - '0');
            inRange = n <= INT_MAX;  // -INT_MIN, the row of "^-2147483648^", is past it too
        }
        const char* replacement = inRange ? callback(static_cast<int>(negative ? n : -n), 11) : nullptr;
        if (replacement)
            text.append(replacement);
    }
    return std::make_unique<GrammarSource>(std::move(text));
}

std::unique_ptr<GrammarSource> OpenGrammarFile(const char* dictionaryName, const char* fileName,
                                               unsigned)
{
    if (!fileName)
        NotFound();
    std::string searchPath;
    bool haveSearch = false;
    if (dictionaryName) {
        std::string copy(dictionaryName, strnlen(dictionaryName, 200));
        // The folder part ends at the last "/" or, in a Windows path, "\".
        size_t slash = copy.find_last_of("/\\");
        if (slash != std::string::npos) {
            searchPath = copy.substr(0, slash);
            haveSearch = true;
        }
    }
    std::string packed;
    bool opened = ReadWholeFile(fileName, packed);
    if (!opened && haveSearch) {
        size_t start = 0;
        while (!opened) {
            size_t colon = searchPath.find(':', start);
            // A ":" right after a one-letter drive name belongs to the folder
            // ("C:\grammar"), it does not separate two of them.
            if (colon == start + 1 && std::isalpha(static_cast<unsigned char>(searchPath[start])) &&
                colon + 1 < searchPath.size() && (searchPath[colon + 1] == '\\' || searchPath[colon + 1] == '/'))
                colon = searchPath.find(':', colon + 1);
            std::string dir = searchPath.substr(start, colon == std::string::npos ? std::string::npos
                                                                                  : colon - start);
            opened = ReadWholeFile(dir + "/" + fileName, packed);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    if (!opened)
        NotFound();
    std::string text;
    if (!DecodeGrammarStream(packed, text))
        ThrowParserLimit("grammar file does not decode");
    return std::make_unique<GrammarSource>(std::move(text));
}
