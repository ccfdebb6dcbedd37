/*
 * Host and URL checks, log redaction, login delays and form reading for the web site, with no
 * sockets. ServedNames stores lower-cased names. SplitHostPort parses an authority; HostIsServed
 * and URLIsServed both use it, drop one trailing dot, and compare host and port with ServedNames.
 * FromOtherSite applies URLIsServed to a POST's Origin or Referer. LogRequestLine masks
 * credentials and login values. LoginThrottle keeps per-address failure counts under its mutex.
 * ReadAssistantForm builds the AssistantForm that ChooseAssistantStep takes, and RouteSiteRequest
 * picks a route from the file name and flags.
 */
#include "site_rules.h"

#include <algorithm>
#include <cctype>

namespace websrv {

namespace {

// Each char is cast to unsigned char before std::tolower, because a negative argument (bytes above
// 0x7F) is undefined for it.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    // Only s is lowered, so every prefix passed in must already be lower case, as the scheme
    // literals are.
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

}  // namespace

ServedNames::ServedNames()
{
    // The port keeps its default of 80 until the server sets it.
    names = {"127.0.0.1", "localhost"};
}

void ServedNames::Add(std::string_view name)
{
    // Stored lower-cased and only once, so Has can compare a lowered key by plain equality; empty
    // names are skipped.
    if (!name.empty() && !Has(name))
        names.push_back(Lower(name));
}

bool ServedNames::Has(std::string_view name) const
{
    const std::string key = Lower(name);
    return std::find(names.begin(), names.end(), key) != names.end();
}

bool SplitHostPort(std::string_view text, std::string& host, unsigned& port, unsigned defaultPort)
{
    // Whitespace, control bytes, DEL, slashes and "@" anywhere reject the whole text before any
    // splitting.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '/' || c == '\\' || c == '@')
            return false;
    std::string_view rest;
    if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        // close < 2 rejects "[]" and a lone "[": an IPv6 literal needs at least one character
        // inside the brackets.
        if (close == std::string_view::npos || close < 2)
            return false;
        host = std::string(text.substr(0, close + 1));
        rest = text.substr(close + 1);
    } else {
        std::size_t colon = text.find(':');
        // Without brackets the first colon splits, so an unbracketed IPv6 address such as "::1"
        // gives an empty host and fails below.
        host = std::string(text.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (host.empty())
        return false;
    if (rest.empty()) {
        port = defaultPort;
        return true;
    }
    // rest must be ":" plus one to five characters, so "x:" fails and ":99999" is the largest
    // value parsed, which the range check then rejects.
    if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6)
        return false;
    unsigned value = 0;
    for (char c : rest.substr(1)) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535)
        return false;
    port = value;
    return true;
}

bool HostIsServed(const HttpRequest& request, const ServedNames& served)
{
    // A request with no Host line passes; two or more always fail.
    if (request.hostHeaders == 0)
        return true;
    if (request.hostHeaders > 1)
        return false;
    std::string host;
    unsigned port = 0;
    // A Host without a port is taken as port 80, so it matches only a server whose port is 80.
    if (!SplitHostPort(request.host, host, port, 80))
        return false;
    // A name may end in the root's dot ("localhost.").
    if (host.size() > 1 && host.back() == '.')
        host.pop_back();
    return port == served.port && served.Has(host);
}

bool URLIsServed(std::string_view url, const ServedNames& served)
{
    unsigned defaultPort = 0;
    // The scheme is matched without case, and it sets the port used when the authority names none.
    if (StartsWithNoCase(url, "http://")) {
        url.remove_prefix(7);
        defaultPort = 80;
    } else if (StartsWithNoCase(url, "https://")) {
        url.remove_prefix(8);
        defaultPort = 443;
    } else {
        return false;
    }
    // The authority ends at the first "/", "?" or "#", or at the end of the URL.
    std::size_t end = url.find_first_of("/?#");
    std::string_view authority = url.substr(0, end);
    // Credentials before the host ("http://a@b/") name b, but no page of
    // this site links that way: such a URL is another site's.
    if (authority.find('@') != std::string_view::npos)
        return false;
    std::string host;
    unsigned port = 0;
    if (!SplitHostPort(authority, host, port, defaultPort))
        return false;
    if (host.size() > 1 && host.back() == '.')
        host.pop_back();
    return port == served.port && served.Has(host);
}

bool FromOtherSite(const HttpRequest& request, const ServedNames& served)
{
    // Only POSTs are judged; every other verb counts as same-site.
    if (request.verb != HTTP_VERB_POST)
        return false;
    // Origin takes precedence over Referer; an Origin of "null" has no http or https scheme, so
    // URLIsServed is false and the POST counts as foreign.
    if (request.originPresent)
        return !URLIsServed(request.origin, served);
    if (!request.referer.empty())
        return !URLIsServed(request.referer, served);
    return false;
}

