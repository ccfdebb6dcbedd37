// CDialog: modal and modeless dialogs from templates of the resource chain.
#include "window_state.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

using namespace fx::win;

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr), m_nModalResult(-1),
      m_bInModalLoop(FALSE), m_bContinueModal(FALSE), m_hWndTop(nullptr)
{
}

// A resource id also serves as the help id.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    // A named template's name must outlive this call; keep the caller's pointer
    // only for resource ids.
    m_lpszTemplateName = IS_INTRESOURCE(lpszTemplateName) ? lpszTemplateName : _strdup(lpszTemplateName);
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog()
{
    if (m_lpszTemplateName && !IS_INTRESOURCE(m_lpszTemplateName))
        free(const_cast<char*>(m_lpszTemplateName));
}

// Returning TRUE for WM_INITDIALOG lets the dialog manager give focus to the first control.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM)
{
    // Everything reaches the object through its window procedure first; the
    // dialog manager's own handling is the default.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // Position and visibility are taken before OnInitDialog, to tell whether it moved or showed
    // the window.
    RECT before;
    ::GetWindowRect(m_hWnd, &before);
    const BOOL wasVisible = (GetStyle() & WS_VISIBLE) != 0;
    const BOOL result = OnInitDialog();
    // A modal dialog that did not place itself while it started opens
    // centred on its owner (on the screen when it has none on show), not
    // where its template's origin puts it. Modeless windows made from
    // templates (bars, notices) place themselves.
    RECT after;
    if (m_hWnd && m_bContinueModal && !wasVisible && !(GetStyle() & (WS_VISIBLE | WS_CHILD)) &&
        ::GetWindowRect(m_hWnd, &after) && after.left == before.left && after.top == before.top)
        CenterWindow();
    return result;
}

// Pushes member values into the controls; if that fails, the dialog ends with -1.
BOOL CDialog::OnInitDialog()
{
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK()
{
    // The dialog closes only when its control values pass the exchange; otherwise it stays open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Null is returned for no name or a missing resource; *phInst is set only on success.
LPCDLGTEMPLATE CDialog::LoadTemplate(HINSTANCE* phInst) const
{
    if (!m_lpszTemplateName)
        return nullptr;
    HINSTANCE h = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC res = ::FindResourceA(h, m_lpszTemplateName, RT_DIALOG);
    if (!res)
        return nullptr;
    HGLOBAL mem = ::LoadResource(h, res);
    if (!mem)
        return nullptr;
    *phInst = h;
    return static_cast<LPCDLGTEMPLATE>(::LockResource(mem));
}

// Fails when the object already has a window. The object goes to the dialog as its creation
// parameter. If creation fails after the object was attached, it is detached so it holds no dead
// handle.
HWND CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent, HINSTANCE hInst)
{
    if (m_hWnd || !lpTemplate)
        return nullptr;
    LoadCommonControlsFor(lpTemplate);
    HWND hWnd;
    {
        CreationHook hook(this);
        hWnd = ::CreateDialogIndirectParamA(hInst ? hInst : AfxGetResourceHandle(), lpTemplate, hWndParent,
                                            AfxDlgProc, reinterpret_cast<LPARAM>(this));
    }
    if (!hWnd && m_hWnd && LookupPermanent(m_hWnd) == this)
        Detach();
    return hWnd;
}

// Makes a child window for pWnd from a named template, as dialog bars are made, then sets nID as
// its control id. pParent must have a window.
HWND fx::win::CreateChildFromTemplate(CWnd* pWnd, LPCTSTR lpszTemplateName, CWnd* pParent, UINT nID)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    HRSRC res = ::FindResourceA(hInst, lpszTemplateName, RT_DIALOG);
    HGLOBAL mem = res ? ::LoadResource(hInst, res) : nullptr;
    auto tmpl = mem ? static_cast<LPCDLGTEMPLATE>(::LockResource(mem)) : nullptr;
    if (!tmpl)
        return nullptr;
    LoadCommonControlsFor(tmpl);
    HWND hWnd;
    {
        CreationHook hook(pWnd);
        hWnd = ::CreateDialogIndirectParamA(hInst, tmpl, pParent->m_hWnd, AfxDlgProc, 0);
    }
    if (!hWnd) {
        if (pWnd->m_hWnd && LookupPermanent(pWnd->m_hWnd) == pWnd)
            pWnd->Detach();
        return nullptr;
    }
    ::SetWindowLongPtrA(hWnd, GWLP_ID, (LONG_PTR)nID);
    return hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    // The name is copied only when a different pointer is passed, so handing back the stored name
    // does not free it first.
    if (m_lpszTemplateName != lpszTemplateName) {
        if (m_lpszTemplateName && !IS_INTRESOURCE(m_lpszTemplateName))
            free(const_cast<char*>(m_lpszTemplateName));
        m_lpszTemplateName = IS_INTRESOURCE(lpszTemplateName) ? lpszTemplateName : _strdup(lpszTemplateName);
    }
    // A resource id becomes the help id only when none is set.
    if (IS_INTRESOURCE(lpszTemplateName) && !m_nIDHelp)
        m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
    m_pParentWnd = pParentWnd;
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATE tmpl = LoadTemplate(&hInst);
    if (!tmpl)
        return FALSE;
    // A null parent makes an unowned dialog.
    return CreateFromTemplate(tmpl, pParentWnd->GetSafeHwnd(), hInst) != nullptr;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    m_pParentWnd = pParentWnd;
    return CreateFromTemplate(lpDialogTemplate, pParentWnd->GetSafeHwnd(), hInst) != nullptr;
}

