// Control bars: status bar and dialog bar, and their placement.
#include "window_state.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

using namespace fx::win;

// The idle update message reaches every bar through this entry and is passed on to OnUpdateCmdUI
// by OnIdleUpdateCmdUI.
BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar() : m_dwStyle(0), m_bFloating(FALSE), m_dwDockStyle(0), m_nBarID(0) {}

// Base bars have no command state to refresh; CStatusBar overrides this to update its panes.
void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Only the alignment bits of the request are kept; any other bits passed in are dropped.
void CControlBar::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

// Walks the parent chain upward from the bar's parent and returns the first ancestor whose
// permanent object is a CFrameWnd, or null when the bar has no window or no frame encloses it.
CFrameWnd* CControlBar::GetDockingFrame() const
{
    for (HWND h = m_hWnd ? ::GetParent(m_hWnd) : nullptr; h; h = ::GetParent(h))
        if (CFrameWnd* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
            return f;
    return nullptr;
}

// wParam is the flag for disabling items that have no handler, and is handed unchanged to
// OnUpdateCmdUI.
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Hidden bars and bars outside a frame have nothing to show.
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CFrameWnd* pTarget = GetDockingFrame();
    if (pTarget)
        OnUpdateCmdUI(pTarget, (BOOL)wParam);
    return 0;
}

// Starts from the default size recorded at creation. With bStretch, the length along the bar's
// axis becomes the parent's client width (horizontal) or height (vertical), and the thickness
// stays the default. A 20-high bar stretched horizontally in a 640-wide client gives 640 by 20.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = m_sizeDefault;
    if (bStretch && m_hWnd) {
        CRect parent;
        if (CWnd* p = GetParent())
            p->GetClientRect(&parent);
        if (bHorz)
            size.cx = parent.Width();
        else
            size.cy = parent.Height();
    }
    return size;
}

// Only the LM_STRETCH and LM_HORZ bits of dwMode are used, and the length argument is ignored.
CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

// Keeps each bar's window id equal to the id it recorded, so a bar whose window id was changed is
// still found within AfxRepositionBars' id range.
void AfxKeepBarIDs(CWnd* pWnd)
{
    if (!pWnd || !pWnd->m_hWnd)
        return;
    for (CControlBar* bar : ChildBars(pWnd->m_hWnd)) {
        const HWND h = bar->m_hWnd;
        const UINT id = (UINT)::GetDlgCtrlID(h);
        // A bar made before it could record its id takes the one it has now,
        // while that is still a bar's id.
        if (!bar->m_nBarID && id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST)
            bar->m_nBarID = id;
        if (bar->m_nBarID && id != bar->m_nBarID)
            ::SetWindowLongPtrA(h, GWLP_ID, (LONG_PTR)bar->m_nBarID);
    }
}

