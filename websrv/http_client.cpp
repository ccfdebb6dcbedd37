/*
 * Answers one HTTP request held in the client's reader, either fully for a worker (HandleClient)
 * or only from the file cache for a thread that must not wait (HandleQuickly, then FinishQuickly).
 * ReadAndParse and ParseQuietly parse the request and check its host and origin. ResolvePath maps
 * the URL through the configured directory aliases to a local path. The Transmit and Return
 * methods then build a file answer, a folder listing or a resource page. AttachConnection must
 * come first: it resets the response that the answers are collected in for the caller to take, and
 * the logging state. FinishConnection ends each request by undoing any impersonation and resetting
 * request and reader.
 */
#include "http_server.h"
#include "program_resources.h"

#include <memory>
#include <string>

namespace {

// Splits at the last backslash and then at the last dot of the rest. For example, "\docs\a.b.txt"
// gives "\docs\", "a.b" and ".txt". With no backslash, ReverseFind gives -1, so folder is empty
// and the whole path is the name.
void SplitPath(const CString& path, CString& folder, CString& name, CString& ext)
{
    int slash = path.ReverseFind('\\');
    folder = path.Left(slash + 1);
    CString rest = path.Mid(slash + 1);
    int dot = rest.ReverseFind('.');
    if (dot >= 0) {
        name = rest.Left(dot);
        ext = rest.Mid(dot);
    } else {
        name = rest;
        ext.Empty();
    }
}

SYSTEMTIME NowUTC()
{
    SYSTEMTIME st;
    ::GetSystemTime(&st);
    return st;
}

}  // namespace

IMPLEMENT_DYNCREATE(CHttpClient, CObject)

CHttpClient::CHttpClient() : m_clientAddress(), m_hImpersonation(nullptr) {}

CHttpClient::~CHttpClient() = default;

// A FALSE here makes ReadAndParse answer 400 and makes ParseQuietly decline the request.
BOOL CHttpClient::AcceptRequest()
{
    return TRUE;
}

void CHttpClient::PostLog(int, long) {}

// Aliases are compared without regard to case, and the first match in the settings' list wins.
const CHttpDirectory* CHttpClient::FindDirectory(const CString& alias)
{
    for (const CHttpDirectory& d : Settings().m_Directories)
        if (d.m_strAlias.CompareNoCase(alias) == 0)
            return &d;
    return nullptr;
}

BOOL CHttpClient::ReadAndParse(bool& answered)
{
    answered = false;
    m_request.Reset();
    // The read flag is consumed here, so a second call without a new request read in returns FALSE
    // and sends nothing.
    const bool read = m_bRead;
    m_bRead = false;
    if (!read || m_reader.GetState() != websrv::RequestReader::Complete) {
        // The version is set so that SendPage gives the 400 its header, since only a 0.9 request
        // gets a page without one.
        if (read && m_reader.GetState() == websrv::RequestReader::TooLarge) {
            m_request.version = websrv::MakeHttpVersion(1, 0);
            m_request.requestLine = "(request too large)";
            ReturnErrorMessage(400);
            answered = true;
        }
        return FALSE;
    }
    if (!websrv::ParseRequest(m_reader.Head(), m_reader.Body(), m_request) || !AcceptRequest()) {
        // A version still 0 after a failed parse becomes 1.0, so the 400 goes out with a header.
        if (m_request.version == 0)
            m_request.version = websrv::MakeHttpVersion(1, 0);
        ReturnErrorMessage(400);
        answered = true;
        return FALSE;
    }
    // Only under the names this server is reached by: a page of another
    // site that had its name point here gets nothing (DNS rebinding), nor
    // does a form posted from another site's page.
    if (!websrv::HostIsServed(m_request, m_state->served)) {
        ReturnErrorMessage(400);
        answered = true;
        return FALSE;
    }
    // The host is served but the request comes from another site's page, so it gets 403 rather
    // than 400.
    if (websrv::FromOtherSite(m_request, m_state->served)) {
        ReturnErrorMessage(403);
        answered = true;
        return FALSE;
    }
    return TRUE;
}