// The owner is the given parent, else the main window. It is climbed to its top-level window and
// then to that window's last active popup, so a dialog opened over a popup is owned by it. It is
// kept in m_hWndTop until PostModal.
HWND CDialog::PreModal()
{
    HWND h = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!h) {
        CWnd* pMain = AfxGetMainWnd();
        h = pMain ? pMain->m_hWnd : nullptr;
    }
    if (h) {
        while ((::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h))
            h = ::GetParent(h);
        h = ::GetLastActivePopup(h);
    }
    m_hWndTop = h;
    return h;
}

void CDialog::PostModal() { m_hWndTop = nullptr; }

INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATE tmpl = LoadTemplate(&hInst);
    if (!tmpl)
        return -1;
    HWND hWndOwner = PreModal();
    bool enableOwner = false;
    // The owner is disabled only if it was enabled, so a window disabled elsewhere is not enabled
    // again at the end.
    if (hWndOwner && hWndOwner != ::GetDesktopWindow() && ::IsWindowEnabled(hWndOwner)) {
        ::EnableWindow(hWndOwner, FALSE);
        enableOwner = true;
    }
    m_nModalResult = -1;
    // Set before creation, so HandleInitDialog sees a modal start and an EndDialog during
    // OnInitDialog stops the loop before it runs.
    m_bContinueModal = TRUE;
    try {
        if (CreateFromTemplate(tmpl, hWndOwner, hInst) && m_bContinueModal)
            RunModalLoop();
    } catch (...) {
        m_nModalResult = -1;
        m_bContinueModal = FALSE;
        m_bInModalLoop = FALSE;
        if (enableOwner)
            ::EnableWindow(hWndOwner, TRUE);
        if (m_hWnd)
            DestroyWindow();
        PostModal();
        throw;
    }
    m_bContinueModal = FALSE;
    // Hide first, then give the owner back its input, so activation goes there.
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (enableOwner)
        ::EnableWindow(hWndOwner, TRUE);
    // Activation moves to the owner only if the dialog still has it.
    if (hWndOwner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndOwner);
    if (m_hWnd)
        DestroyWindow();
    PostModal();
    // The value given to EndDialog, or -1 when loading, creation or the loop failed.
    return m_nModalResult;
}

BOOL CDialog::ContinueModal() { return m_bContinueModal; }

void CDialog::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_bContinueModal) {
        m_bContinueModal = FALSE;
        // Wake the loop in case it waits for a message.
        if (m_hWnd)
            ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}

void CDialog::EndDialog(int nResult)
{
    // Either flag means a modal dialog, including while OnInitDialog runs before the loop starts.
    if (m_bContinueModal || m_bInModalLoop) {
        EndModalLoop(nResult);
        return;
    }
    // A modeless dialog is only hidden, as the system's EndDialog does.
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

// The dialog is shown the first time the queue is empty, so messages posted during start-up are
// handled before it appears. Each time the queue empties, the parent gets one WM_ENTERIDLE.
// Messages are then pumped until the queue is empty or the dialog ends.
int CDialog::RunModalLoop(DWORD)
{
    m_bInModalLoop = TRUE;
    bool shown = (GetStyle() & WS_VISIBLE) != 0;
    BOOL idle = TRUE;
    HWND hWndParent = ::GetParent(m_hWnd);
    MSG peek;
    while (ContinueModal()) {
        while (idle && ContinueModal() && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!shown) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                shown = true;
            }
            if (hWndParent)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            idle = FALSE;
        }
        do {
            if (!ContinueModal())
                break;
            if (!AfxPumpMessage()) {
                // The application is ending: leave, and let the outer loop see WM_QUIT too.
                AfxPostQuitMessage(0);
                m_nModalResult = -1;
                m_bContinueModal = FALSE;
                break;
            }
            idle = TRUE;
        } while (ContinueModal() && ::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
    m_bInModalLoop = FALSE;
    return m_nModalResult;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Keyboard and mouse input of the dialog and its controls: the dialog
    // manager's navigation (Tab, Enter, Escape, mnemonics).
    if ((pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
        (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST)) {
        // The dialog manager's result is returned, so a message it handles is not translated or
        // dispatched again.
        if (m_hWnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
            return ::IsDialogMessageA(m_hWnd, pMsg);
    }
    return FALSE;
}

// lParam 1 tells the dialog manager that wParam is the handle of the control to focus.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), 1);
}

// wParam 0 moves to the next control, 1 to the previous one.
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

// Commands the dialog's own map does not handle are passed to the current thread.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only commands (not control notifications or system commands) go on.
    if ((nCode != CN_COMMAND && (UINT)nCode != CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID > 0xDFFF)
        return FALSE;
    CWinThread* pThread = AfxGetThread();
    return pThread ? pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
