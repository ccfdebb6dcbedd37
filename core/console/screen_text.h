// The log's text on the screen. The program keeps its text in its ANSI code
// page (UTF-8, by its manifest), but GDI's ANSI calls read their bytes in
// the code page of the font's character set (Windows-1252 for the usual
// fonts), which shows "José" as "JosÃ©". The text goes to the screen as
// UTF-16 instead, read from the program's own code page.
#pragma once

#include "fx/fx.h"

#include <windows.h>

#include <string>

// The text in UTF-16; a byte that is no character of the code page becomes
// U+FFFD.
std::wstring ScreenText(const CString& text);

// The size the text takes in the device context's current font.
SIZE ScreenTextExtent(HDC dc, const CString& text);

// Writes the text at (x, y) in the device context's current font.
BOOL ScreenTextOut(HDC dc, int x, int y, const CString& text);
