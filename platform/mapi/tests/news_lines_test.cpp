// The lines the mail client holds for the user, taken into the caller's buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/news_lines.h"

using namespace vxmail;

namespace {

// The identity converter, used as Take's default, so buffer sizes below count UTF-8 bytes as they
// stand.
std::string AsIs(const std::string& text) { return text; }

// A double-byte code page's way: every letter beyond ASCII becomes two bytes,
// a lead byte and a trail byte.
std::string TwoBytesEach(const std::string& utf8) {
    // Each byte that starts a non-ASCII UTF-8 letter emits one fixed two-byte pair, and
    // continuation bytes emit nothing. A three-byte UTF-8 letter thus becomes two bytes, which
    // makes converted lengths differ from UTF-8 lengths.
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            out += char(c);
        } else if ((c & 0xC0) != 0x80) {
            out += "\x82\xA0";
        }
    }
    return out;
}

std::vector<std::string> Take(NewsLines& news, size_t size, const TextForCaller& convert = AsIs) {
    // Eight spare bytes filled with 'X' make any write past the returned count visible. The checks
    // below require that the count excludes the terminating NUL and stays below size.
    std::vector<char> buffer(size + 8, 'X');
    const size_t n = news.Take(buffer.data(), size, convert);
    EXPECT_LT(n, size);
    EXPECT_EQ(buffer[n], '\0');
    std::vector<std::string> lines;
    std::string text(buffer.data(), n);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CRLF: " << text;
        // Without this break a text lacking a final CRLF would loop forever, since start would
        // never advance.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST(NewsLines, ALineLongerThanTheBufferIsCutAndTheLaterLinesFollow) {
    NewsLines news;
    const std::string longLine = "Mail to far@example.org (subject \"" + std::string(300, 'w') + "\") cannot be delivered.";
    news.Add(longLine + "\r\nMail to b@example.org waits.\r\nMail to c@example.org waits.\r\n");
    const auto first = Take(news, 64);
    ASSERT_EQ(first.size(), 1u);
    // A 64-byte buffer leaves 63 bytes before the NUL. Taking 2 for CRLF and 3 for "..." leaves 58
    // bytes of the line. The rest of the long line is discarded, not carried into the next call.
    EXPECT_EQ(first[0], longLine.substr(0, 63 - 2 - 3) + "...");
    EXPECT_EQ(Take(news, 64), (std::vector<std::string>{"Mail to b@example.org waits.", "Mail to c@example.org waits."}));
    EXPECT_TRUE(Take(news, 64).empty());
    EXPECT_EQ(news.Waiting(), 0u);
}

TEST(NewsLines, LinesThatFitGoWholeAndOneThatDoesNotWaitsItsTurn) {
    NewsLines news;
    // Bare LF ends lines, and the empty and blank lines are dropped. "one\r\ntwo\r\n" is 10 of the
    // 19 usable bytes. The 42-byte line does not fit the remaining 9, so it waits and comes first
    // next time, where it is cut to 19 - 5 = 14 x's.
    news.Add("one\ntwo\n\n  \n" + std::string(40, 'x') + "\nthree");
    // "one", "two" fit in 20 bytes; the 40-byte line comes first in the next call, cut there.
    EXPECT_EQ(Take(news, 20), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Take(news, 20), (std::vector<std::string>{std::string(14, 'x') + "..."}));
    // The final line has no line end in the input, yet it is still delivered with CRLF.
    EXPECT_EQ(Take(news, 4096), (std::vector<std::string>{"three"}));
}

