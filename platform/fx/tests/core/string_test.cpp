// CString semantics.
#include "fx/fx.h"
#include "fx/text_cut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Builds the std::string from GetLength bytes rather than stopping at the first terminator, so
// each check compares the stored length as well as the text, and gtest prints readable strings on
// failure.
std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s), s.GetLength()); }

// A null char pointer counts as empty text in construction, assignment and the counted
// constructor; the counted constructor keeps only the first n characters, so "abcdef" with 3 gives
// "abc".
TEST(CString, ConstructionAndNullPointer)
{
    const char* none = nullptr;
    CString a(none);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_STREQ(a, "");
    CString b;
    b = none;
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(S(CString('x', 3)), "xxx");
    EXPECT_EQ(S(CString('x', 0)), "");
    EXPECT_EQ(S(CString("abcdef", 3)), "abc");
    // Even with a count of 5, a null source gives an empty string: the count never makes it read
    // through the null pointer.
    EXPECT_EQ(S(CString(none, 5)), "");
    CString c = "copy";
    CString d = c;
    // Changing the copy must leave the source untouched, which proves the two do not share one
    // buffer.
    d.SetAt(0, 'C');
    EXPECT_EQ(S(c), "copy");  // copies never share
    EXPECT_EQ(S(d), "Copy");
    // Only the target of the move is checked; what the moved-from d holds afterwards is not
    // tested.
    CString e = std::move(d);
    EXPECT_EQ(S(e), "Copy");
}

// Each case is a lambda so that a failure names the call that broke. Out-of-range arguments are
// clamped instead of failing: Mid(-3,2) starts at 0 and gives "He", Mid(10,50) takes the 2
// characters left, "ld", and a negative count gives "". SpanIncluding("HeloW") keeps "Hello" and
// stops at the comma; SpanExcluding(",!") stops at the same comma.
TEST(CString, ExtractionTable)
{
    const CString s = "Hello, World";
    struct Case {
        const char* what;
        std::function<CString()> f;
        const char* expect;
    } cases[] = {
        {"Mid(7)", [&] { return s.Mid(7); }, "World"},
        {"Mid(7,2)", [&] { return s.Mid(7, 2); }, "Wo"},
        {"Mid(-3,2)", [&] { return s.Mid(-3, 2); }, "He"},
        {"Mid(20)", [&] { return s.Mid(20); }, ""},
        {"Mid(10,50)", [&] { return s.Mid(10, 50); }, "ld"},
        {"Mid(3,-1)", [&] { return s.Mid(3, -1); }, ""},
        {"Left(5)", [&] { return s.Left(5); }, "Hello"},
        {"Left(-1)", [&] { return s.Left(-1); }, ""},
        {"Left(99)", [&] { return s.Left(99); }, "Hello, World"},
        {"Right(5)", [&] { return s.Right(5); }, "World"},
        {"Right(99)", [&] { return s.Right(99); }, "Hello, World"},
        {"Right(0)", [&] { return s.Right(0); }, ""},
        {"SpanIncluding", [&] { return s.SpanIncluding("HeloW"); }, "Hello"},
        {"SpanIncluding none", [&] { return s.SpanIncluding("xyz"); }, ""},
        {"SpanExcluding", [&] { return s.SpanExcluding(",!"); }, "Hello"},
        {"SpanExcluding all", [&] { return s.SpanExcluding("#"); }, "Hello, World"},
    };
    for (auto& c : cases)
        EXPECT_EQ(S(c.f()), c.expect) << c.what;
}

