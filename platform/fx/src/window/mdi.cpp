// CMDIFrameWnd and CMDIChildWnd over the system's MDI client.
#include "window_state.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

using namespace fx::win;

namespace {

// The range test is inclusive at both ends. FindWindowPopup uses it to recognise the popup that
// carries the Window commands.
bool IsWindowCommand(UINT id) { return id >= AFX_IDM_WINDOW_FIRST && id <= AFX_IDM_WINDOW_LAST; }

// The popup of hMenuBar that holds the Window commands; else one titled "Window".
HMENU FindWindowPopup(HMENU hMenuBar)
{
    // A null handle, or a handle that is not a menu, yields nullptr, so a frame without a menu bar
    // gets no Window popup.
    if (!hMenuBar || !::IsMenu(hMenuBar))
        return nullptr;
    int n = ::GetMenuItemCount(hMenuBar);
    // First pass: the first popup, in menu-bar order, that holds any item whose id lies in the
    // window command range wins, whatever its caption says.
    for (int i = 0; i < n; ++i) {
        HMENU hPopup = ::GetSubMenu(hMenuBar, i);
        if (!hPopup)
            continue;
        int m = ::GetMenuItemCount(hPopup);
        for (int j = 0; j < m; ++j)
            if (IsWindowCommand(::GetMenuItemID(hPopup, j)))
                return hPopup;
    }
    // Second pass, reached only when no popup holds a window command: captions are compared with
    // ampersands removed and case ignored, so "&Window" and "WINDOW" both match. Text is read into
    // a 64-byte buffer, so a longer caption is cut short before the comparison.
    for (int i = 0; i < n; ++i) {
        HMENU hPopup = ::GetSubMenu(hMenuBar, i);
        char text[64] = {};
        if (!hPopup || !::GetMenuStringA(hMenuBar, (UINT)i, text, sizeof text, MF_BYPOSITION))
            continue;
        CString name(text);
        name.Remove('&');
        if (name.CompareNoCase("Window") == 0)
            return hPopup;
    }
    return nullptr;
}

// Keeps the application out of a child frame's command routing for one scope.
class NoAppRouting {
public:
    // The counter is incremented, not set, so nested scopes stack: two nested child routings leave
    // it at 2, and each destructor takes off only its own step.
    NoAppRouting() { ++Thread().nNoAppRouting; }
    ~NoAppRouting() { --Thread().nNoAppRouting; }
    NoAppRouting(const NoAppRouting&) = delete;
    NoAppRouting& operator=(const NoAppRouting&) = delete;
};

// The application's routing is back in force for one scope (a handler run
// from a child's routing may send commands of its own).
class AppRouting {
public:
    // The constructor saves the counter and zeroes it, and the destructor writes the saved value
    // back instead of decrementing. A counter at 2 reads 0 inside this scope and 2 again after it,
    // whatever happened in between.
    AppRouting() : m_saved(Thread().nNoAppRouting) { Thread().nNoAppRouting = 0; }
    ~AppRouting() { Thread().nNoAppRouting = m_saved; }
    AppRouting(const AppRouting&) = delete;
    AppRouting& operator=(const AppRouting&) = delete;
private:
    int m_saved;
};

} // namespace

// ---- CMDIFrameWnd -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_WM_DESTROY()
    ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() : m_hWndMDIClient(nullptr) {}