// Makes the same checks as ReadAndParse but sends nothing and leaves m_bRead as it is. It also
// accepts only GET and HEAD, the verbs a cached file can answer.
BOOL CHttpClient::ParseQuietly()
{
    m_request.Reset();
    if (!m_bRead || m_reader.GetState() != websrv::RequestReader::Complete)
        return FALSE;
    if (!websrv::ParseRequest(m_reader.Head(), m_reader.Body(), m_request) || !AcceptRequest() ||
        !websrv::HostIsServed(m_request, m_state->served) || websrv::FromOtherSite(m_request, m_state->served))
        return FALSE;
    return m_request.verb == websrv::HTTP_VERB_GET || m_request.verb == websrv::HTTP_VERB_HEAD;
}

BOOL CHttpClient::HandleQuickly()
{
    AttachConnection(INVALID_SOCKET, sockaddr_in());
    // Set after AttachConnection, which clears it, so that the answer's log line waits for
    // FinishQuickly and the peer's address.
    m_bLogLater = true;
    CString local;
    BOOL isFolder = FALSE;
    // Credentials would log on for the request: a worker's.
    if (!ParseQuietly() || m_request.credentials || !MapPath(local, isFolder) || isFolder ||
        !TransmitCachedFile(local)) {
        // Every FALSE comes before anything is sent, so the caller can pass the request to a
        // worker unanswered.
        m_bLogLater = false;
        return FALSE;
    }
    return TRUE;
}

// Called after HandleQuickly returned TRUE, once the answer is on its way. It writes the held log
// line with the real address, then ends the connection.
void CHttpClient::FinishQuickly(const sockaddr_in& address)
{
    m_clientAddress = address;
    m_bLogLater = false;
    if (m_bLogPending) {
        m_bLogPending = false;
        try {
            PostLog(m_nLogStatus, m_nLogBytes);
        } catch (...) {
            // The answer went out; a line the log could not take is not
            // worth the connection.
        }
    }
    FinishConnection();
}

void CHttpClient::LogAnswer(int status, long bytes)
{
    // Only one line is held: a second answer while deferred would replace the first's status and
    // bytes.
    if (m_bLogLater) {
        m_bLogPending = true;
        m_nLogStatus = status;
        m_nLogBytes = bytes;
        return;
    }
    PostLog(status, bytes);
}

// Called before each request: the previous answer and any held log line are dropped.
void CHttpClient::AttachConnection(SOCKET socket, const sockaddr_in& address)
{
    m_response.Reset();
    m_bLogLater = m_bLogPending = false;
    m_socket.Attach(socket);
    m_socket.Capture(&m_response.data);
    m_clientAddress = address;
}

void CHttpClient::FinishConnection()
{
    if (m_hImpersonation) {
        ::RevertToSelf();
        ::CloseHandle(m_hImpersonation);
        m_hImpersonation = nullptr;
    }
    // The server owns the connection's socket.
    m_socket.m_hSocket = INVALID_SOCKET;
    m_request.Reset();
    m_reader.Reset();
}

// Builds a whole 503 answer, header and page, as one string. It uses only the settings, so the
// tending thread can make it without a client.
std::string CHttpClient::BusyAnswer(const CHttpServerSettings& settings)
{
    const std::string page = websrv::ProgramPage(115);
    CHttpResponseHeader h;
    SYSTEMTIME now = NowUTC();
    h.AddStatus(503);
    h.AddDate(now);
    h.AddServer(settings.m_strServerName);
    // Made once for every verb: no Allow (a form's POST gets it too).
    h.AddContentLength(static_cast<long>(page.size()));
    h.AddContentType("text/html");
    return h.Text() + "\r\n" + page;
}

void CHttpClient::HandleClient(SOCKET socket, const sockaddr_in& address)
{
    AttachConnection(socket, address);
    bool answered = false;
    if (!ReadAndParse(answered)) {
        FinishConnection();
        return;
    }
    // A failed logon or impersonation leaves the request to run as the thread's own identity.
    // FinishConnection reverts only when m_hImpersonation was set.
    if (m_request.credentials) {
        HANDLE token = nullptr;
        if (::LogonUserA(m_request.user.c_str(), nullptr, m_request.password.c_str(), 3, 0, &token)) {
            if (::ImpersonateLoggedOnUser(token))
                m_hImpersonation = token;
            else
                ::CloseHandle(token);
        }
    }
    CString local;
    BOOL isFolder = FALSE;
    switch (m_request.verb) {
    case websrv::HTTP_VERB_GET:
    case websrv::HTTP_VERB_HEAD:
        if (!MapPath(local, isFolder))
            ReturnErrorMessage(404);
        else if (isFolder)
            TransmitDirectory(local);
        else
            TransmitFile(local);
        break;
    // Delete needs credentials. An access-denied failure asks for them again with 401 and the
    // realm that ResolvePath stored.
    case websrv::HTTP_VERB_DELETE:
        if (!m_request.credentials) {
            ReturnUnauthorizedMessage(m_request.realm.c_str());
        } else if (!MapPath(local, isFolder) || isFolder) {
            ReturnErrorMessage(404);
        } else if (::DeleteFileA(local)) {
            ReturnFileDeletedOkMessage();
        } else if (::GetLastError() == ERROR_ACCESS_DENIED) {
            ReturnUnauthorizedMessage(m_request.realm.c_str());
        } else {
            ReturnErrorMessage(500);
        }
        break;
    // Every other verb, POST included, gets 501.
    default: ReturnErrorMessage(501); break;
    }
    FinishConnection();
}

