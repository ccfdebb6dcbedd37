// What a summary request asks for, read from the links of its parse: whether
// it is a summary of mail at all, unread only or all, from which sender, to
// whom. Portable: it needs only the links.
#pragma once

#include "request_reading.h"

struct SummaryReading {
    int m_nNewOnly = 1;  // 1 = unread messages only
    CString m_strSenderFilter;
    CString m_strRecipient;  // the name the request sends to, not yet translated

    // The test-mode number: 1, +2 unread only, +4 a sender filter.
    int Number() const { return 1 + (m_nNewOnly ? 2 : 0) + (m_strSenderFilter.IsEmpty() ? 0 : 4); }
};

// The plug-in's action rows: the module's and the phrasing table's reader
// are both built from these.
inline constexpr RequestRow kSummaryRows[] = {
    {"send.v", "O*n"}, {"send.v", "Opn"}, {"send.v", "Op"}, {"show", "O*n"},  {"show", "Opn"},  {"show", "Op"},
    {"what", "O*n"},   {"what", "Opn"},   {"what", "Op"},   {"which", "O*n"}, {"which", "Opn"}, {"which", "Op"},
    // The verbs that ask as "send" and "show" do (requestwords::kGivingVerbs,
    // kShowingVerbs), and "summarize"/"summarise", whose object is the mail.
    {"give.v", "O"},   {"have.v", "O"}, {"want.v", "O"}, {"need.v", "O"}, {"like", "O"}, {"love", "O"},   {"display.v", "O"}, {"put.v", "O"},  {"summari", "O"},
    // The summary asked for alone: "Summary of new messages, please!".
    {"summary", "W"}, {"overview", "W"}, {"rundown", "W"},
};
inline constexpr int kSummaryRowCount = static_cast<int>(sizeof(kSummaryRows) / sizeof(kSummaryRows[0]));

// Reads the request around the link at linkIndex. False when it is not a
// summary of mail. defaultNew is the "DefaultNew" setting.
bool ReadSummaryRequest(int linkIndex, const WordLinkageList* links, int defaultNew, SummaryReading& reading);

extern const PluginRequestReader kSumvaneReader;