// Both OnCreateClient and OnUpdateFrameMenu find the Window popup through this method, which
// delegates to FindWindowPopup.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) { return FindWindowPopup(hMenuBar); }

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*)
{
    // The popup is taken from the menu bar the frame has at this moment. The MDI client lists its
    // children in that popup.
    return CreateClient(lpcs, GetWindowMenuPopup(::GetMenu(m_hWnd)));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, HMENU hWindowMenu)
{
    // Children get ids counting up from AFX_IDM_FIRST_MDICHILD. The system uses these ids for the
    // window-list entries it adds to hWindowMenu.
    CLIENTCREATESTRUCT ccs = {hWindowMenu, AFX_IDM_FIRST_MDICHILD};
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE |
                  MDIS_ALLCHILDSTYLES;
    // The client is created with zero size. It carries the pane id AFX_IDW_PANE_FIRST, so the
    // frame's layout later sizes it to whatever space the bars leave.
    m_hWndMDIClient = ::CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                        reinterpret_cast<HMENU>((UINT_PTR)AFX_IDW_PANE_FIRST),
                                        AfxGetInstanceHandle(), &ccs);
    // The client is also recorded as the frame's pane. Every MDI helper below depends on
    // m_hWndMDIClient being set here.
    m_hWndPane = m_hWndMDIClient;
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unhandled frame messages go through the system's MDI frame processing, which needs the
    // client handle. Until CreateClient succeeds that handle is null.
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// Returns nullptr when there is no client, no active child, or when the active child's handle has
// no permanent CWnd that is a CMDIChildWnd. The maximised flag is forced to FALSE when no child is
// active.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    BOOL bMax = FALSE;
    HWND h = m_hWndMDIClient
                 ? reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0,
                                                         reinterpret_cast<LPARAM>(&bMax)))
                 : nullptr;
    if (pbMaximized)
        *pbMaximized = h ? bMax : FALSE;
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h));
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    // Each MDI wrapper here does nothing when the client does not exist yet or when the window
    // pointer is null, so it is harmless to call them before CreateClient.
    if (m_hWndMDIClient && pWndActivate)
        ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pWndActivate->m_hWnd), 0);
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    if (m_hWndMDIClient && pWnd)
        ::SendMessageA(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pWnd->m_hWnd), 0);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    if (m_hWndMDIClient && pWnd)
        ::SendMessageA(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(pWnd->m_hWnd), 0);
}

void CMDIFrameWnd::MDINext()
{
    if (m_hWndMDIClient)
        ::SendMessageA(m_hWndMDIClient, WM_MDINEXT, 0, 0);
}

// With no argument, cascading passes 0 (no flags) and tiling uses MDITILE_HORIZONTAL.
void CMDIFrameWnd::MDICascade() { MDICascade(0); }
void CMDIFrameWnd::MDICascade(int nType)
{
    if (m_hWndMDIClient)
        ::SendMessageA(m_hWndMDIClient, WM_MDICASCADE, (WPARAM)nType, 0);
}
void CMDIFrameWnd::MDITile() { MDITile(MDITILE_HORIZONTAL); }
void CMDIFrameWnd::MDITile(int nType)
{
    if (m_hWndMDIClient)
        ::SendMessageA(m_hWndMDIClient, WM_MDITILE, (WPARAM)nType, 0);
}
void CMDIFrameWnd::MDIIconArrange()
{
    if (m_hWndMDIClient)
        ::SendMessageA(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0);
}

// Returns the menu that WM_MDISETMENU reports as replaced, or nullptr when there is no client.
// DrawMenuBar then repaints the bar with the new menu.
HMENU CMDIFrameWnd::MDISetMenu(HMENU hMenuNew, HMENU hWindowMenu)
{
    if (!m_hWndMDIClient)
        return nullptr;
    HMENU old = reinterpret_cast<HMENU>(::SendMessageA(m_hWndMDIClient, WM_MDISETMENU,
                                                       reinterpret_cast<WPARAM>(hMenuNew),
                                                       reinterpret_cast<LPARAM>(hWindowMenu)));
    ::DrawMenuBar(m_hWnd);
    return old;
}