// Lays out the bars in child order. Each visible bar whose id lies in nIDFirst..nIDLast takes a
// strip from the edge its alignment names, and the remaining area shrinks by that strip, so
// earlier bars sit nearer the edge. Returns what is left of the client area, or an empty rect when
// there is no window.
CRect AfxRepositionBars(CWnd* pWnd, UINT nIDFirst, UINT nIDLast)
{
    CRect area;
    if (!pWnd || !pWnd->m_hWnd)
        return area;
    // Ids are restored first, because the range test below reads the window ids.
    AfxKeepBarIDs(pWnd);
    pWnd->GetClientRect(&area);
    for (HWND h = ::GetWindow(pWnd->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        UINT id = (UINT)::GetDlgCtrlID(h);
        // The style, not IsWindowVisible: the parent may not be shown yet.
        if (id < nIDFirst || id > nIDLast || !(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE))
            continue;
        // Children with no permanent CControlBar object, such as plain controls with an id in the
        // range, are skipped.
        CControlBar* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
        if (!bar)
            continue;
        DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
        BOOL horz = (align & CBRS_ORIENT_VERT) == 0;
        CSize size = bar->CalcFixedLayout(TRUE, horz);
        CRect r = area;
        // Example: a bottom bar 20 high in a client 300 tall gets the strip 280..300, and the
        // area's bottom becomes 280. A bar with no alignment bit falls to the last branch and
        // takes the top.
        if (align & CBRS_ALIGN_BOTTOM) {
            r.top = r.bottom - size.cy;
            area.bottom = r.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            r.right = r.left + size.cx;
            area.left = r.right;
        } else if (align & CBRS_ALIGN_RIGHT) {
            r.left = r.right - size.cx;
            area.right = r.left;
        } else {
            r.bottom = r.top + size.cy;
            area.top = r.bottom;
        }
        ::SetWindowPos(h, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return area;
}

// ---- CStatusBar ----

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Fails without a parent window, before any member changes.
    if (!pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    // m_dwStyle keeps only the control-bar bits. The window gets the high word of dwStyle, minus
    // CBRS_GRIPPER.
    m_dwStyle = dwStyle & CBRS_ALL;
    // The bar is placed by AfxRepositionBars, not by the control itself; a
    // sizable parent gets the size gripper.
    DWORD style = (dwStyle & 0xFFFF0000L & ~CBRS_GRIPPER) | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER |
                  CCS_NORESIZE;
    if (pParentWnd->GetStyle() & WS_THICKFRAME)
        style |= SBARS_SIZEGRIP;
    if (!CWnd::Create(STATUSCLASSNAMEA, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // Recorded so AfxKeepBarIDs can restore the id later.
    m_nBarID = nID;
    // The control's own height for its font.
    ::SendMessageA(m_hWnd, WM_SIZE, 0, 0);
    CRect r;
    GetWindowRect(&r);
    // A control that reports no height falls back to the menu bar height plus 4.
    m_sizeDefault = CSize(r.Width(), r.Height() > 0 ? r.Height() : ::GetSystemMetrics(SM_CYMENU) + 4);
    return TRUE;
}

// Rebuilds every pane from the id list. Separators stretch without borders; other panes load the
// string resource of their id and are as wide as that text in the control's font. A failed load
// still adds the pane but makes the call return FALSE. Bad arguments fail before the old panes are
// cleared.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    m_panes.clear();
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane{lpIDArray[i], SBPS_NORMAL, 0, CString()};
        if (pane.nID != ID_SEPARATOR && !pane.text.LoadString(pane.nID))
            ok = FALSE;
        if (pane.nID == ID_SEPARATOR)
            pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
        else if (m_hWnd) {
            CClientDC dc(this);
            HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
            pane.cxWidth = dc.GetTextExtent(pane.text).cx;
            ::SelectObject(dc, old);
        }
        m_panes.push_back(pane);
    }
    UpdateParts();
    return ok;
}

// Out-of-range indexes are ignored; a valid index replaces id, style and width together and redoes
// the parts.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_panes[nIndex].nID = nID;
    m_panes[nIndex].nStyle = nStyle;
    m_panes[nIndex].cxWidth = cxWidth;
    UpdateParts();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // Out-of-range indexes yield zeros rather than leaving the outputs unset.
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = 0, nStyle = 0, cxWidth = 0;
        return;
    }
    nID = m_panes[nIndex].nID;
    nStyle = m_panes[nIndex].nStyle;
    cxWidth = m_panes[nIndex].cxWidth;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex >= 0 && nIndex < GetCount()) {
        m_panes[nIndex].nStyle = nStyle;
        UpdateParts();
    }
}

// The text is stored even for a disabled pane, which the control shows empty, so re-enabling can
// show it again. A null text stores an empty string; without a window only the stored text
// changes.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_panes[nIndex].text = lpszNewText ? lpszNewText : "";
    if (m_hWnd) {
        LPCSTR shown = (m_panes[nIndex].nStyle & SBPS_DISABLED) ? "" : (LPCSTR)m_panes[nIndex].text;
        UINT flags = (m_panes[nIndex].nStyle & SBPS_NOBORDERS) ? SBT_NOBORDERS : 0;
        if (m_panes[nIndex].nStyle & SBPS_POPOUT)
            flags |= SBT_POPOUT;
        ::SendMessageA(m_hWnd, SB_SETTEXTA, (WPARAM)(nIndex | flags), (LPARAM)shown);
        if (bUpdate)
            UpdateWindow();
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].text : CString();
}

// The rect is emptied first, so a bad index or a missing window gives an empty rectangle.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    if (m_hWnd && nIndex >= 0 && nIndex < GetCount())
        ::SendMessageA(m_hWnd, SB_GETRECT, nIndex, (LPARAM)lpRect);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    return size;
}

