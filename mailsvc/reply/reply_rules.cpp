/*
 * Chooses an answer's delivery from the requester text, takes the web user from it, hides web
 * requesters when shown, and names web copies. WebUser and ShownRequester rest on the same "Web
 * Request" prefix rule.
 */
#include "reply/reply_rules.h"

#include "files/fileutil.h"

#include <cstring>

namespace reply {

namespace {
const char kCurrentUser[] = "Current User";
const char kWebRequest[] = "Web Request";
const int kWebRequestLength = 11;
} // namespace

int DeliveryMode(const CString& to, int mode)
{
    if (to.Compare(kCurrentUser) == 0)
        return kModeDesktop;
    // The comparison is case-sensitive, and "Web Request" with nothing after it also counts as
    // web.
    if (to.GetLength() >= kWebRequestLength && std::strncmp(to, kWebRequest, kWebRequestLength) == 0)
        return kModeWeb;
    return mode;
}

CString WebUser(const CString& to, int mode)
{
    if (mode == kModeWebUser)
        return to;
    // Just "Web Request" (11 characters) leaves no user, so the result is empty.
    if (to.GetLength() <= kWebRequestLength)
        return CString();
    return to.Mid(kWebRequestLength);
}

CString ShownRequester(const CString& to)
{
    if (DeliveryMode(to, kModeMail) == kModeWeb)
        return "the web user";
    return to;
}

CString WebCopyName(const CString& tag, const CString& path)
{
    CString name;
    name.Format("%s-%s%s", static_cast<LPCTSTR>(tag), static_cast<LPCTSTR>(GetFileName(path)), static_cast<LPCTSTR>(GetExtension(path)));
    return name;
}

} // namespace reply
