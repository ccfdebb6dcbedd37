// What a listing request asks for, read from the links of its parse: files
// or folders, from which folder, matching which mask. Portable: it needs
// only the links.
#pragma once

#include "request_reading.h"

struct ListingReading {
    int m_nFolders = 1;  // 1 = list folders, 0 = list files
    CString m_strStartFolder = "\\";
    bool m_bStartGiven = false;
    CString m_strMask = "*.*";

    // The test-mode number: 1, +2 files, +4 a start folder.
    int Number() const { return 1 + (m_nFolders ? 0 : 2) + (m_bStartGiven ? 4 : 0); }
};

// The plug-in's action rows: the module's and the phrasing table's reader are
// both built from these. The verbs after "show" ask as "send" and "show" do
// (requestwords::kGivingVerbs, kShowingVerbs).
inline constexpr RequestRow kListingRows[] = {
    {"send", "Op"},   {"send", "S"},    {"send", "O*n"},    {"show", "Op"},  {"show", "S"}, {"show", "O*n"},
    {"give.v", "O"}, {"have.v", "O"}, {"want.v", "O"}, {"need.v", "O"}, {"like", "O"}, {"love", "O"}, {"display.v", "O"}, {"put.v", "O"},
};
inline constexpr int kListingRowCount = static_cast<int>(sizeof(kListingRows) / sizeof(kListingRows[0]));

// Reads the request around the link at linkIndex. False when the trigger's
// object is no listing word, or when no "FOL" link names the kind of thing
// to list (a list of anything else belongs to another plug-in).
bool ReadListingRequest(int linkIndex, const WordLinkageList* links, ListingReading& reading);

extern const PluginRequestReader kListavoReader;
