/*
 * Converts text in the program's ANSI code page to UTF-16, and measures and draws it through GDI's
 * wide calls, so both see the same characters.
 */
#include "screen_text.h"

std::wstring ScreenText(const CString& text)
{
    const int length = text.GetLength();
    if (length == 0)
        return std::wstring();
    // A null buffer returns the UTF-16 length needed: "José" in UTF-8 is 5 bytes but 4 units.
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    // On failure the text measures 0 by 0 and nothing is drawn.
    if (wide <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, length, &out[0], wide);
    return out;
}

SIZE ScreenTextExtent(HDC dc, const CString& text)
{
    SIZE s = {0, 0};
    const std::wstring wide = ScreenText(text);
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &s);
    return s;
}

BOOL ScreenTextOut(HDC dc, int x, int y, const CString& text)
{
    const std::wstring wide = ScreenText(text);
    return ::TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}