std::string LogRequestLine(std::string_view line)
{
    // verb, URL and version, split at the first two blanks.
    std::size_t first = line.find(' ');
    // A line with no blank is logged unchanged.
    if (first == std::string_view::npos)
        return std::string(line);
    std::size_t urlStart = first + 1;
    std::size_t urlEnd = line.find(' ', urlStart);
    // With no second blank (an HTTP/0.9 line), the URL runs to the end of the line.
    if (urlEnd == std::string_view::npos)
        urlEnd = line.size();
    std::string_view url = line.substr(urlStart, urlEnd - urlStart);
    std::string_view path = url, query;
    std::size_t q = url.find('?');
    if (q != std::string_view::npos) {
        path = url.substr(0, q);
        query = url.substr(q);  // with its "?"
    }
    std::string outPath(path);
    // "user:password@..." as the request line's URL may carry credentials:
    // everything from the first ":" before the first "@" goes.
    std::size_t at = outPath.find('@');
    // Example: path "ann:pw@/x" has its colon at 3 and "@" at 6, and becomes "ann:*@/x".
    if (at != std::string::npos) {
        std::size_t colon = outPath.find(':');
        if (colon != std::string::npos && colon < at)
            outPath = outPath.substr(0, colon) + ":*" + outPath.substr(at);
    }
    std::string outQuery(query);
    if (!query.empty()) {
        const FormFields fields = ParseQueryFields(query.substr(1));
        bool login = false;
        // Only a query holding a "PW" field is redacted; any other query is logged as sent.
        FormValue(fields, "PW", &login);
        if (login) {
            // Every "req=" value in the raw text becomes "*": the fields
            // are cut at "?" and "&" as the site reads them.
            std::string redacted;
            // start 1 skips the "?" that query still begins with.
            std::size_t start = 1;
            redacted += '?';
            // Using <= lets a trailing "&" or "?" produce a final empty field, so the rebuilt text
            // keeps every separator.
            while (start <= query.size()) {
                std::size_t sep = query.find_first_of("?&", start);
                std::size_t end = sep == std::string_view::npos ? query.size() : sep;
                std::string_view field = query.substr(start, end - start);
                std::size_t eq = field.find('=');
                std::string name(field.substr(0, eq));
                // The name is decoded as the site decodes it, so a disguised name such as "%72eq"
                // is redacted as well.
                for (char& c : name)
                    if (c == '+')
                        c = ' ';
                if (URLDecode(name) == "req")
                    redacted += std::string(field.substr(0, eq == std::string_view::npos ? field.size() : eq)) + "=*";
                else
                    redacted += std::string(field);
                if (sep == std::string_view::npos)
                    break;
                // The original separator is kept, so "?" and "&" stay where they were.
                redacted += query[sep];
                start = sep + 1;
            }
            outQuery = redacted;
        }
    }
    std::string out(line.substr(0, urlStart));
    out += outPath;
    out += outQuery;
    // The blank and the version after the URL are copied unchanged.
    out += std::string(line.substr(urlEnd));
    return out;
}

// ---- login delay ----

void LoginThrottle::ForgetOld(std::uint64_t now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // An entry goes only when its wait is over and its last failure is at least kForgetMs old.
        if (now >= it->second.nextTry && now - it->second.lastFailure >= kForgetMs)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

bool LoginThrottle::MayTry(std::uint32_t address, std::uint64_t now, std::uint64_t& answerAt)
{
    std::lock_guard<std::mutex> guard(m_lock);
    answerAt = now;
    auto it = m_entries.find(address);
    // An unknown address, or one whose wait has passed, may try at once, and answerAt stays now.
    if (it == m_entries.end() || now >= it->second.nextTry)
        return true;
    answerAt = it->second.nextTry;
    return false;
}

std::uint64_t LoginThrottle::Failed(std::uint32_t address, std::uint64_t now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(address);
    if (it == m_entries.end()) {
        // When the table is full, stale entries are swept first; if it is still full, the entry
        // whose last failure is oldest is evicted.
        if (m_entries.size() >= kMaxAddresses)
            ForgetOld(now);
        if (m_entries.size() >= kMaxAddresses) {
            auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
                return a.second.lastFailure < b.second.lastFailure;
            });
            m_entries.erase(oldest);
        }
        it = m_entries.emplace(address, Entry()).first;
    } else if (now - it->second.lastFailure >= kForgetMs && now >= it->second.nextTry) {
        // A wait that is over plus a quiet kForgetMs restarts the count, so the next delay is the
        // first one.
        it->second.failures = 0;  // a quiet quarter of an hour: a fresh start
    }
    Entry& e = it->second;
    // The count stops at 63, which bounds the counter.
    if (e.failures < 63)
        ++e.failures;
    std::uint64_t delay = kFirstDelayMs;
    // Delay doubles per failure: one failure gives 1000, two give 2000, five give 16000, and six
    // give 32000, capped below to 30000. The loop stops once the cap is reached, so it cannot
    // overflow.
    for (unsigned i = 1; i < e.failures && delay < kMaxDelayMs; ++i)
        delay *= 2;
    if (delay > kMaxDelayMs)
        delay = kMaxDelayMs;
    e.lastFailure = now;
    e.nextTry = now + delay;
    return e.nextTry;
}