// Walks up from the whole path until a folder matches an alias. For example, "/docs/sub/a.txt"
// tries "\docs\sub\", then "\docs\", then "\". With "\docs\" found, the rest is "sub\a.txt", added
// to that directory. When even "\" matches nothing, the folder becomes empty and the result is
// FALSE.
BOOL CHttpClient::ResolvePath(CString& localPath, BOOL& isFolder, const CHttpDirectory** found, CString* fileName,
                              bool retryTilde)
{
    isFolder = FALSE;
    *found = nullptr;
    if (fileName)
        fileName->Empty();
    // Checked on the decoded path: an encoded "..", "%00" or line break is
    // refused here as well.
    if (m_request.url.empty() || m_request.url[0] != '/' || !websrv::IsSafeURLPath(m_request.url))
        return FALSE;
    CString path = m_request.url.c_str();
    path.Replace('/', '\\');
    CString work = path, folder, name, ext;
    const CHttpDirectory* dir = nullptr;
    for (;;) {
        SplitPath(work, folder, name, ext);
        if (folder.IsEmpty())
            return FALSE;
        dir = FindDirectory(folder);
        // Only when the folder matched nothing, "/~name" with no extension is tried as the alias
        // "\~name\". Its rest is then empty, so it is answered as that alias's own URL.
        if (!dir && retryTilde && name.GetLength() > 0 && name[0] == '~' && ext.IsEmpty()) {
            dir = FindDirectory("\\" + name + "\\");
            if (dir)
                folder = "\\" + name + "\\";
        }
        if (dir)
            break;
        work = folder.Left(folder.GetLength() - 1);
    }
    // The realm is set as soon as a directory matches, for any 401 that follows, even if the
    // mapping then fails.
    m_request.realm = static_cast<const char*>(dir->m_strRealm);
    // A path no longer than the alias, such as "\docs\" for alias "\docs\", leaves an empty rest.
    CString rest = path.GetLength() > dir->m_strAlias.GetLength() ? path.Mid(dir->m_strAlias.GetLength()) : CString();
    localPath = dir->m_strDirectory;
    if (localPath.IsEmpty() || localPath[localPath.GetLength() - 1] != '\\')
        localPath += "\\";
    if (rest.IsEmpty()) {
        // With nonzero flags the alias's own URL is its folder; otherwise it is its default file,
        // and without one nothing matches.
        isFolder = dir->m_nFlags != 0;
        if (!isFolder) {
            if (dir->m_strDefaultFile.IsEmpty())
                return FALSE;
            localPath += dir->m_strDefaultFile;
            if (fileName)
                *fileName = dir->m_strDefaultFile;
        }
    } else {
        localPath += rest;
        if (fileName)
            *fileName = rest;
        // Only a directory with listings asks the disk whether this is a folder.
        if (dir->m_nFlags != 0) {
            DWORD attrs = ::GetFileAttributesA(localPath);
            isFolder = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
        }
    }
    // A folder's URL ends in '/' so that TransmitDirectory can add each name to it to make the
    // links.
    if (isFolder && (m_request.url.empty() || m_request.url.back() != '/'))
        m_request.url += '/';
    *found = dir;
    return TRUE;
}

BOOL CHttpClient::MapPath(CString& localPath, BOOL& isFolder)
{
    const CHttpDirectory* dir = nullptr;
    return ResolvePath(localPath, isFolder, &dir, nullptr, false);
}

