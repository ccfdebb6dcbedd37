// Cutting text short without splitting a character: the program keeps its
// text in UTF-8, where a character may take up to four bytes, and a cut in
// the middle of one leaves bytes that are no text (shown as a box or a "?",
// or a file name that cannot be made).
#pragma once

#include <cstddef>
#include <string>

#include "fx/string.h"

// The length, at most `limit`, at which `text` (of `length` bytes) may be cut:
// never just before a continuation byte of a character. (Text in a
// single-byte code page loses at most three more bytes than asked.)
inline int TextCutPoint(const char* text, int length, int limit)
{
    if (limit >= length)
        return length;
    if (limit <= 0)
        return 0;
    int cut = limit;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 ? limit : cut;
}

// The first `limit` bytes of text at most, whole characters only.
inline CString LeftWholeCharacters(const CString& text, int limit)
{
    return text.Left(TextCutPoint(text, text.GetLength(), limit));
}

inline std::string LeftWholeCharacters(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    return text.substr(0, static_cast<size_t>(TextCutPoint(text.data(), static_cast<int>(text.size()),
                                                           static_cast<int>(limit))));
}

// A line as an answer or a log quotes it: without its outer blanks, and cut
// to at most `limit` bytes of whole characters, "..." marking the cut.
inline CString ShortenedLine(const CString& text, int limit)
{
    CString line = text;
    line.TrimLeft();
    line.TrimRight();
    if (line.GetLength() > limit)
        line = LeftWholeCharacters(line, limit) + "...";
    return line;
}