void LoginThrottle::Succeeded(std::uint32_t address)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A success drops the address entirely, including any wait in progress.
    m_entries.erase(address);
}

std::size_t LoginThrottle::Size()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries.size();
}

// ---- the assistant's form ----

AssistantForm ReadAssistantForm(const HttpRequest& request, const std::vector<std::string>& exitWords)
{
    AssistantForm f;
    // Fields are split before anything is decoded, so no value can open a
    // field of its own.
    f.posted = request.verb == HTTP_VERB_POST;
    // A POST reads only its body; any other verb reads the query, whose fields also split at "?".
    f.fields = f.posted ? ParseFormFields(request.form) : ParseQueryFields(request.query);
    f.user = FormValue(f.fields, "UserID");
    // An id starting with "t" marks a small device.
    f.smallDevice = !f.user.empty() && f.user[0] == 't';
    f.req = FormValue(f.fields, "req", &f.hasReq);
    const std::string id = FormValue(f.fields, "MessageID");
    // At most nine digits: anything longer is no message id (and would
    // overflow the number).
    long value = 0;
    // Nine digits at most keeps the value below 1,000,000,000, which fits both long and int.
    bool number = !id.empty() && id.size() <= 9;
    for (size_t i = 0; number && i < id.size(); ++i) {
        const char c = id[i];
        if (c < '0' || c > '9')
            number = false;
        else
            value = value * 10 + (c - '0');
    }
    // "007" gives 7; "12a", "" and a ten-digit id give 0.
    f.messageId = number ? static_cast<int>(value) : 0;
    FormValue(f.fields, "B1", &f.b1);
    FormValue(f.fields, "B2", &f.b2);
    FormValue(f.fields, "B3", &f.b3);
    FormValue(f.fields, "PW", &f.pw);
    FormValue(f.fields, "COMPOSE", &f.compose);
    bool exitWord = false;
    // A case-sensitive substring match, so with exit word "bye" a request "goodbye" also logs out.
    for (const std::string& w : exitWords)
        if (!w.empty() && f.req.find(w) != std::string::npos)
            exitWord = true;
    f.logout = f.b2 || exitWord;
    // B3 replaces the joined fields with the fixed text "ClosE".
    f.actionText = f.b3 ? std::string("ClosE") : BuildFormText(f.fields);
    return f;
}

AssistantStep ChooseAssistantStep(const AssistantForm& form, bool sessionActive)
{
    // With no UserID nothing else is looked at.
    if (form.user.empty())
        return STEP_NOT_ANSWERED;
    // The login form is the one action that needs no session. Only a posted
    // form is a login attempt: a login in a URL (a link or picture of another
    // site) is neither tried nor counted as a failure.
    if (!form.logout && !form.b1 && form.pw)
        return form.posted ? STEP_LOGIN : STEP_NO_SESSION;
    // Everything else reads or changes the user's data: the session first.
    if (!sessionActive)
        return STEP_NO_SESSION;
    // Logout is checked first once a session exists, ahead of B1 and everything else.
    if (form.logout)
        return STEP_LOGOUT;
    // B1 overrides compose and a message id, so such a form is handled as a typed request.
    if (!form.b1) {
        if (form.compose)
            return STEP_COMPOSE;
        if (form.messageId > 0)
            return STEP_MESSAGE;
    }
    return STEP_REQUEST;
}

SiteRoute RouteSiteRequest(std::string_view fileName, bool isAssistant, bool isFolder, bool needsLogin,
                           bool credentialsMatch, bool formNotAnswered)
{
    // Favicon and logo are served before any credential check.
    if (fileName == "favicon.ico")
        return ROUTE_FAVICON;
    if (fileName == "zlm_vnd_logo.jpg")
        return ROUTE_LOGO;
    if (isAssistant && fileName == "login.html")
        return ROUTE_ENTRY;
    if (isAssistant && fileName == "log.htm")
        return ROUTE_SMALL_ENTRY;
    // A form target whose form was not answered skips this case and falls to the login and file
    // rules below.
    if (isAssistant && fileName == "AssistantReply.kvx" && !formNotAnswered)
        return credentialsMatch ? ROUTE_FORM : ROUTE_UNAUTHORIZED;
    if (needsLogin && !credentialsMatch)
        return ROUTE_UNAUTHORIZED;
    // Any other file under the assistant's directory that gets past the login rule goes out as an
    // attachment.
    if (isAssistant)
        return ROUTE_ATTACHMENT;
    return isFolder ? ROUTE_FOLDER : ROUTE_FILE;
}

}  // namespace websrv