// Indexes are zero-based and -1 means not found. A start at or past the length (6 on six
// characters, or 100) gives -1 instead of reading past the end, an empty needle is found at 0, and
// ReverseFind('a') returns the last 'a', at 3.
TEST(CString, SearchTable)
{
    const CString s = "abcabc";
    // Each got value is computed while the array is built, before the loop compares anything.
    struct Case {
        const char* what;
        int got;
        int expect;
    } cases[] = {
        {"Find(c)", s.Find('c'), 2},
        {"Find(c,3)", s.Find('c', 3), 5},
        {"Find(c,6)", s.Find('c', 6), -1},
        {"Find(c,100)", s.Find('c', 100), -1},
        {"Find(z)", s.Find('z'), -1},
        {"Find(bc)", s.Find("bc"), 1},
        {"Find(bc,2)", s.Find("bc", 2), 4},
        {"Find(bc,5)", s.Find("bc", 5), -1},
        {"Find(bc,99)", s.Find("bc", 99), -1},
        {"Find(empty)", s.Find(""), 0},
        {"Find(abcd)", s.Find("abcd"), -1},
        {"ReverseFind(a)", s.ReverseFind('a'), 3},
        {"ReverseFind(z)", s.ReverseFind('z'), -1},
        {"FindOneOf(xc)", s.FindOneOf("xc"), 2},
        {"FindOneOf(xy)", s.FindOneOf("xy"), -1},
        {"empty Find", CString().Find('a'), -1},
        {"empty ReverseFind", CString().ReverseFind('a'), -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.expect) << c.what;
}

// Each lambda returns the method's own result, or 0 for methods that return nothing. Replace scans
// left to right without overlap: "aaaa" with "aa" becomes "bb" after 2 replacements. Insert and
// Delete return the new length and clamp the index: Insert(10,"c") on "ab" appends, giving 3, and
// Delete(5,1) on "abc" changes nothing and returns 3.
TEST(CString, ChangeTable)
{
    struct Case {
        const char* what;
        const char* input;
        std::function<int(CString&)> f;
        const char* expect;
        int result;
    } cases[] = {
        {"MakeUpper", "abC1z", [](CString& s) { s.MakeUpper(); return 0; }, "ABC1Z", 0},
        {"MakeLower", "ABc1Z", [](CString& s) { s.MakeLower(); return 0; }, "abc1z", 0},
        {"MakeReverse", "abcd", [](CString& s) { s.MakeReverse(); return 0; }, "dcba", 0},
        {"MakeReverse odd", "abc", [](CString& s) { s.MakeReverse(); return 0; }, "cba", 0},
        {"TrimLeft", " \t\r\nab c ", [](CString& s) { s.TrimLeft(); return 0; }, "ab c ", 0},
        {"TrimRight", " ab c \t\r\n", [](CString& s) { s.TrimRight(); return 0; }, " ab c", 0},
        {"TrimRight all", "   ", [](CString& s) { s.TrimRight(); return 0; }, "", 0},
        {"TrimLeft all", "   ", [](CString& s) { s.TrimLeft(); return 0; }, "", 0},
        {"TrimLeft ch", "xxaxx", [](CString& s) { s.TrimLeft('x'); return 0; }, "axx", 0},
        {"TrimRight ch", "xxaxx", [](CString& s) { s.TrimRight('x'); return 0; }, "xxa", 0},
        {"TrimLeft set", "<>a<>", [](CString& s) { s.TrimLeft("<>"); return 0; }, "a<>", 0},
        {"TrimRight set", "<>a<>", [](CString& s) { s.TrimRight("><"); return 0; }, "<>a", 0},
        {"Replace ch", "a.b.c", [](CString& s) { return s.Replace('.', '/'); }, "a/b/c", 2},
        {"Replace str grow", "a.b.c", [](CString& s) { return s.Replace(".", "::"); }, "a::b::c", 2},
        {"Replace str shrink", "a::b::c", [](CString& s) { return s.Replace("::", ""); }, "abc", 2},
        {"Replace none", "abc", [](CString& s) { return s.Replace("x", "y"); }, "abc", 0},
        {"Replace empty old", "abc", [](CString& s) { return s.Replace("", "y"); }, "abc", 0},
        {"Replace overlapping", "aaaa", [](CString& s) { return s.Replace("aa", "b"); }, "bb", 2},
        {"Replace with null", "a-b", [](CString& s) { return s.Replace("-", nullptr); }, "ab", 1},
        {"Remove", "a b  c", [](CString& s) { return s.Remove(' '); }, "abc", 3},
        {"Insert ch", "ac", [](CString& s) { return s.Insert(1, 'b'); }, "abc", 3},
        {"Insert str", "ad", [](CString& s) { return s.Insert(1, "bc"); }, "abcd", 4},
        {"Insert past end", "ab", [](CString& s) { return s.Insert(10, "c"); }, "abc", 3},
        {"Insert negative", "bc", [](CString& s) { return s.Insert(-4, "a"); }, "abc", 3},
        {"Delete", "abcdef", [](CString& s) { return s.Delete(1, 2); }, "adef", 4},
        {"Delete default", "abc", [](CString& s) { return s.Delete(0); }, "bc", 2},
        {"Delete past end", "abc", [](CString& s) { return s.Delete(2, 10); }, "ab", 2},
        {"Delete beyond", "abc", [](CString& s) { return s.Delete(5, 1); }, "abc", 3},
        {"SetAt", "abc", [](CString& s) { s.SetAt(1, 'X'); return 0; }, "aXc", 0},
        {"SetAt out of range", "abc", [](CString& s) { s.SetAt(3, 'X'); s.SetAt(-1, 'X'); return 0; }, "abc", 0},
        {"Empty", "abc", [](CString& s) { s.Empty(); return s.GetLength(); }, "", 0},
    };
    for (auto& c : cases) {
        // A fresh string for each case, so one case's change never reaches the next.
        CString s = c.input;
        int r = c.f(s);
        EXPECT_EQ(S(s), c.expect) << c.what;
        EXPECT_EQ(r, c.result) << c.what;
        // The stored length must match where the expected text ends, so no operation may leave a
        // length that disagrees with its terminator.
        EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(c.expect))) << c.what;
    }
}

