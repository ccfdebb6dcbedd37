// CWinThread: threads, the message loop and idle processing.
#include "window_state.h"

#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

using fx::win::Thread;

// Starts with no thread, no worker proc and auto-delete on, so the object deletes itself when its
// thread ends. The cursor starts at (-1,-1), so the first mouse move IsIdleMessage sees counts as
// a real move.
CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_hThread(nullptr),
      m_nThreadID(0), m_msgCur(), m_pfnThreadProc(nullptr), m_pThreadParams(nullptr),
      m_ptCursorLast{-1, -1}, m_nMsgLast(0)
{
}

// Runs the default constructor first for every other field. A non-null proc makes ThreadEntry call
// it in place of InitInstance and Run.
CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread()
{
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

// Closes the thread handle the object holds. It also clears the pThread slot when that slot still
// names this object, so AfxGetThread cannot hand back a deleted object afterwards.
CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
    if (Thread().pThread == this)
        Thread().pThread = nullptr;
}

// Runs on the new thread with the object as its argument, and its return value becomes the
// thread's exit code. It records the object in pThread, then runs the worker proc, or InitInstance
// followed by Run, or ExitInstance when InitInstance fails. Any exception that escapes turns the
// exit code into -1.
unsigned __stdcall CWinThread::ThreadEntry(void* p)
{
    CWinThread* self = static_cast<CWinThread*>(p);
    Thread().pThread = self;
    // A thread starts out with the application's main window as its own.
    CWinApp* app = AfxGetApp();
    // The app's window is borrowed only when it already has a handle and the thread has not set a
    // main window of its own.
    if (!self->m_pMainWnd && app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        self->m_pMainWnd = app->m_pMainWnd;
    unsigned code = 0;
    try {
        if (self->m_pfnThreadProc) {
            code = self->m_pfnThreadProc(self->m_pThreadParams);
        } else if (!self->InitInstance()) {
            if (self->m_pMainWnd)
                self->m_pMainWnd->DestroyWindow();
            code = (unsigned)self->ExitInstance();
        } else {
            code = (unsigned)self->Run();
        }
    } catch (CException* e) {
        e->Delete();
        code = (unsigned)-1;
    } catch (...) {
        code = (unsigned)-1;
    }
    AfxDeleteTempMaps();
    // pThread is cleared before Delete, so it never names a freed object even when auto-delete is
    // on.
    Thread().pThread = nullptr;
    if (self->m_bAutoDelete)
        self->Delete();
    return code;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // One thread per object: a second call fails and leaves the first thread untouched.
    if (m_hThread)
        return FALSE;
    unsigned id = 0;
    // Started suspended so the object is complete before the thread can end and delete it.
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                                 CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = id;
    // The caller's CREATE_SUSPENDED decides whether the thread is resumed here or left for a later
    // ResumeThread.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance()
{
    // When Run ended on WM_QUIT, this returns the code given to PostQuitMessage. For example,
    // AfxPostQuitMessage(3) leaves m_msgCur as WM_QUIT with wParam 3, so the result is 3. In every
    // other case it returns 0.
    return m_msgCur.message == WM_QUIT ? (int)m_msgCur.wParam : 0;
}

CWnd* CWinThread::GetMainWnd()
{
    // An active window set on the thread takes precedence over the main window.
    if (m_pActiveWnd)
        return m_pActiveWnd;
    return m_pMainWnd;
}

void CWinThread::Delete()
{
    // An object with m_bAutoDelete cleared is left for its owner to delete.
    if (m_bAutoDelete)
        delete this;
}

LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg)
{
    // Tell the user; a failed creation makes the window go away.
    char text[512] = "";
    // Falls back to the generic text when there is no exception, or when it gives no message or an
    // empty one.
    if (!e || !e->GetErrorMessage(text, sizeof text) || !text[0])
        lstrcpynA(text, "An unexpected error occurred.", sizeof text);
    if (e)
        e->Delete();
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    // The exception is already deleted at this point; the returned result comes from EscapedResult
    // for the message.
    return fx::win::EscapedResult(pMsg);
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // Mouse moves that do not move and the caret blink do not restart idle work.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // A repeat of the same kind at the same point does not count. For example, two
        // WM_MOUSEMOVE messages at (10,20) in a row: the second returns FALSE.
        if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER: caret */;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // Only the first pass (count 0) does any work. Because this always returns FALSE, Run stops
    // idling after that one pass unless an override returns TRUE.
    if (lCount <= 0) {
        // The main window and its bars bring their states (captions, panes,
        // buttons) up to date.
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd && pMainWnd->m_hWnd && ::IsWindowVisible(pMainWnd->m_hWnd)) {
            pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        AfxDeleteTempMaps();
    }
    return FALSE;
}

BOOL CWinThread::DispatchThreadMessage(MSG* pMsg)
{
    // A message with no window goes through the thread's own message map. FALSE when no entry
    // matches, so PumpMessage translates and dispatches it as usual.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(pMsg->message);
    if (!e)
        return FALSE;
    fx::detail::MsgCall call;
    call.message = pMsg->message;
    call.wParam = pMsg->wParam;
    call.lParam = pMsg->lParam;
    return e->pfn(this, call);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg->hwnd)
        return DispatchThreadMessage(pMsg);
    CWnd* pMainWnd = GetMainWnd();
    HWND hWndMain = pMainWnd ? pMainWnd->m_hWnd : nullptr;
    // The window the message is for, then its parents (owners of top-level
    // windows), up to the main window.
    bool mainSeen = false;
    // Only windows that have permanent CWnd objects are asked. The walk stops at the main window,
    // so windows above it are never asked.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndMain) {
            mainSeen = true;
            break;
        }
    }
    // A window outside the main window's family: the main window's
    // translation (its accelerators) still gets a chance.
    if (hWndMain && !mainSeen && pMainWnd->PreTranslateMessage(pMsg))
        return TRUE;
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    // GetMessage returns 0 only for WM_QUIT, which then stays in m_msgCur for ExitInstance to
    // read.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    // Two phases repeat. While the queue is empty, OnIdle is called with counts 0, 1, 2 and so on
    // until it returns FALSE. Then messages are pumped until the queue drains again.
    BOOL idle = TRUE;
    LONG idleCount = 0;
    MSG peek;
    for (;;) {
        // PM_NOREMOVE only looks; PumpMessage's GetMessage removes the message.
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                // A message that restarts idle work resets the count, so OnIdle(0) runs again once
                // the queue is empty.
                idle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

CWinThread* AfxGetThread()
{
    // The thread's registered object comes first. Failing that, the app object is returned on the
    // app's own thread, and null everywhere else.
    CWinThread* t = Thread().pThread;
    if (t)
        return t;
    CWinApp* app = AfxGetApp();
    if (app && ::GetCurrentThreadId() == fx::win::AppThreadId())
        return app;
    return nullptr;
}

BOOL AfxPumpMessage()
{
    CWinThread* t = AfxGetThread();
    if (t)
        return t->PumpMessage();
    // With no CWinThread, the message still gets the window pre-translate walk before it is
    // translated and dispatched.
    MSG msg;
    if (!::GetMessageA(&msg, nullptr, 0, 0))
        return FALSE;
    if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

namespace {

// Starts t suspended, sets its priority, then lets it run unless the caller
// asked for it suspended. A thread that cannot be created is deleted: null.
CWinThread* StartThread(CWinThread* t, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!t->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        // Delete frees the object only when m_bAutoDelete is set. A class that clears it stays
        // allocated, and the caller still receives null.
        t->Delete();
        return nullptr;
    }
    t->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        t->ResumeThread();
    return t;
}

} // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags,
                       lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // Only classes derived from CWinThread are accepted; their objects are built through the
    // runtime class.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    CWinThread* t = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!t)
        return nullptr;
    return StartThread(t, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}