// The menu is chosen in this order: an explicit hMenuAlt, then the active child's shared menu,
// then m_hMenuDefault. For example, a null argument with an active child that has no shared menu
// falls through to the default menu. Nothing changes when all three are null or when the chosen
// menu is already on the bar.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    HMENU hMenu = hMenuAlt;
    if (!hMenu) {
        CMDIChildWnd* pActive = MDIGetActive();
        if (pActive && pActive->m_hMenuShared)
            hMenu = pActive->m_hMenuShared;
    }
    if (!hMenu)
        hMenu = m_hMenuDefault;
    if (!hMenu || ::GetMenu(m_hWnd) == hMenu)
        return;
    MDISetMenu(hMenu, GetWindowMenuPopup(hMenu));
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* pActive = MDIGetActive();
    // With no active child the frame itself is the active frame.
    return pActive ? static_cast<CFrameWnd*>(pActive) : this;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active child (its view, document, template, then itself) first;
    // the application comes after this frame.
    if (CMDIChildWnd* pActive = MDIGetActive()) {
        // While the child routes, the thread counter stays raised. This keeps the application out
        // of the child's chain, so the application is asked only once, after this frame.
        NoAppRouting noApp;
        if (pActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    // The counter is cleared even when no child is active, because this frame may be reached from
    // inside a child's routing with the counter still raised.
    AppRouting app;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HACCEL CMDIFrameWnd::GetDefaultAccelerator()
{
    // A child's table takes the place of the frame's table instead of being added to it. The
    // frame's table is used only when there is no active child or the child has no table.
    CMDIChildWnd* pActive = MDIGetActive();
    if (pActive && pActive->m_hAccelTable)
        return pActive->m_hAccelTable;
    return m_hAccelTable;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Key messages are handled entirely here and never reach CWnd::PreTranslateMessage, whether or
    // not they are translated.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        CMDIChildWnd* pActive = MDIGetActive();
        // MDI system keys for the children are tried first, and only while a child is active.
        if (pActive && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
            return TRUE;
        // The active child's (shared) accelerators, then the frame's own.
        if (pActive && pActive->m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, pActive->m_hAccelTable, pMsg))
            return TRUE;
        if (m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg))
            return TRUE;
        return FALSE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify)
{
    // The MDI client has the pane's id: it takes what the bars leave.
    CFrameWnd::RecalcLayout(bNotify);
}

// The child's document title is used only when bAddToTitle is TRUE and the active child is not
// maximised. Every other case passes nullptr, which leaves just the application's name.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    // "App - Document" for the active child; while the child is maximised the
    // system adds its name itself, so the caption is the application's.
    CMDIChildWnd* pChild = bAddToTitle ? MDIGetActive() : nullptr;
    CDocument* pDoc = pChild && !(pChild->GetStyle() & WS_MAXIMIZE) ? pChild->GetActiveDocument() : nullptr;
    UpdateFrameTitleForDocument(pDoc ? static_cast<LPCTSTR>(pDoc->GetTitle()) : nullptr);
}

// Returning FALSE for ids outside these four lets command routing go on to other handlers.
BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); break;
    case ID_WINDOW_CASCADE: MDICascade(); break;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); break;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); break;
    default: return FALSE;
    }
    return TRUE;
}

// Every Window command, New Window included, is enabled only while some child is active.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

void CMDIFrameWnd::OnWindowNew()
{
    // Another frame on the active document, made by its template.
    CMDIChildWnd* pActive = MDIGetActive();
    // The chain needs an active child, its document and that document's template. Any missing link
    // ends the command silently.
    CDocument* pDoc = pActive ? pActive->GetActiveDocument() : nullptr;
    CDocTemplate* pTemplate = pDoc ? pDoc->GetDocTemplate() : nullptr;
    if (!pTemplate)
        return;
    // The active child is passed to the template along with the document. If the new frame cannot
    // be made, the initial update is skipped.
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, pActive);
    if (pFrame)
        pTemplate->InitialUpdateFrame(pFrame, pDoc);
}

void CMDIFrameWnd::OnDestroy()
{
    // The frame's own menu goes with the window; a shared one stays with its template.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::SetMenu(m_hWnd, m_hMenuDefault);
    // The menu is swapped before the base teardown runs, so the bar holds m_hMenuDefault when the
    // window goes.
    CFrameWnd::OnDestroy();
}

