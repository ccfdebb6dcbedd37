#include "request_trust.h"

#include "answered_request.h"
#include "plugin_module.h"
#include "fx/fxwin.h"
#include "mapi/text_scramble.h"
#include "plugin_interface.h"
#include "reply/reply.h"
#include "webmsg/htmlmsg.h"

#include <mutex>
#include <vector>

namespace {

// Where and how the program keeps the list.
const char kSection[] = "Korvaneant1";
// A stored count comes from outside: never loop on a damaged one.
const int kMaxEntries = 10000;
// The mail client's profiles, each with the address it sends as.
const char kMailProfilesKey[] = "Software\\Vindalex\\VxMail";

CString ReadRegistryText(HKEY key, const char* name)
{
    // One call for the usual short value; a longer one is read at its size,
    // up to a bound.
    enum { MAX_BYTES = 64 * 1024 };
    char buffer[1024];
    DWORD type = 0, size = sizeof buffer - 1;
    LONG rc = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (rc == ERROR_MORE_DATA && size < MAX_BYTES) {
        std::vector<char> large(size + 2, '\0');
        DWORD got = size;
        if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(large.data()), &got) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return CString();
        large[got < large.size() ? got : large.size() - 1] = '\0';
        return CString(large.data());
    }
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString();
    buffer[size < sizeof buffer ? size : sizeof buffer - 1] = '\0';
    return CString(buffer);
}

} // namespace

namespace {

// The list as last read, and the key's state then: the key's time of its
// last change and its number of values.
struct AcceptedSendersRead {
    bool kept = false;
    ULONGLONG written = 0;
    DWORD values = 0;
    std::vector<CString> list;
};

// A change this recent may share its time with the next one: a list read
// then is not kept.
const ULONGLONG kSettledTicks = 2ull * 10000000ull;  // 2 s in 100 ns

ULONGLONG Ticks(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

} // namespace

std::vector<CString> LoadAcceptedSenders()
{
    static std::mutex lock;
    static AcceptedSendersRead last;
    std::lock_guard<std::mutex> hold(lock);
    std::vector<CString> list;
    CWinApp* app = AfxGetApp();
    if (!app)
        return list;
    // Asked on every request: the key is opened once for the whole list, not
    // once per entry, and the list is read again only when the key changed
    // since (each registry call is a round trip to the Wine server).
    HKEY key = app->GetSectionKey(kSection, FALSE);
    if (!key)
        return list;
    FILETIME changed{};
    DWORD values = 0;
    const bool stamped = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, &changed) == ERROR_SUCCESS;
    if (stamped && last.kept && last.written == Ticks(changed) && last.values == values) {
        ::RegCloseKey(key);
        return last.list;
    }
    DWORD type = 0, count = 0, size = sizeof count;
    if (::RegQueryValueExA(key, "kVNumAddresses", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof count)
        count = 0;
    if (count > static_cast<DWORD>(kMaxEntries))
        count = kMaxEntries;
    for (DWORD i = 0; i < count; ++i) {
        CString entry;
        entry.Format("kVOKAddresses%lu", static_cast<unsigned long>(i));
        CString value = ReadRegistryText(key, entry);
        ZLMUnscrambleText(value, kScrambleKeyAddressList);
        list.push_back(value);
    }
    ::RegCloseKey(key);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const ULONGLONG written = Ticks(changed);
    last.kept = stamped && written != 0 && written <= Ticks(now) && Ticks(now) - written >= kSettledTicks;
    last.written = written;
    last.values = values;
    last.list = last.kept ? list : std::vector<CString>();
    return list;
}

// Simple MAPI tells a client no address of its own (a name resolves only to
// what it spells), so the profile's own "From", which every answer goes out
// as, is read where the mail client keeps it.
CString LoadOwnerAddress(const CString& scrambledProfile)
{
    CString profile = scrambledProfile;
    ZLMUnscrambleText(profile, kScrambleKeyMailProfile);
    HKEY key;
    if (profile.IsEmpty()) {
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, kMailProfilesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return CString();
        profile = ReadRegistryText(key, "DefaultProfile");
        ::RegCloseKey(key);
    }
    // A name is one key below Profiles, never a path to another key.
    if (profile.IsEmpty() || profile.GetLength() > 200 || profile.Find('\\') >= 0)
        return CString();
    CString path = CString(kMailProfilesKey) + "\\Profiles\\" + profile;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    CString from = ReadRegistryText(key, "From");
    ::RegCloseKey(key);
    return PlainMailAddress(from);
}

bool MayActForRequester(int interfaceMode, const CString* requester)
{
    // A web request acts for the owner only as the web server marked it:
    // from the owner's own address, or from a session that logged in with
    // the site password.
    if (interfaceMode == MODE_WEB)
        return requester && WebRequestActsForOwner(*requester);
    if (interfaceMode != MODE_EMAIL)
        return true;
    if (!requester)
        return false;
    CString sender = *requester;
    if (!RequestMailSender(sender))
        return false;
    std::vector<CString> accepted = LoadAcceptedSenders();
    // The owner is looked up only when the list leaves it to the owner.
    CString owner = accepted.empty() ? LoadOwnerAddress(g_PlugIn.m_strMailUser) : CString();
    return IsTrustedRequester(accepted, owner, sender);
}

bool RequestMailSender(CString& sender)
{
    // The host hands a plug-in the address its answers go to, which a
    // forward rule may have put in place of the sender's. Who asked is the
    // From of the mail being answered, read from the store.
    const CString id = AnsweredRequestID(MODE_EMAIL);
    if (id.IsEmpty())
        return true;
    // The session stays on for the action that follows the check, which
    // sends its answer through it and logs it off: one session a request
    // (each logon reads the profile and looks at the outbox).
    PlugInLogon();
    bool read = false;
    try {
        CZLMMapiMessage envelope;
        CString messageID = id;
        if (g_PlugInMapi.ReadMail(messageID, MAPI_ENVELOPE_ONLY | MAPI_PEEK | MAPI_SUPPRESS_ATTACH, envelope,
                                  nullptr) == 0) {
            read = true;
            sender.Empty();
            CZLMMapiRecipient& from = envelope.GetOriginator();
            if (from.GetSize() > 0) {
                from.SetPosition(0);
                sender = from.GetAddress();
            }
        }
    } catch (...) {
        read = false;
    }
    return read;
}

bool RefuseUntrustedRequester(CPlugIn& plugIn, const CString* requester, const CString& what)
{
    if (MayActForRequester(plugIn.m_nInterfaceMode, requester))
        return false;
    CString to = requester ? *requester : CString();
    plugIn.Log(CTime::GetCurrentTime().Format("%c") + " : Refused \"" + what + "\" for " + to +
               ": not an accepted sender.\r\n");
    PlugInLogon();
    {
        CString subject = "Request refused.";
        CString text = PLUGIN_REFUSED_TEXT "\r\n" + what + "\r\n";
        MAPIOutgoingMessage answer(&g_PlugInMapi, plugIn.m_pLog, &to, &plugIn.m_strMyName, plugIn.m_nInterfaceMode);
        answer.Subject(&subject);
        answer.Text(&text);
    }
    plugIn.Services().LogOff();
    return true;
}