namespace {

// A status pane's update request.
class PaneCmdUI : public CCmdUI {
public:
    // Maps a command's update state onto a pane: disabled blanks the shown text, checked gives the
    // popout border, and text replaces the pane text. m_nIndex must name the pane before each
    // DoUpdate.
    explicit PaneCmdUI(CStatusBar* bar) : m_bar(bar) {}
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = m_bar->GetPaneStyle((int)m_nIndex);
        UINT wanted = bOn ? (style & ~(UINT)SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (wanted != style) {
            m_bar->SetPaneStyle((int)m_nIndex, wanted);
            // A disabled pane shows no text; the text comes back with the pane.
            m_bar->SetPaneText((int)m_nIndex, m_bar->GetPaneText((int)m_nIndex));
        }
    }
    void SetCheck(int nCheck) override
    {
        UINT style = m_bar->GetPaneStyle((int)m_nIndex);
        UINT wanted = nCheck ? (style | SBPS_POPOUT) : (style & ~(UINT)SBPS_POPOUT);
        // The style is set only on a real change, since each SetPaneStyle redoes the whole layout.
        if (wanted != style)
            m_bar->SetPaneStyle((int)m_nIndex, wanted);
    }
    void SetText(LPCTSTR lpszText) override
    {
        CString text(lpszText ? lpszText : "");
        // Equal text is not sent again, so idle updates do not redraw the pane every time.
        if (text != m_bar->GetPaneText((int)m_nIndex))
            m_bar->SetPaneText((int)m_nIndex, text);
    }

private:
    CStatusBar* m_bar;
};

} // namespace

// Each pane from index 1 on is asked about its own id as a command, with the frame as the target.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return;
    PaneCmdUI state(this);
    state.m_nIndexMax = (UINT)GetCount();
    // Pane 0 carries the frame's messages and prompts, not a command's state.
    for (int i = 1; i < GetCount(); ++i) {
        state.m_nIndex = (UINT)i;
        state.m_nID = m_panes[i].nID;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// Fixed panes get their own width, and what is left of the client width is shared among stretch
// panes; the right edges and texts then go to the control. Example: widths 60, stretch and 40 in a
// client 300 wide give spare 200 and edges 60, 260, with the last edge then set to -1.
void CStatusBar::UpdateParts()
{
    if (!m_hWnd)
        return;
    int n = GetCount();
    if (n == 0) {
        // With no panes, the control still gets one part spanning its width.
        int edge = -1;
        ::SendMessageA(m_hWnd, SB_SETPARTS, 1, (LPARAM)&edge);
        return;
    }
    CRect client;
    GetClientRect(&client);
    int fixed = 0, stretch = 0;
    for (const Pane& p : m_panes) {
        if (p.nStyle & SBPS_STRETCH)
            ++stretch;
        else
            fixed += p.cxWidth;
    }
    int spare = client.Width() - fixed;
    if (spare < 0)
        spare = 0;
    std::vector<int> edges(n);
    int x = 0;
    for (int i = 0; i < n; ++i) {
        int w = m_panes[i].cxWidth;
        if (m_panes[i].nStyle & SBPS_STRETCH) {
            // Dividing what remains by the stretch panes still left gives any remainder to later
            // panes: 201 shared by two gives 100, then 101.
            w = spare / stretch;
            spare -= w;
            --stretch;
        }
        x += w;
        edges[i] = x;
    }
    edges[n - 1] = -1;  // the last part runs to the edge
    ::SendMessageA(m_hWnd, SB_SETPARTS, n, (LPARAM)edges.data());
    for (int i = 0; i < n; ++i) {
        UINT flags = (m_panes[i].nStyle & SBPS_NOBORDERS) ? SBT_NOBORDERS : 0;
        LPCSTR shown = (m_panes[i].nStyle & SBPS_DISABLED) ? "" : (LPCSTR)m_panes[i].text;
        ::SendMessageA(m_hWnd, SB_SETTEXTA, (WPARAM)(i | flags), (LPARAM)shown);
    }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    // The control sizes itself first, so UpdateParts reads the new client width.
    Default();
    UpdateParts();
}

// ---- CDialogBar ----

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCEA(nIDTemplate), nStyle, nID);
}

// Fails when the bar already has a window or there is no parent window. The bar's size as created
// from the template becomes the default size used for layout.
BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    if (m_hWnd || !pParentWnd || !pParentWnd->m_hWnd)
        return FALSE;
    m_dwStyle = nStyle & CBRS_ALL;
    HWND hWnd = CreateChildFromTemplate(this, lpszTemplateName, pParentWnd, nID);
    if (!hWnd)
        return FALSE;
    CRect r;
    GetWindowRect(&r);
    m_sizeDefault = r.Size();
    // Shown without activation, so the active window stays active.
    if (nStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    return CControlBar::CalcFixedLayout(bStretch, bHorz);
}

// After the default handling, member values are pushed into the bar's controls.
LRESULT CDialogBar::HandleInitDialog(WPARAM, LPARAM)
{
    Default();
    UpdateData(FALSE);
    return TRUE;
}