// Comparisons work on raw bytes, so every uppercase letter sorts before every lowercase one: 'B'
// is 66 and 'a' is 97, which makes "Banana" less than "apple".
TEST(CString, ComparisonsAndConcatenation)
{
    CString a = "apple", b = "Banana";
    EXPECT_TRUE(a == "apple");
    EXPECT_TRUE("apple" == a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != "Apple");
    EXPECT_TRUE(b < a);  // byte order: 'B' < 'a'
    EXPECT_TRUE(a > "Zebra");
    EXPECT_TRUE("Zebra" < a);
    EXPECT_TRUE(a <= "apple" && a >= "apple");
    EXPECT_GT(a.Compare("Apple"), 0);
    EXPECT_EQ(a.CompareNoCase("APPLE"), 0);
    EXPECT_LT(a.CompareNoCase("BANANA"), 0);
    // A null argument compares as an empty string: greater than zero against "apple", and 0 for an
    // empty string.
    EXPECT_GT(a.Compare(nullptr), 0);
    EXPECT_EQ(CString().Compare(nullptr), 0);
    EXPECT_EQ(CString("x").Collate("x"), 0);

    // Mixes CString, string literal and char operands in one chain of operator+.
    CString s = a + ", " + b + '!';
    EXPECT_EQ(S(s), "apple, Banana!");
    EXPECT_EQ(S('<' + a), "<apple");
    EXPECT_EQ(S("pre-" + a), "pre-apple");
    // The source of the append is s's own buffer, which growth may replace; the doubled text shows
    // the source is read safely.
    s += s;  // appending itself
    EXPECT_EQ(S(s), "apple, Banana!apple, Banana!");
    // After 1000 single-character appends the room must lie strictly between 1000 and 2000, so
    // growth leaves spare room yet stays under double.
    CString t;
    for (int i = 0; i < 1000; ++i)
        t += 'x';
    EXPECT_EQ(t.GetLength(), 1000);
    EXPECT_LT(t.GetAllocLength(), 2000);
    EXPECT_GT(t.GetAllocLength(), 1000);  // room to spare: appends do not copy every time
    // Appending a null pointer is a no-op: the length and room keep the same bounds.
    t += static_cast<const char*>(nullptr);
    EXPECT_EQ(t.GetLength(), 1000);
    EXPECT_LT(t.GetAllocLength(), 2000);
    EXPECT_GT(t.GetAllocLength(), 1000);  // room to spare: appends do not copy every time
    CString self = "abc";
    // The source points one character into self's own buffer, at "bc"; the assignment must read it
    // before it overwrites or frees that buffer.
    self = static_cast<LPCTSTR>(self) + 1;  // assignment from its own buffer
    EXPECT_EQ(S(self), "bc");
}

// GetAt and operator[] return '\0' for any index outside 0 to length-1, and on an empty string,
// instead of reading outside the text.
TEST(CString, AccessOutOfRangeIsHarmless)
{
    CString s = "ab";
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s.GetAt(1), 'b');
    EXPECT_EQ(s.GetAt(2), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    EXPECT_EQ(CString().GetAt(0), '\0');
    // Unsigned and wide indexes subscript the text too.
    size_t one = 1;
    unsigned zero = 0;
    EXPECT_EQ(s[one], 'b');
    EXPECT_EQ(s[zero], 'a');
    // The cast gives the largest size_t, which must also read as out of range and give '\0'.
    EXPECT_EQ(s[static_cast<size_t>(-1)], '\0');
    EXPECT_EQ(s[-1], '\0');
}

