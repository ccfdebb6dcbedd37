/*
 * Converts text between the program's ANSI code page and UTF-8 by way of UTF-16, returning text
 * that is pure ASCII as it is, since it reads the same in both.
 */
#include "page_text.h"

#include <windows.h>

#include <vector>

namespace websrv {

namespace {

bool IsAscii(const char* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Sizes each step with a first call and fills it with a second; a failed step gives an empty
// string.
std::string Convert(UINT from, DWORD flags, UINT to, const char* text, int length)
{
    const int wide = ::MultiByteToWideChar(from, flags, text, length, nullptr, 0);
    if (wide <= 0)
        return std::string();
    std::vector<wchar_t> w(static_cast<size_t>(wide));
    ::MultiByteToWideChar(from, flags, text, length, w.data(), wide);
    const int narrow = ::WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (narrow <= 0)
        return std::string();
    std::string out(static_cast<size_t>(narrow), '\0');
    ::WideCharToMultiByte(to, 0, w.data(), wide, &out[0], narrow, nullptr, nullptr);
    return out;
}

}  // namespace

std::string ProgramTextToUtf8(const char* text, int length)
{
    if (length <= 0)
        return std::string();
    if (IsAscii(text, length))
        return std::string(text, static_cast<size_t>(length));
    return Convert(CP_ACP, 0, CP_UTF8, text, length);
}

std::string Utf8ToProgramText(const std::string& utf8)
{
    if (utf8.empty() || IsAscii(utf8.data(), static_cast<int>(utf8.size())))
        return utf8;
    // With MB_ERR_INVALID_CHARS, invalid UTF-8 fails the sizing, so the result is empty and the
    // input bytes come back unchanged.
    std::string out = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, CP_ACP, utf8.data(), static_cast<int>(utf8.size()));
    return out.empty() ? utf8 : out;
}

}  // namespace websrv
