/*
 * Ensures only one running copy by sharing a one-DWORD named page-file mapping that holds the
 * first copy's window handle. TrackFirstInstance creates the mapping and keeps it in a
 * process-wide handle until ReleaseFirstInstance, which also runs from a static object's
 * destructor at exit. PublishWindow writes the handle into it. A later start calls
 * PreviousInstanceRunning to open the mapping by name, then ActivatePreviousInstance to read the
 * handle and send the activation message. Each checker's mutex, when created, is held around the
 * read and the write.
 */
#include "instance_checker.h"

namespace {
// The mapping that the first instance created; open for the life of the process.
HANDLE g_hFirstInstanceMapping = nullptr;

struct MappingCloser {
    ~MappingCloser() { CInstanceChecker::ReleaseFirstInstance(); }
} g_MappingCloser;
}  // namespace

CInstanceChecker::CInstanceChecker(LPCTSTR appName)
{
    m_strName = "CInstanceChecker_MMF_";
    // An explicit name wins; otherwise the application name is used, or an empty suffix.
    m_strName += appName ? appName : AfxGetAppName() ? AfxGetAppName() : "";
    m_hMutex = ::CreateMutexA(nullptr, FALSE, nullptr);
}

CInstanceChecker::~CInstanceChecker()
{
    if (m_hMapping)
        ::CloseHandle(m_hMapping);
    if (m_hMutex)
        ::CloseHandle(m_hMutex);
}

void CInstanceChecker::ReleaseFirstInstance()
{
    if (g_hFirstInstanceMapping) {
        ::CloseHandle(g_hFirstInstanceMapping);
        g_hFirstInstanceMapping = nullptr;
    }
}

BOOL CInstanceChecker::PreviousInstanceRunning()
{
    // Closes any earlier handle, so repeated calls do not leak.
    if (m_hMapping)
        ::CloseHandle(m_hMapping);
    m_hMapping = ::OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, m_strName);
    return m_hMapping != nullptr;
}

HWND CInstanceChecker::ActivatePreviousInstance()
{
    // Without a successful PreviousInstanceRunning there is nothing to read.
    if (!m_hMapping)
        return nullptr;
    void* view = ::MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DWORD));
    if (!view) {
        ::CloseHandle(m_hMapping);
        m_hMapping = nullptr;
        return nullptr;
    }
    HWND hWnd = nullptr;
    if (m_hMutex)
        ::WaitForSingleObject(m_hMutex, INFINITE);
    hWnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(*static_cast<volatile DWORD*>(view)));
    // A zero or stale handle is skipped; the timeout and SMTO_ABORTIFHUNG bound the wait, and the
    // handle read is returned even if the message went unanswered.
    if (hWnd && ::IsWindow(hWnd)) {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutA(hWnd, WM_ACTIVATE_INSTANCE, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                              kActivateTimeoutMs, &answer);
    }
    if (m_hMutex)
        ::ReleaseMutex(m_hMutex);
    ::UnmapViewOfFile(view);
    ::CloseHandle(m_hMapping);
    // The mapping is closed afterwards, so a second call returns null.
    m_hMapping = nullptr;
    return hWnd;
}

BOOL CInstanceChecker::TrackFirstInstance()
{
    if (PreviousInstanceRunning())
        return FALSE;
    ReleaseFirstInstance();
    g_hFirstInstanceMapping =
        ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), m_strName);
    if (!g_hFirstInstanceMapping)
        return TRUE;
    // Two starts at the same moment both find no mapping; the creation
    // itself decides which one is first, so only one of them answers mail.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ReleaseFirstInstance();
        return FALSE;
    }
    CWnd* main = AfxGetMainWnd();
    // With no main window yet, zero is written; a later start then hands over to nobody until
    // PublishWindow runs again.
    PublishWindow(main ? main->GetSafeHwnd() : nullptr);
    return TRUE;
}

BOOL CInstanceChecker::PublishWindow(HWND hWnd)
{
    if (!g_hFirstInstanceMapping)
        return FALSE;
    void* view = ::MapViewOfFile(g_hFirstInstanceMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DWORD));
    if (!view)
        return FALSE;
    if (m_hMutex)
        ::WaitForSingleObject(m_hMutex, INFINITE);
    *static_cast<volatile DWORD*>(view) = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(hWnd));
    if (m_hMutex)
        ::ReleaseMutex(m_hMutex);
    ::UnmapViewOfFile(view);
    return TRUE;
}