// %05.1f of 3.14159 rounds to "3.1" and pads with zeros to width 5, giving "003.1"; %x of 255
// gives "ff" and %% gives one percent sign.
TEST(CString, Format)
{
    CString s;
    s.Format("%d-%05.1f-%s-%c-%x-%%", 42, 3.14159, "txt", 'q', 255);
    EXPECT_EQ(S(s), "42-003.1-txt-q-ff-%");
    // A 5000-character argument makes 5002 characters of output, so Format must grow beyond any
    // fixed buffer it starts from.
    std::string big(5000, 'y');
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(S(s), "[" + big + "]");
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    // Formatting with its own contents as an argument.
    s = "abc";
    // Both arguments point into s's own buffer while Format rewrites s; "abcabc" shows they are
    // read before the old buffer is replaced.
    s.Format("%s%s", static_cast<LPCTSTR>(s), static_cast<LPCTSTR>(s));
    EXPECT_EQ(S(s), "abcabc");
}

// GetBuffer(n) gives writable room for at least n characters; ReleaseBuffer() with no argument
// measures the new length up to the terminator, and with an argument takes that length.
TEST(CString, BufferAccess)
{
    CString s;
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(S(s), "hello");
    EXPECT_EQ(s.GetLength(), 5);

    p = s.GetBuffer(3);  // keeps the contents
    EXPECT_STREQ(p, "hello");
    s.ReleaseBuffer(2);
    EXPECT_EQ(S(s), "he");

    // GetBufferSetLength makes the length 4 at once, and only bytes 2 and 3 are written here, on
    // top of "he".
    p = s.GetBufferSetLength(4);
    p[2] = 'l';
    p[3] = 'p';
    s.ReleaseBuffer(4);
    EXPECT_EQ(S(s), "help");

    // A buffer filled without a terminator: the length stops at the room given.
    CString t;
    p = t.GetBuffer(4);
    // Fills every byte of room plus the terminator's slot, so no '\0' remains for ReleaseBuffer to
    // find.
    std::memset(p, 'z', static_cast<size_t>(t.GetAllocLength()) + 1);
    t.ReleaseBuffer();
    EXPECT_EQ(t.GetLength(), t.GetAllocLength());

    CString u = "abc";
    // Asking for no room keeps "abc" and opens it for ReleaseBuffer.
    u.GetBuffer(0);
    u.ReleaseBuffer(99);  // more than there is room for: clamped
    EXPECT_LE(u.GetLength(), u.GetAllocLength());
    // FreeExtra shrinks the room to exactly the current length.
    u.FreeExtra();
    EXPECT_EQ(u.GetAllocLength(), u.GetLength());
}

} // namespace

// LeftWholeCharacters exists for CString and for std::string; each keeps at most limit bytes and
// backs the cut up to the start of a UTF-8 character rather than split one, and when no character
// start lies near the limit it cuts at the limit as asked.
TEST(TextCut, NeverSplitsACharacterOfUtf8)
{
    // (text, limit, what is kept)
    const struct {
        const char* text;
        int limit;
        const char* kept;
    } cases[] = {
        {"plain ascii", 5, "plain"},
        {"short", 10, "short"},
        {"abc", 0, ""},
        {"Jos\xc3\xa9", 4, "Jos"},                           // inside a two-byte character
        {"Jos\xc3\xa9", 5, "Jos\xc3\xa9"},                   // after it
        {"\xd0\x9e\xd1\x82", 3, "\xd0\x9e"},                 // Cyrillic
        {"a\xe6\x8a\xa5\xe5\x91\x8a", 3, "a"},               // inside a three-byte character
        {"a\xe6\x8a\xa5\xe5\x91\x8a", 4, "a\xe6\x8a\xa5"},
        {"\xf0\x9f\x98\x80z", 3, ""},                        // inside a four-byte character
        {"\x80\x80\x80\x80\x80x", 2, "\x80\x80"},            // no character start near: cut as asked
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(LeftWholeCharacters(CString(c.text), c.limit), c.kept) << c.text << " at " << c.limit;
        // The std::string overload takes its limit as size_t, so each case is run through both
        // overloads with the same expectation.
        EXPECT_EQ(LeftWholeCharacters(std::string(c.text), static_cast<size_t>(c.limit)), c.kept) << c.text;
    }
}