TEST(NewsLines, ACutEndsAtAWholeCharacterAsLongAsItFits) {
    // (line, converter, name): each letter beyond ASCII is several bytes in
    // both UTF-8 and the caller's encoding.
    struct Case {
        std::string line;
        TextForCaller convert;
        const char* what;
    };
    const std::vector<Case> cases = {
        {"Mail to \xC3\xA9" + std::string() + [] { std::string s; for (int i = 0; i < 60; ++i) s += "\xC3\xA9"; return s; }(),
         AsIs, "two-byte letters in UTF-8"},
        {[] { std::string s = "a"; for (int i = 0; i < 60; ++i) s += "\xE2\x82\xAC"; return s; }(), AsIs,
         "three-byte letters in UTF-8"},
        {[] { std::string s = "ab"; for (int i = 0; i < 60; ++i) s += "\xE6\x97\xA5"; return s; }(), TwoBytesEach,
         "double-byte code page"},
    };
    for (const Case& c : cases) {
        // At size 17, two-byte letters leave 16 - 5 = 11 bytes. "Mail to é" is 10 bytes, and one
        // more é would make 12, so the cut ends after the first é.
        for (size_t size = 17; size < 48; ++size) {
            NewsLines news;
            news.Add(c.line + "\nnext");
            const auto lines = Take(news, size, c.convert);
            ASSERT_EQ(lines.size(), 1u) << c.what << ", size " << size;
            const std::string& cut = lines[0];
            ASSERT_GE(cut.size(), 3u);
            EXPECT_EQ(cut.substr(cut.size() - 3), "...") << c.what;
            const std::string kept = cut.substr(0, cut.size() - 3);
            // The kept text is the converted form of a whole-character start
            // of the line, and one more character would not have fitted.
            bool found = false;
            for (size_t end = 0; end <= c.line.size(); ++end) {
                // Positions that fall on a continuation byte lie inside a letter and are skipped,
                // so only whole-character prefixes are compared.
                if (end < c.line.size() && (static_cast<unsigned char>(c.line[end]) & 0xC0) == 0x80) continue;
                if (c.convert(c.line.substr(0, end)) != kept) continue;
                found = true;
                size_t next = end + 1;
                while (next < c.line.size() && (static_cast<unsigned char>(c.line[next]) & 0xC0) == 0x80) ++next;
                // The next whole-character prefix, plus "..." and CRLF, must exceed the size - 1
                // usable bytes. Otherwise the cut left room for one more letter.
                EXPECT_GT(c.convert(c.line.substr(0, next)).size() + 3 + 2, size - 1) << c.what << ", size " << size;
            }
            EXPECT_TRUE(found) << c.what << ", size " << size << ": " << cut;
            // The cut line is gone after one call, and the following line arrives whole.
            EXPECT_EQ(Take(news, size, c.convert), (std::vector<std::string>{"next"})) << c.what;
        }
    }
}

TEST(NewsLines, ABufferTooSmallForAnyLineGetsNothingAndLosesNothing) {
    NewsLines news;
    news.Add("Mail to a@example.org waits.");
    // The test expects nothing at all at sizes up to 16, not even a cut line. The line stays
    // waiting and is delivered whole once the buffer is large enough.
    for (size_t size : {1u, 2u, 8u, 16u}) EXPECT_TRUE(Take(news, size).empty()) << size;
    char none = 'X';
    // A null buffer or a zero size returns 0. The zero-size call must not even write the
    // terminating NUL, so none stays 'X'.
    EXPECT_EQ(news.Take(nullptr, 100, AsIs), 0u);
    EXPECT_EQ(news.Take(&none, 0, AsIs), 0u);
    EXPECT_EQ(none, 'X');
    EXPECT_EQ(Take(news, 4096), (std::vector<std::string>{"Mail to a@example.org waits."}));
}

TEST(NewsLines, NewsNobodyTakesKeepsItsNewestLines) {
    NewsLines news;
    for (size_t i = 0; i < NewsLines::kMaxLines + 50; ++i) news.Add("line " + std::to_string(i) + "\r\n");
    EXPECT_EQ(news.Waiting(), NewsLines::kMaxLines);
    const auto lines = Take(news, 64 * 1024);
    ASSERT_EQ(lines.size(), NewsLines::kMaxLines);
    EXPECT_EQ(lines.front(), "line 50");
    EXPECT_EQ(lines.back(), "line " + std::to_string(NewsLines::kMaxLines + 49));
}
