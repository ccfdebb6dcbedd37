#include "webmsg/web_mail_news.h"

#include "webmsg/htmlmsg.h"
#include "fx/text_cut.h"
#include "fx/time.h"

#include <cctype>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct WebMail {
    std::string user;
    std::string to;       // lower case, as typed
    std::string subject;  // as the news words it
    time_t queued;
    bool waitTold;
};

// Enough for the mail one site sends in two days; the oldest give way.
constexpr size_t kMaxKept = 256;
constexpr time_t kKeptSeconds = 2 * 24 * 3600;  // the relay is tried for a day

std::mutex g_lock;
std::deque<WebMail>& Kept()
{
    static std::deque<WebMail> kept;
    return kept;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The subject as the mail client names a mail in its news; the blanks
// around it are left out of the comparison (a header's own blank may stay
// in front of its decoded text).
std::string NewsSubject(std::string s)
{
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    if (s.size() > 120)
        s = LeftWholeCharacters(s, 120) + "...";
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// True when the line names subject (as NewsSubject gives it) at at.
bool NamesSubject(const std::string& line, size_t at, const std::string& subject)
{
    while (at < line.size() && line[at] == ' ')
        ++at;
    if (line.compare(at, subject.size(), subject) != 0)
        return false;
    at += subject.size();
    while (at < line.size() && line[at] == ' ')
        ++at;
    return line.compare(at, 2, "\")") == 0;
}

time_t Now()
{
    return CTime::GetCurrentTime().GetTime();
}

}  // namespace

void NoteWebMailQueued(const CString& user, const CString& to, const CString& subject)
{
    if (user.IsEmpty())
        return;
    std::lock_guard<std::mutex> g(g_lock);
    auto& kept = Kept();
    const time_t now = Now();
    while (!kept.empty() && (kept.size() >= kMaxKept || kept.front().queued + kKeptSeconds < now))
        kept.pop_front();
    kept.push_back({static_cast<const char*>(user), Lower(static_cast<const char*>(to)),
                    NewsSubject(static_cast<const char*>(subject)), now, false});
}

bool TellWebMailNews(const CString& text)
{
    // "Mail to <first recipient>[ and N more] (subject "<subject>")", alone
    // or as the first of several that wait for the relay.
    const std::string line = static_cast<const char*>(text);
    static const std::string kName = "Mail to ", kSubject = " (subject \"";
    const size_t name = line.find(kName);
    if (name == std::string::npos)
        return false;
    const size_t subject = line.find(kSubject, name);
    if (subject == std::string::npos)
        return false;
    std::string first = line.substr(name + kName.size(), subject - name - kName.size());
    const size_t more = first.find(" and ");
    if (more != std::string::npos)
        first.erase(more);
    first = Lower(first);
    if (first.empty() || first.find('@') == std::string::npos)
        return false;
    const bool refused = line.find("cannot be delivered") != std::string::npos;

    std::string user;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto& kept = Kept();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->to.find(first) == std::string::npos || !NamesSubject(line, subject + kSubject.size(), it->subject))
                continue;
            if (refused) {
                user = it->user;
                kept.erase(it);  // its story ends here
                break;
            }
            if (!it->waitTold) {
                it->waitTold = true;
                user = it->user;
                break;
            }
        }
    }
    if (user.empty() || !g_HTMLMgr.IsActiveSession(user.c_str()))
        return false;
    PostWebNotice(user.c_str(), refused ? "Mail not delivered." : "Mail waits.", text);
    return true;
}

void ForgetWebMails()
{
    std::lock_guard<std::mutex> g(g_lock);
    Kept().clear();
}
