#include "news_lines.h"

#include <cstring>
#include <vector>

namespace vxmail {

namespace {

constexpr char kLineEnd[] = "\r\n";
// Below this, a buffer cannot say anything useful; its caller gets nothing
// and the lines wait for a caller with room.
constexpr size_t kLeastUsefulRoom = 16;

bool ContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

void NewsLines::Add(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) {
            if (m_lines.size() >= kMaxLines) m_lines.pop_front();
            m_lines.push_back(std::move(line));
        }
        start = end + 1;
    }
}

size_t NewsLines::Take(char* buffer, size_t size, const TextForCaller& convert) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (size - 1 < kLeastUsefulRoom) return 0;
    const size_t room = size - 1;
    size_t used = 0;
    while (!m_lines.empty()) {
        std::string text = convert(m_lines.front()) + kLineEnd;
        if (used + text.size() > room) {
            if (used > 0) break;   // waits for the next call, where it comes first
            text = CutToFit(m_lines.front(), room - (sizeof kLineEnd - 1), convert) + kLineEnd;
        }
        std::memcpy(buffer + used, text.data(), text.size());
        used += text.size();
        m_lines.pop_front();
    }
    buffer[used] = '\0';
    return used;
}

std::string CutToFit(const std::string& line, size_t room, const TextForCaller& convert) {
    std::string whole = convert(line);
    if (whole.size() <= room) return whole;
    const size_t markSize = sizeof NewsLines::kCutMark - 1;
    if (room < markSize) return std::string();
    // The places where a character starts (and the end); the converted size
    // grows with the prefix, so the longest prefix that fits is found by halves.
    std::vector<size_t> starts;
    for (size_t i = 0; i < line.size(); ++i)
        if (!ContinuationByte((unsigned char)line[i])) starts.push_back(i);
    size_t low = 0, high = starts.size();   // starts[low] fits; the prefix up to starts[high] does not
    std::string best;
    while (low + 1 < high) {
        const size_t mid = (low + high) / 2;
        std::string cut = convert(line.substr(0, starts[mid]));
        if (cut.size() + markSize <= room) {
            low = mid;
            best = std::move(cut);
        } else {
            high = mid;
        }
    }
    return best + NewsLines::kCutMark;
}

} // namespace vxmail
