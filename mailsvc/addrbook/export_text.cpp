/*
 * Converts one line of an address book export to the program's UTF-8 text. ASCII lines and valid
 * UTF-8 lines pass through unchanged. Other bytes are read in the system's ANSI code page on
 * Windows, but only when the process itself runs in UTF-8; elsewhere they are read as Latin-1. A
 * failed conversion returns the line as it was.
 */
#include "addrbook/export_text.h"

#include "core/charset.h"

#ifdef _WIN32
#  include <windows.h>
#endif

namespace {

bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

}  // namespace

#ifdef _WIN32

std::string ExportTextToProgramText(const std::string& line)
{
    // Only a non-ASCII, non-UTF-8 line in a UTF-8 process is converted. Over-long lines are
    // returned as they are, which also keeps the size within the int the conversion calls take.
    if (IsAscii(line) || ::GetACP() != CP_UTF8 || vxmail::IsValidUtf8(line) || line.size() > 0x7FFFFFF)
        return line;
    // The system's own code page: the program's is UTF-8 by its manifest.
    DWORD system = 0;
    // Falls back to Windows-1252 when the system code page can't be read, is zero, is UTF-8 itself
    // or isn't installed.
    if (!::GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                          reinterpret_cast<LPSTR>(&system), sizeof system / sizeof(char)) ||
        system == 0 || system == CP_UTF8 || !::IsValidCodePage(system))
        system = 1252;
    const int n = static_cast<int>(line.size());
    const int wide = ::MultiByteToWideChar(system, 0, line.data(), n, nullptr, 0);
    if (wide <= 0)
        return line;
    std::wstring w(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(system, 0, line.data(), n, &w[0], wide);
    const int narrow = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (narrow <= 0)
        return line;
    std::string out(static_cast<size_t>(narrow), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, &out[0], narrow, nullptr, nullptr);
    return out;
}

#else

// Here the program's text is UTF-8 and an export in a single-byte code page
// is taken as Latin-1.
std::string ExportTextToProgramText(const std::string& line)
{
    if (IsAscii(line) || vxmail::IsValidUtf8(line))
        return line;
    std::string out;
    out.reserve(line.size() * 2);
    for (unsigned char c : line) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Each byte becomes the code point of the same value, written as two bytes: 0xE9 gives
            // 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

#endif
