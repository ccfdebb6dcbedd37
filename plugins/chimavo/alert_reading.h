// What an alert request asks for, read from the links of its parse: whether it
// is an alert request at all, whether it stops alerts, and the sender and the
// text to look for. Portable: it needs only the links.
#pragma once

#include "request_reading.h"
#include "word_linkage.h"

struct AlertReading {
    bool m_bStop = false;
    bool m_bSender = false;
    CString m_strSender;  // lower case
    bool m_bText = false;
    CString m_strText;  // lower case

    // 1 when a sender is given, plus 2 when a text is given.
    int Criteria() const { return (m_bSender ? 1 : 0) + (m_bText ? 2 : 0); }
};

// The plug-in's action rows; the last one takes whole incoming mail unparsed.
// "WK" joins the verb to the "when" of someone writing ("Tell me when "Bob"
// writes."), which names no mail word for an "O" link.
inline constexpr RequestRow kAlertRows[] = {
    {"tell", "O"},  {"notify", "O"},  {"alert", "O"},  {"forward", "O"},     {"know", "O"},
    {"tell", "WK"}, {"notify", "WK"}, {"alert", "WK"}, {"know", "WK"},       {"stop", "W"},
    {"end", "W"},   {"discontinue", "W"}, {"finish", "W"}, {"cancel", "W"}, {"more", "W"},
    // "Warn me when ...", "Ping me whenever ...", "I want to be told when ..."
    // (the wish's last word is the verb).
    {"warn", "O"},  {"inform", "O"},  {"ping", "O"},   {"told", "O"},        {"notified", "O"}, {"alerted", "O"},
    {"warn", "WK"}, {"inform", "WK"}, {"ping", "WK"},  {"told", "WK"},       {"notified", "WK"}, {"alerted", "WK"},
    {"**", "**"},
};
inline constexpr int kAlertRowCount = static_cast<int>(sizeof(kAlertRows) / sizeof(kAlertRows[0]));

// False unless an "O" link joins an alert verb to a mail word (or the request
// begins with a "when" clause about mail that names the alert verb, or the
// verb is told of someone writing: "Tell me when "Bob" writes."), or a stop
// request's verb to the alerts ("Stop sending me alerts.").
bool ReadAlertRequest(const WordLinkageList* links, AlertReading& reading);

// reading = "alert" or "stop"; filters = "from <sender>", "containing <text>"
// joined by ", ".
extern const PluginRequestReader kChimavoReader;
