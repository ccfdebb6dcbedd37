// What the mail client has to tell the user (mail that waits or cannot go),
// held as lines until the program takes them into a buffer of its own size.
// A line longer than the caller's buffer is cut to fit, at a whole
// character, and marked as cut; it never holds back the lines after it.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace vxmail {

// Turns UTF-8 text into the caller's encoding (the ANSI code page, for Simple MAPI).
using TextForCaller = std::function<std::string(const std::string& utf8)>;

class NewsLines {
public:
    static constexpr size_t kMaxLines = 200;   // older lines go beyond it
    static constexpr char kCutMark[] = "...";

    // Adds the lines of text (UTF-8, CRLF or LF between them; empty ones dropped).
    void Add(const std::string& text);

    // Copies whole lines, each in the caller's encoding ending in CRLF, into
    // buffer (at most size - 1 bytes and a terminating zero), oldest first,
    // and forgets them; returns the bytes copied (0: nothing waits, or the
    // buffer is too small to hold even a cut line). The first line is cut to
    // fit when it alone does not; a later one that does not fit waits.
    size_t Take(char* buffer, size_t size, const TextForCaller& convert);

    size_t Waiting() const { return m_lines.size(); }

private:
    std::deque<std::string> m_lines;   // UTF-8, without line ends
};

// The longest start of line (UTF-8), ended at a whole character, whose
// converted form followed by the cut mark takes at most room bytes, with the
// mark; the whole line when it fits as it stands. Empty when not even the mark fits.
std::string CutToFit(const std::string& line, size_t room, const TextForCaller& convert);

} // namespace vxmail
