#include "http_server.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char kLogName[] = "Vindalex_WWW_Server.log";
}

CWebServerLog g_WebServerLog;

CWebServerLog::CWebServerLog() : m_hFile(INVALID_HANDLE_VALUE), m_hMutex(nullptr), m_bConsole(FALSE)
{
    ::InitializeCriticalSection(&m_lock);
    Open(CString());
}

CWebServerLog::~CWebServerLog()
{
    Flush();
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    if (m_hMutex)
        ::CloseHandle(m_hMutex);
    ::DeleteCriticalSection(&m_lock);
}

void CWebServerLog::OpenIn(const CString& folder)
{
    ::EnterCriticalSection(&m_lock);
    WriteKept();
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    if (m_hMutex)
        ::CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    Open(folder);
    ::LeaveCriticalSection(&m_lock);
}

void CWebServerLog::Open(const CString& folder)
{
    CString name = folder.IsEmpty() ? CString(kLogName) : folder + "\\" + kLogName;
    m_hMutex = ::OpenMutexA(SYNCHRONIZE, FALSE, "WWWSerLogMutex");
    if (!m_hMutex || !folder.IsEmpty()) {
        if (!m_hMutex)
            m_hMutex = ::CreateMutexA(nullptr, FALSE, "WWWSerLogMutex");
        // First process: keep two earlier logs and start afresh.
        ::CopyFileA(name + "~", name + "~~", FALSE);
        ::CopyFileA(name, name + "~", FALSE);
        HANDLE f = ::CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            SYSTEMTIME st;
            ::GetLocalTime(&st);
            char banner[512];
            int n = std::snprintf(banner, sizeof banner,
                                  "Vindalex Personal Assistant\r\nWeb server of the assistant.\r\n"
                                  "Requests served, one line each.\r\n"
                                  "Web Server Log Started: %02d/%02d/%02d %02d:%02d:%02d  \r\n------\r\n",
                                  st.wMonth, st.wDay, st.wYear, st.wHour, st.wMinute, st.wSecond);
            DWORD written;
            ::WriteFile(f, banner, static_cast<DWORD>(n), &written, nullptr);
            ::CloseHandle(f);
        }
    }
    // Read and appended to: writing without FILE_WRITE_DATA always appends.
    // A later process whose folder has no log yet (the first one runs
    // elsewhere) starts one rather than losing its lines.
    m_hFile = ::CreateFileA(name, GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CWebServerLog::Log(const char* format, ...)
{
    char text[1025];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    if (n > 1024)
        n = 1024;
    ::EnterCriticalSection(&m_lock);
    // The request lines that came before this one go first.
    WriteKept();
    Write(text, static_cast<std::size_t>(n));
    if (m_bConsole)
        std::fwrite(text, 1, static_cast<size_t>(n), stdout);
    ::LeaveCriticalSection(&m_lock);
}

void CWebServerLog::LogRequest(const char* line)
{
    std::size_t n = std::strlen(line);
    if (n > 1024)
        n = 1024;
    const ULONGLONG now = ::GetTickCount64();
    ::EnterCriticalSection(&m_lock);
    if (m_kept.empty())
        m_keptSince = now;
    try {
        m_kept.append(line, n);
    } catch (...) {
        // No memory for it: written alone, so the lock is not left held.
        WriteKept();
        Write(line, n);
    }
    if (m_kept.size() >= kFlushBytes || now - m_keptSince >= kFlushMs)
        WriteKept();
    if (m_bConsole)
        std::fwrite(line, 1, n, stdout);
    ::LeaveCriticalSection(&m_lock);
}

void CWebServerLog::FlushDue()
{
    ::EnterCriticalSection(&m_lock);
    if (!m_kept.empty() && ::GetTickCount64() - m_keptSince >= kFlushMs)
        WriteKept();
    ::LeaveCriticalSection(&m_lock);
}

void CWebServerLog::Flush()
{
    ::EnterCriticalSection(&m_lock);
    WriteKept();
    ::LeaveCriticalSection(&m_lock);
}

void CWebServerLog::WriteKept()
{
    if (m_kept.empty())
        return;
    Write(m_kept.data(), m_kept.size());
    m_kept.clear();
    // A burst's buffer is not kept for ever.
    if (m_kept.capacity() > 4 * kFlushBytes)
        std::string().swap(m_kept);
}

void CWebServerLog::Write(const char* text, std::size_t length)
{
    if (m_hFile == INVALID_HANDLE_VALUE || length == 0)
        return;
    // The handle may only append: the text goes to the end of the file in
    // one call, whatever another process appended meanwhile (an explicit
    // offset at the end cost Wine a round trip per call).
    DWORD written;
    ::WriteFile(m_hFile, text, static_cast<DWORD>(length), &written, nullptr);
}

void CWebServerLog::EnableConsole()
{
    ::EnterCriticalSection(&m_lock);
    m_bConsole = TRUE;
    ::AllocConsole();
    ::LeaveCriticalSection(&m_lock);
}

void CWebServerLog::LogLastError()
{
    char* message = nullptr;
    ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, ::GetLastError(), 0, reinterpret_cast<LPSTR>(&message), 0, nullptr);
    std::string text = message ? message : "";
    if (message)
        ::LocalFree(message);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    Log("GetLastError(): %s", text.c_str());
}