// ---- CMDIChildWnd -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_MDIACTIVATE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() : m_hMenuShared(nullptr) {}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // WS_CHILD is forced here as well as in Create, so an override that rebuilds the style still
    // yields a child window.
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The resource id also becomes the help id.
    m_nIDHelp = nIDResource;
    const FrameResources res = LoadFrameResources(nIDResource);
    const CString& title = res.title;
    LPCTSTR cls = res.lpszClass;
    // A child frame has no menu of its own: its template's shared menu shows
    // on the MDI frame, and the template's accelerators apply while it is active.
    if (CMultiDocTemplate* pTemplate = pContext ? dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate) : nullptr) {
        m_hMenuShared = pTemplate->m_hMenuShared;
        m_hAccelTable = pTemplate->m_hAccelTable;
    }
    // A parent that is not a CMDIFrameWnd becomes nullptr here, and Create then falls back to the
    // main window.
    CMDIFrameWnd* pParent = dynamic_cast<CMDIFrameWnd*>(pParentWnd);
    if (!Create(cls, title, dwDefaultStyle, rectDefault, pParent, pContext))
        return FALSE;
    // Without a creation context, the descendants get WM_INITIALUPDATE right away. With a context,
    // the initial update is left to whoever shows the frame.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return TRUE;
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    // An object that is already attached to a window is refused.
    if (m_hWnd)
        return FALSE;
    if (!pParentWnd)
        pParentWnd = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient)
        return FALSE;
    m_strTitle = lpszWindowName ? lpszWindowName : "";

    CREATESTRUCT cs = {};
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle | WS_CHILD;
    cs.x = rect.left;
    cs.y = rect.top;
    // A left edge of CW_USEDEFAULT also makes both sizes CW_USEDEFAULT. Otherwise the size is
    // taken from the rect: {10,20,310,220} gives 300 by 200.
    cs.cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    // The window's parent is the MDI client, not the frame. GetMDIFrame relies on that two-level
    // chain.
    cs.hwndParent = pParentWnd->m_hWndMDIClient;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs)) {
        // Since no window will exist, PostNcDestroy is called here, the same end-of-life call the
        // object would get after its window was destroyed.
        PostNcDestroy();
        return FALSE;
    }
    // Shown later (InitialUpdateFrame), once the view is ready; a maximised
    // sibling keeps the new child maximised.
    BOOL bMaximized = FALSE;
    // Only the maximised flag is wanted here; the returned child is ignored.
    pParentWnd->MDIGetActive(&bMaximized);
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.hOwner = cs.hInstance;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    // Visibility is held back until later, and the maximised state follows the sibling. With a
    // maximised active child the new one is created maximised even if the caller did not ask for
    // it.
    mcs.style = cs.style & ~(WS_MAXIMIZE | WS_VISIBLE);
    if (bMaximized)
        mcs.style |= WS_MAXIMIZE;
    mcs.lParam = reinterpret_cast<LPARAM>(cs.lpCreateParams);

    ThreadState& ts = Thread();
    // Clearing this first makes it possible to tell, after a failed WM_MDICREATE, whether this
    // object was the one destroyed during creation.
    ts.pLastNcDestroyed = nullptr;
    HWND hWnd;
    {
        PendingContext pending(pContext);
        CreationHook hook(this);
        hWnd = reinterpret_cast<HWND>(
            ::SendMessageA(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    AfxKeepBarIDs(pParentWnd);
    if (!hWnd) {
        // The object was destroyed along with its window, so none of its members may be touched.
        if (ts.pLastNcDestroyed == this)
            return FALSE;  // deleted with its window
        // Creation got as far as mapping a handle to this object. Detaching stops the object from
        // staying tied to a handle that no longer exists.
        if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this)
            Detach();
        return FALSE;
    }
    // WS_VISIBLE from the requested style is applied only now, after creation. It keeps the
    // maximised state and activates the child.
    if (cs.style & WS_VISIBLE) {
        ::ShowWindow(hWnd, bMaximized ? SW_SHOWMAXIMIZED : SW_SHOW);
        MDIActivate();
        AfxKeepBarIDs(pParentWnd);
    }
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    if (!m_hWnd)
        return nullptr;
    HWND hClient = ::GetParent(m_hWnd);
    // The child's parent is the MDI client, and the client's parent is the frame. The result is
    // nullptr if any link is missing or the frame is not a CMDIFrameWnd.
    return hClient ? dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(hClient))) : nullptr;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

