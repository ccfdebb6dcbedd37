// The text of an address book export file as the program keeps its text.
#pragma once

#include <string>

// An export file is written in UTF-8 or in the code page of the system that
// wrote it (Windows-1252 on a Western system). The program keeps its text in
// UTF-8 when it runs in that code page: a line that is not UTF-8 is then taken
// as the system's own code page, so "José" exported before stays "José".
// Otherwise (and for ASCII) the line is taken as it is.
std::string ExportTextToProgramText(const std::string& line);
