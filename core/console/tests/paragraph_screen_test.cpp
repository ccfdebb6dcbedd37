// The console's paragraph drawn on a real device context: text outside ASCII
// (kept in UTF-8, the programs' code page) shows the characters as written,
// pixel for pixel as the same text drawn from UTF-16, not its bytes read in
// the font's code page ("JosÃ© MÃ¼ller").
#include "paragraph.h"
#include "screen_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

const int kWidth = 400, kHeight = 40;

// A white bitmap in a memory context with the console's font selected.
class Bitmap {
public:
    Bitmap()
    {
        HDC screen = ::GetDC(nullptr);
        m_dc = ::CreateCompatibleDC(screen);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = kWidth;
        bi.bmiHeader.biHeight = -kHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        m_bmp = ::CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        ::ReleaseDC(nullptr, screen);
        m_oldBmp = ::SelectObject(m_dc, m_bmp);
        m_oldFont = ::SelectObject(m_dc, ::GetStockObject(DEFAULT_GUI_FONT));
        RECT all = {0, 0, kWidth, kHeight};
        ::FillRect(m_dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetBkMode(m_dc, TRANSPARENT);
    }
    ~Bitmap()
    {
        ::SelectObject(m_dc, m_oldFont);
        ::SelectObject(m_dc, m_oldBmp);
        ::DeleteObject(m_bmp);
        ::DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    std::vector<unsigned> Pixels() const
    {
        ::GdiFlush();
        return std::vector<unsigned>(m_bits, m_bits + kWidth * kHeight);
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bmp = nullptr;
    unsigned* m_bits = nullptr;
    HGDIOBJ m_oldBmp = nullptr, m_oldFont = nullptr;
};

std::vector<unsigned> DrawnByParagraph(const char* utf8)
{
    Bitmap b;
    CParagraph p(utf8, CPoint(0, 0), kWidth, kHeight);
    CDC dc;
    dc.Attach(b.dc());
    p.Draw(&dc);
    dc.Detach();
    return b.Pixels();
}

std::vector<unsigned> DrawnWide(const wchar_t* text)
{
    Bitmap b;
    // The paragraph's margin: two pixels from the left and the top.
    ::TextOutW(b.dc(), 2, 2, text, static_cast<int>(wcslen(text)));
    return b.Pixels();
}

std::vector<unsigned> DrawnAnsi(const char* bytes)
{
    Bitmap b;
    ::TextOutA(b.dc(), 2, 2, bytes, static_cast<int>(strlen(bytes)));
    return b.Pixels();
}

}  // namespace

TEST(ParagraphOnScreen, TextOutsideAsciiShowsAsWritten)
{
    ASSERT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8)) << "the test runs in the programs' code page";
    struct Case {
        const char* utf8;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"Jos\xc3\xa9 M\xc3\xbcller", L"Jos\u00e9 M\u00fcller"},
        {"Fran\xc3\xa7oise \xe2\x80\x94 na\xc3\xafve \xe2\x82\xac" "5", L"Fran\u00e7oise \u2014 na\u00efve \u20ac5"},
        {"\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9 \xce\xa9", L"\u0414\u043c\u0438\u0442\u0440\u0438\u0439 \u03a9"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned> drawn = DrawnByParagraph(c.utf8);
        EXPECT_TRUE(drawn == DrawnWide(c.shown)) << "the console drew \"" << c.utf8 << "\" other than as written";
        // The check tells the two apart: the bytes drawn through the ANSI
        // call show other glyphs.
        EXPECT_FALSE(drawn == DrawnAnsi(c.utf8)) << "\"" << c.utf8 << "\" drawn as its bytes";
    }
}

TEST(ParagraphOnScreen, ExtentIsThatOfTheCharacters)
{
    Bitmap b;
    SIZE wide = {0, 0};
    ::GetTextExtentPoint32W(b.dc(), L"M\u00fcller", 6, &wide);
    const SIZE shown = ScreenTextExtent(b.dc(), "M\xc3\xbcller");
    EXPECT_EQ(shown.cx, wide.cx);
    EXPECT_EQ(shown.cy, wide.cy);
    // Bytes that are no UTF-8 still measure and draw (as replacement characters).
    EXPECT_EQ(ScreenText("a\xff" "b"), std::wstring(L"a\ufffd" L"b"));
    EXPECT_EQ(ScreenText(""), std::wstring());
}
