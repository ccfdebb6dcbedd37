// The web pages of forwarded messages: the message itself with its [reply] and
// [forward] links, and the form that answers or forwards it. The summary
// plug-in shows its messages with the same pages.
#pragma once

#include "recipient_address.h"
#include "webmsg/htmlmsg.h"

// The reply address of a page is kept in CHTMLMsg::m_strSpare.
class CMessagePage : public CHTMLMsg {
public:
    ~CMessagePage() override = default;
    void ExecuteAction(CString action) override;

    CString m_strPlainText;  // the forwarded text without the links
    // The mail's conversation (its conversation id as read): a reply sent in
    // it names the mail, so that mail programs show the reply under it.
    CString m_strConversation;

protected:
    // The forwarded text, escaped, followed by the [reply] and [forward] links.
    CString BodyMarkup() override;
};

class CReplyFormPage : public CHTMLMsg {
public:
    ~CReplyFormPage() override = default;
    void ExecuteAction(CString action) override;

    CString m_strConversation;  // a reply's: the mail it answers; empty for a forward

protected:
    // The body is the form itself, its filled-in values escaped when it was built.
    CString BodyMarkup() override;
};

// The value of the form field "name=" up to the next "|"; empty when absent.
CString FormField(const CString& form, const char* name);
