// The program keeps its texts in its ANSI code page, which its manifest makes
// UTF-8 (where Windows honours it, so these change nothing there); the site
// speaks UTF-8 both ways (its pages say so). These convert at the site's edge.
#pragma once

#include <string>

namespace websrv {

// A page of the program's text, as UTF-8.
std::string ProgramTextToUtf8(const char* text, int length);
// Text a browser sent (UTF-8) in the program's code page. Bytes that are not
// UTF-8 (a client that sends its own code page) are taken as they are; a
// character the code page lacks becomes "?".
std::string Utf8ToProgramText(const std::string& utf8);

}  // namespace websrv