void CMDIChildWnd::MDIDestroy()
{
    // The frame pointer and handle are captured before WM_MDIDESTROY, because that message
    // destroys this object.
    HWND hWnd = m_hWnd;
    HWND hClient = hWnd ? ::GetParent(hWnd) : nullptr;
    if (!hClient)
        return;
    CMDIFrameWnd* pFrame = GetMDIFrame();
    HWND hFrame = pFrame ? pFrame->m_hWnd : nullptr;
    ::SendMessageA(hClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hWnd), 0);
    // This object is gone. With no child left the frame shows its own menu again.
    if (hFrame && CWnd::FromHandlePermanent(hFrame) == pFrame) {
        AfxKeepBarIDs(pFrame);
        if (!pFrame->MDIGetActive())
            pFrame->OnUpdateFrameMenu(nullptr);
    }
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Only the MDI client may destroy its children; a child without one goes the usual way.
    if (CWnd::FromHandlePermanent(m_hWnd) != this || !GetMDIFrame())
        return CWnd::DestroyWindow();
    MDIDestroy();
    // TRUE is returned once the destroy request has been sent to the client.
    return TRUE;
}

void CMDIChildWnd::MDIActivate()
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame)
        pFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize()
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame)
        pFrame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore()
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame)
        pFrame->MDIRestore(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    // With -1 the show command is chosen here. A hidden child opens maximised when another active
    // child is maximised and normal otherwise. An iconic child is restored. A visible child that
    // is not iconic keeps -1 and is not shown again.
    if (nCmdShow == -1) {
        BOOL bMaximized = FALSE;
        CMDIChildWnd* pActive = pFrame ? pFrame->MDIGetActive(&bMaximized) : nullptr;
        if (!IsWindowVisible())
            nCmdShow = (pActive && pActive != this && bMaximized) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
        ShowWindow(nCmdShow);
    // The child is activated even when ShowWindow was skipped.
    MDIActivate();
    AfxKeepBarIDs(pFrame);
    // The child's menu and the frame's view of the active child follow.
    OnUpdateFrameMenu(nullptr);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG*)
{
    // The MDI frame translates the child's accelerators.
    return FALSE;
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The frame's caption is updated first; the rest sets this child's own caption.
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (pFrame)
        pFrame->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* pDoc = GetActiveDocument();
    // Without a document, or when bAddToTitle is FALSE, the caption falls back to m_strTitle.
    if (!bAddToTitle || !pDoc) {
        SetWindowTextIfChanged(m_strTitle);
        return;
    }
    CString text = pDoc->GetTitle();
    // A positive window number is appended to the title: "Report" with m_nWindow 2 becomes
    // "Report:2". The 16-byte buffer holds the colon and any int.
    if (m_nWindow > 0) {
        char num[16];
        wsprintfA(num, ":%d", m_nWindow);
        text += num;
    }
    SetWindowTextIfChanged(text);
}

void CMDIChildWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (!pFrame)
        return;
    // Only the active child may set the frame's menu, preferring hMenuAlt over its shared menu.
    // When no child is active the frame picks its own. When another child is active nothing
    // changes.
    if (pFrame->MDIGetActive() == this)
        pFrame->OnUpdateFrameMenu(hMenuAlt ? hMenuAlt : m_hMenuShared);
    else if (!pFrame->MDIGetActive())
        pFrame->OnUpdateFrameMenu(nullptr);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    // The system's activation runs before the menu and the view are updated.
    Default();
    CMDIFrameWnd* pFrame = GetMDIFrame();
    if (!pFrame)
        return;
    CView* pView = GetActiveView();
    if (bActivate) {
        // The template's menu shows while one of its children is active.
        pFrame->OnUpdateFrameMenu(m_hMenuShared ? m_hMenuShared : pFrame->m_hMenuDefault);
        if (pView)
            pView->OnActivateView(TRUE, pView, pView);
    } else {
        if (pView)
            pView->OnActivateView(FALSE, pView, pView);
        // No child takes over: the frame's own menu comes back.
        if (!pActivateWnd)
            pFrame->OnUpdateFrameMenu(pFrame->m_hMenuDefault);
    }
    // The title update is deferred, not done now.
    pFrame->DelayUpdateFrameTitle();
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int result = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // When activation is refused, that answer is returned unchanged and the MDI activation is
    // skipped.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    CMDIFrameWnd* pFrame = GetMDIFrame();
    // Clicking a child that is not active makes it the active MDI child.
    if (pFrame && pFrame->MDIGetActive() != this)
        MDIActivate();
    return result;
}

void CMDIChildWnd::OnDestroy()
{
    CFrameWnd::OnDestroy();
}
