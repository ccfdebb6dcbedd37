// What a file request asks for, read from the links of its parse: the file to
// send and to whom. Portable: it needs only the links.
#pragma once

#include "request_reading.h"

struct FileReading {
    CString m_strFileName;
    CString m_strRecipient;  // the name the request sends to, not yet translated

    // The test-mode number: 1, +2 a file name.
    int Number() const { return 1 + (m_strFileName.IsEmpty() ? 0 : 2); }
};

// The plug-in's action rows. The verbs after "show" ask as "send" and "show"
// do (requestwords::kGivingVerbs, kShowingVerbs).
inline constexpr RequestRow kFileRows[] = {
    {"send", "O*n"}, {"send", "Op"},   {"send", "S"},         {"show", "O*n"}, {"show", "Op"},
    {"show", "S"},   {"give.v", "O"}, {"have.v", "O"}, {"want.v", "O"}, {"need.v", "O"}, {"like", "O"}, {"love", "O"},       {"display.v", "O"}, {"put.v", "O"},
};
inline constexpr int kFileRowCount = static_cast<int>(sizeof(kFileRows) / sizeof(kFileRows[0]));

// Reads the request around the link at linkIndex. False when the trigger's
// object is no file word and no quoted or bracketed name.
bool ReadFileRequest(int linkIndex, const WordLinkageList* links, FileReading& reading);

extern const PluginRequestReader kParcavoReader;