BOOL CHttpClient::SendPage(int status, int resourceId, const CString* realm, const CString* location)
{
    std::string page = resourceId ? websrv::ProgramPage(resourceId) : std::string();
    // Only an error without a realm to a 0.9 request goes out bare. A 401 always has a header, for
    // its authentication line.
    bool header = !(status >= 400 && !realm && m_request.version == websrv::kHttpVersion09);
    BOOL ok = TRUE;
    if (header) {
        CHttpResponseHeader h;
        SYSTEMTIME now = NowUTC();
        h.AddStatus(status);
        h.AddDate(now);
        h.AddServer(Settings().m_strServerName);
        // What a GET may do: no answer to a form's POST says it.
        if (m_request.verb != websrv::HTTP_VERB_POST)
            h.AddAllow();
        if (realm)
            h.AddWWWAuthenticateBasic(*realm);
        if (location)
            h.AddLocation(*location);
        h.AddContentLength(static_cast<long>(page.size()));
        h.AddContentType("text/html");
        // Header and page go out in one send.
        std::string out = h.Text() + "\r\n";
        // For HEAD the header still gives the page's length, but the page is left out.
        if (!IsHead())
            out += page;
        ok = m_socket.Send(out.data(), static_cast<int>(out.size()));
    } else if (!page.empty()) {
        // Without a header (HTTP/0.9) the page is all there is.
        ok = m_socket.Send(page.data(), static_cast<int>(page.size()));
    }
    PostLog(status, static_cast<long>(page.size()));
    return ok;
}

void CHttpClient::ReturnErrorMessage(int status)
{
    // Any other status gets id 0: no page, and a header with Content-Length 0.
    int id = 0;
    switch (status) {
    case 400: id = 110; break;
    case 404: id = 112; break;
    case 403: id = 116; break;
    case 500: id = 113; break;
    case 501: id = 114; break;
    case 503: id = 115; break;
    default: break;
    }
    SendPage(status, id, nullptr, nullptr);
}

void CHttpClient::ReturnRedirectMessage(const CString& location)
{
    SendPage(301, 109, nullptr, &location);
}

void CHttpClient::ReturnFileDeletedOkMessage()
{
    SendPage(200, 108, nullptr, nullptr);
}

void CHttpClient::ReturnUnauthorizedMessage(const CString& realm)
{
    SendPage(401, 111, &realm, nullptr);
}

void CHttpClient::TransmitData(const char* data, long length)
{
    const int kPiece = 4096;
    // Sends in pieces of 4096 bytes and stops at the first failed send, leaving the rest unsent.
    while (length > 0) {
        int n = length > kPiece ? kPiece : static_cast<int>(length);
        if (!m_socket.Send(data, n))
            return;
        data += n;
        length -= n;
    }
}

BOOL CHttpClient::TransmitCachedFile(const CString& localPath)
{
    if (!MayUseFileCache())
        return FALSE;
    // A file found as held within the last second is not looked at again;
    // else a look at the attributes asks the disk without opening the file.
    const ULONGLONG now = ::GetTickCount64();
    FILETIME written;
    // FindRecent also gives back the write time held with the bytes. Otherwise Find checks the
    // held copy against the file's current attributes.
    std::shared_ptr<const std::string> bytes = m_state->files.FindRecent(localPath, now, written);
    if (!bytes) {
        WIN32_FILE_ATTRIBUTE_DATA current;
        if (!::GetFileAttributesExA(localPath, GetFileExInfoStandard, &current) ||
            (current.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return FALSE;
        bytes = m_state->files.Find(localPath, current, now);
        if (!bytes)
            return FALSE;
        written = current.ftLastWriteTime;
    }
    // TRUE as soon as the answer is built, whether or not the send succeeded.
    SendFileAnswer(localPath, &written, static_cast<long>(bytes->size()), bytes.get(), INVALID_HANDLE_VALUE);
    return TRUE;
}

void CHttpClient::TransmitFile(const CString& localPath)
{
    if (TransmitCachedFile(localPath))
        return;
    HANDLE file = ::CreateFileA(localPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD err = ::GetLastError();
        DWORD attrs = ::GetFileAttributesA(localPath);
        bool folder = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
        // Opening a folder also fails with access denied, so a folder gets 404 and only a real
        // denial asks for credentials.
        if (err == ERROR_ACCESS_DENIED && !folder)
            ReturnUnauthorizedMessage(m_request.realm.c_str());
        else
            ReturnErrorMessage(404);
        return;
    }
    FILETIME written;
    const bool haveTime = ::GetFileTime(file, nullptr, nullptr, &written) != FALSE;
    // Not GetFileInformationByHandle: for the volume's serial number it asks
    // the mount manager, several times the cost of the whole answer.
    LARGE_INTEGER size;
    // A size above 0x7FFFFFFF would not fit the long length, so the file gets 500 instead.
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) {
        ::CloseHandle(file);
        ReturnErrorMessage(500);
        return;
    }
    const long length = static_cast<long>(size.QuadPart);
    if (length > CHttpFileCache::kMostPerFile) {
        // The handle passes to SendFileAnswer, which closes it or hands it to the response.
        SendFileAnswer(localPath, haveTime ? &written : nullptr, length, nullptr, file);
        return;
    }
    // A small file is read whole: it goes out with its header in one send,
    // and the cache keeps it for the next request.
    auto body = std::make_shared<std::string>(static_cast<std::size_t>(length), '\0');
    DWORD read = 0, total = 0;
    // Stops on a failed or empty read. Only a full read with a known write time is cached, so the
    // cache never holds a partial file.
    while (total < static_cast<DWORD>(length) &&
           ::ReadFile(file, &(*body)[total], static_cast<DWORD>(length) - total, &read, nullptr) && read > 0)
        total += read;
    ::CloseHandle(file);
    body->resize(total);
    if (haveTime && total == static_cast<DWORD>(length) && MayUseFileCache())
        m_state->files.Store(localPath, written, body);
    SendFileAnswer(localPath, haveTime ? &written : nullptr, length, body.get(), INVALID_HANDLE_VALUE);
}

void CHttpClient::SendFileAnswer(const CString& localPath, const FILETIME* written, long length,
                                 const std::string* body, HANDLE file)
{
    // A write time later than now is shown as now, so Last-Modified never lies in the future. The
    // comparison is made at HTTP-date precision, in whole seconds.
    SYSTEMTIME now = NowUTC(), modified = now;
    bool haveTime = false;
    if (written) {
        SYSTEMTIME st;
        if (::FileTimeToSystemTime(written, &st)) {
            modified = st;
            haveTime = true;
            if (websrv::CompareHttpDates(ToHttpDate(modified), ToHttpDate(now)) > 0)
                modified = now;
        }
    }
    // Only GET gets 304. For example, a file written at 10:00:05.7 shows 10:00:05, and an
    // If-Modified-Since of 10:00:05 compares as 0, giving 304. HEAD gets the full header below
    // instead.
    if (m_request.verb == websrv::HTTP_VERB_GET && m_request.ifModifiedSincePresent && haveTime &&
        websrv::CompareHttpDates(m_request.ifModifiedSince, ToHttpDate(modified)) >= 0) {
        CHttpResponseHeader h;
        h.AddStatus(304);
        h.AddDate(now);
        h.AddServer(Settings().m_strServerName);
        // What a GET may do: no answer to a form's POST says it.
        if (m_request.verb != websrv::HTTP_VERB_POST)
            h.AddAllow();
        h.AddLastModified(modified);
        h.AddContentLength(0);
        h.AddContentType("text/html");
        h.Send(m_socket);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        LogAnswer(304, 0);
        return;
    }
    std::string out;
    // A 0.9 request gets the body alone, with no header.
    if (m_request.version >= websrv::MakeHttpVersion(1, 0) && m_request.version != websrv::kHttpVersion09) {
        CHttpResponseHeader h;
        h.AddStatus(200);
        h.AddDate(now);
        h.AddServer(Settings().m_strServerName);
        // What a GET may do: no answer to a form's POST says it.
        if (m_request.verb != websrv::HTTP_VERB_POST)
            h.AddAllow();
        if (haveTime)
            h.AddLastModified(modified);
        h.AddContentLength(length);
        CString folder, name, ext;
        SplitPath(localPath, folder, name, ext);
        h.AddContentType(m_state->mime.GetContentType(ext));
        out = h.Text() + "\r\n";
    }
    if (body) {
        // Header and body in one send: fewer round trips, and no wait
        // between them.
        if (m_request.verb == websrv::HTTP_VERB_GET)
            out += *body;
        m_socket.Send(out.data(), static_cast<int>(out.size()));
    } else if (m_socket.IsCapturing()) {
        // The server sends the header, then the file as the peer takes it.
        m_socket.Send(out.data(), static_cast<int>(out.size()));
        // The open file moves into the response for the sender to read piece by piece. Clearing
        // the local handle keeps the close below from closing it. A HEAD's file is closed below.
        if (m_request.verb == websrv::HTTP_VERB_GET) {
            m_response.file = file;
            m_response.fileLeft = static_cast<ULONGLONG>(length);
            file = INVALID_HANDLE_VALUE;
        }
    } else {
        // Without capture, the file goes straight to the socket in 4 KB reads until a read ends or
        // a send fails.
        BOOL ok = out.empty() || m_socket.Send(out.data(), static_cast<int>(out.size()));
        if (ok && m_request.verb == websrv::HTTP_VERB_GET && file != INVALID_HANDLE_VALUE) {
            char buffer[4096];
            DWORD read = 0;
            while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
                if (!m_socket.Send(buffer, static_cast<int>(read)))
                    break;
        }
    }
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    // The logged bytes are the file's length, for HEAD as well.
    LogAnswer(200, length);
}

void CHttpClient::TransmitDirectory(const CString& localPath)
{
    CString pattern = localPath;
    if (pattern.IsEmpty() || pattern[pattern.GetLength() - 1] != '\\')
        pattern += "\\";
    pattern += "*.*";
    WIN32_FIND_DATAA fd;
    // A folder that cannot be listed, missing or denied, gets 500.
    HANDLE find = ::FindFirstFileA(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) {
        ReturnErrorMessage(500);
        return;
    }
    const std::string url = m_request.url;
    std::string page = websrv::ProgramString(1);
    page += "<table>\r\n";
    FILETIME newest = {0, 0};
    bool any = false;
    do {
        if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0)
            continue;
        // The size is rounded up to whole KB: 0 bytes give 0KB, 1 byte gives 1KB and 1025 bytes
        // give 2KB.
        ULONGLONG bytes = (static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        FILETIME local;
        SYSTEMTIME st;
        char date[128] = "", time[128] = "";
        // Dates show in the user's locale and local time. A failed conversion leaves both cells
        // empty.
        if (::FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local) && ::FileTimeToSystemTime(&local, &st)) {
            ::GetDateFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &st, nullptr, date, sizeof date);
            ::GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &st, nullptr, time, sizeof time);
        }
        // Names come from the disk: escaped for the page, encoded for the link.
        page += "<tr>\r\n<td><a href=\"" + websrv::EscapeURLSegment(url, true) +
                websrv::EscapeURLSegment(fd.cFileName) + "\">" + websrv::EscapeHTML(fd.cFileName) + "</a></td><td>" +
                std::to_string((bytes + 1023) / 1024) + "KB</td><td>" + date + "</td><td>" + time + "</td>\r\n</tr>";
        // The newest write time among the entries becomes the page's Last-Modified. An empty
        // folder gets none.
        if (!any || ::CompareFileTime(&fd.ftLastWriteTime, &newest) > 0)
            newest = fd.ftLastWriteTime;
        any = true;
    } while (::FindNextFileA(find, &fd));
    ::FindClose(find);
    page += "</table>\r\n";
    page += websrv::ProgramString(2);
    // "%1" of the head is the folder's URL, escaped for the page.
    const std::string shown = websrv::EscapeHTML(url);
    // The search goes on after the inserted text, so a "%1" inside the URL itself is not replaced
    // again.
    for (std::size_t at = page.find("%1"); at != std::string::npos; at = page.find("%1", at + shown.size()))
        page.replace(at, 2, shown);

    CHttpResponseHeader h;
    SYSTEMTIME now = NowUTC();
    h.AddStatus(200);
    h.AddDate(now);
    h.AddServer(Settings().m_strServerName);
    // What a GET may do: no answer to a form's POST says it.
    if (m_request.verb != websrv::HTTP_VERB_POST)
        h.AddAllow();
    SYSTEMTIME newestST;
    if (any && ::FileTimeToSystemTime(&newest, &newestST))
        h.AddLastModified(newestST);
    h.AddContentLength(static_cast<long>(page.size()));
    h.AddContentType("text/html");
    // The page is sent only if the header went out. Its log is written at once, not deferred.
    if (h.Send(m_socket))
        m_socket.Send(page.data(), static_cast<int>(page.size()));
    PostLog(200, static_cast<long>(page.size()));
}
