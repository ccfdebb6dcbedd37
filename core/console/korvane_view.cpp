#include "korvane_view.h"

#include "korvane_app.h"
#include "korvane_doc.h"
#include "main_frame.h"
#include "resource.h"
#include "running_log.h"
#include "screen_text.h"

#include "assistant_settings.h"
#include "mapi/zlm_mapi.h"

#include <algorithm>
#include <vector>

extern CZLMMapi g_MapiSession;

namespace {
// Every console view alive, oldest first. The frame's console pointer names
// the newest; when that one closes the pointer goes back to the one before,
// so a second view (a ".kvn" file opened while the console is up) closing
// does not make the frame believe the mail interface is off.
std::vector<CKorvaneView*>& LiveViews()
{
    static std::vector<CKorvaneView*> views;
    return views;
}

void PublishNewestView()
{
    if (g_pMainFrame)
        g_pMainFrame->m_pConsoleView = LiveViews().empty() ? nullptr : LiveViews().back();
}
}  // namespace

IMPLEMENT_DYNCREATE(CKorvaneView, CScrollView)

BEGIN_MESSAGE_MAP(CKorvaneView, CScrollView)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_CONTEXTMENU()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_COMMAND(ID_CONSOLE, OnConsole)
    ON_COMMAND(ID_TRAY_DEACTIVATE, OnTrayDeactivate)
    ON_COMMAND(ID_CONSOLE_EXIT, OnExit)
    ON_COMMAND(ID_APP_EXIT, OnExit)
    ON_UPDATE_COMMAND_UI(ID_TRAY_ACTIVATE, OnUpdateTrayActivate)
END_MESSAGE_MAP()

CConsoleChunks& ConsoleHistory()
{
    static CConsoleChunks chunks;
    return chunks;
}

CKorvaneView::CKorvaneView() : m_Chunks(ConsoleHistory())
{
    LiveViews().push_back(this);
    PublishNewestView();
}

CKorvaneView::~CKorvaneView()
{
    auto& views = LiveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    PublishNewestView();
}

CKorvaneDoc* CKorvaneView::GetDocument() const { return static_cast<CKorvaneDoc*>(m_pDocument); }

BOOL CKorvaneView::PreCreateWindow(CREATESTRUCT& cs)
{
    SetScrollSizes(MM_TEXT, CSize(800, 600));
    m_Paragraph.SetOrigin(0, 0);
    m_Paragraph.SetWidth(800);
    m_Paragraph.SetHeight(600);
    return CScrollView::PreCreateWindow(cs);
}

void CKorvaneView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    m_nTimer = SetTimer(IDT_CONSOLE_REFRESH, 2000);
}

void CKorvaneView::OnDestroy()
{
    CScrollView::OnDestroy();
    if (m_nTimer)
        KillTimer(m_nTimer);
    m_nTimer = 0;
}

void CKorvaneView::OnTimer(UINT_PTR nIDEvent)
{
    Invalidate(TRUE);
    CScrollView::OnTimer(nIDEvent);
}

void CKorvaneView::OnPaint()
{
    if (!g_bHoldLog) {
        m_Paragraph.AddText(m_Chunks.Text());
        CString chunk;
        // Only the text written to the file leaves the buffer; while a web
        // request holds the log's lock the transfer waits for the next refresh.
        if (runlog::Transfer(theApp.m_strLogPath, &chunk)) {
            m_nTransferred = chunk.GetLength();
            m_Chunks.Push(chunk);
        }
    }
    CScrollView::OnPaint();
}

namespace {
// Lays the paragraph out without drawing: how tall its text stands.
class CMeasureCanvas : public CParagraphCanvas {
public:
    explicit CMeasureCanvas(HDC dc) : m_dc(dc) {}
    ParaSize Measure(const CString& text) override
    {
        const SIZE s = ScreenTextExtent(m_dc, text);
        if (s.cy > m_line)
            m_line = s.cy;
        return CSize(s.cx, s.cy);
    }
    void Write(int, int y, const CString&) override { m_bottom = std::max(m_bottom, y + m_line); }
    int Bottom() const { return m_bottom; }
    int Line() const { return m_line; }

private:
    HDC m_dc;
    int m_line = 0, m_bottom = 0;
};

// The paragraph is as tall as the view's text may grow: ten chunks are cut
// only at this height, far below any window.
const WORD kTallest = 60000;
}  // namespace

void CKorvaneView::OnDraw(CDC* pDC)
{
    pDC->SetBkMode(TRANSPARENT);
    HGDIOBJ old = ::SelectObject(pDC->m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    // Wrapped to the window's width, laid out whole, shown from the line the
    // scroll position names (the newest at the bottom while following).
    CRect client;
    GetClientRect(&client);
    m_Paragraph.SetWidth(static_cast<WORD>(std::clamp<LONG>(client.Width(), 100, 8000)));
    m_Paragraph.SetHeight(kTallest);
    m_Paragraph.SetOrigin(0, 0);
    CMeasureCanvas measure(pDC->m_hDC);
    m_Paragraph.Layout(measure);
    if (measure.Line() > 0)
        m_nLineHeight = measure.Line();
    // A little room below the last line, as the margin above the first.
    const int total = measure.Bottom() > 0 ? measure.Bottom() + 4 : 0;
    m_Scroll.Fit(total, client.Height());
    ShowScrollBar();
    m_Paragraph.SetOrigin(0, -m_Scroll.Top());
    m_Paragraph.Draw(pDC);
    ::SelectObject(pDC->m_hDC, old);
    if (g_MapiSession.GetSessionHandle() == 0) {
        // A console whose mail session has ended closes itself.
        CWnd* top = this;
        while (top && (top->GetStyle() & WS_CHILD))
            top = top->GetParent();
        if (top)
            top->PostMessage(WM_COMMAND, ID_FILE_CLOSE);
    }
}

void CKorvaneView::ShowScrollBar()
{
    // The bar always stands (greyed while everything fits): the text's
    // width, and so its wrapping, does not change as it comes and goes.
    SCROLLINFO si = {sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    si.nMax = m_Scroll.Total() > 0 ? m_Scroll.Total() - 1 : 0;
    si.nPage = static_cast<UINT>(m_Scroll.Page());
    si.nPos = m_Scroll.Top();
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CKorvaneView::ScrollTo(int top)
{
    m_Scroll.MoveTo(top);
    ShowScrollBar();
    Invalidate(TRUE);
}

void CKorvaneView::OnVScroll(UINT nSBCode, UINT, CWnd*)
{
    const int page = std::max(m_nLineHeight, m_Scroll.Page() - m_nLineHeight);
    switch (nSBCode) {
    case SB_LINEUP: ScrollTo(m_Scroll.Top() - m_nLineHeight); break;
    case SB_LINEDOWN: ScrollTo(m_Scroll.Top() + m_nLineHeight); break;
    case SB_PAGEUP: ScrollTo(m_Scroll.Top() - page); break;
    case SB_PAGEDOWN: ScrollTo(m_Scroll.Top() + page); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(m_Scroll.Last()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 32-bit position: the message's own is cut to 16 bits.
        SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        if (::GetScrollInfo(m_hWnd, SB_VERT, &si))
            ScrollTo(si.nTrackPos);
        break;
    }
    default: break;
    }
}

BOOL CKorvaneView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Three lines a notch, as list views scroll.
    ScrollTo(m_Scroll.Top() - zDelta * 3 * m_nLineHeight / WHEEL_DELTA);
    return TRUE;
}

void CKorvaneView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar) {
    case VK_HOME: OnVScroll(SB_TOP, 0, nullptr); return;
    case VK_END: OnVScroll(SB_BOTTOM, 0, nullptr); return;
    case VK_PRIOR: OnVScroll(SB_PAGEUP, 0, nullptr); return;
    case VK_NEXT: OnVScroll(SB_PAGEDOWN, 0, nullptr); return;
    case VK_UP: OnVScroll(SB_LINEUP, 0, nullptr); return;
    case VK_DOWN: OnVScroll(SB_LINEDOWN, 0, nullptr); return;
    default: CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CKorvaneView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click gives the log the keyboard and the wheel.
    SetFocus();
    CScrollView::OnLButtonDown(nFlags, point);
}

void CKorvaneView::OnContextMenu(CWnd*, CPoint point)
{
    if (!g_Settings.GetEnDevDictionary())
        return;
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(5, 5);
    }
    HMENU menu = ::LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_CONSOLEMENU));
    if (!menu)
        return;
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CKorvaneView::OnConsole()
{
    if (g_pMainFrame)
        g_pMainFrame->OnConsole();
}

void CKorvaneView::OnTrayDeactivate()
{
    if (g_pMainFrame)
        g_pMainFrame->OnMailDeactivate();
}

void CKorvaneView::OnExit()
{
    if (g_pMainFrame)
        g_pMainFrame->PostMessage(WM_CLOSE);
}

// While a console is open the mail interface is active.
void CKorvaneView::OnUpdateTrayActivate(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// ---- the console's child window ----

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// Where the last console stood, in its MDI client's coordinates.
struct ConsolePlace {
    bool known = false;
    RECT normal{};
    bool maximized = false;
};
ConsolePlace g_consolePlace;

// Smaller than this a console shows nothing of its text.
const int kMinConsoleWidth = 240, kMinConsoleHeight = 120;

bool IsConsoleFrame(CFrameWnd* frame)
{
    CDocument* doc = frame->GetActiveDocument();
    return !doc || doc->GetPathName().IsEmpty();
}
}  // namespace

void CChildFrame::OnDestroy()
{
    WINDOWPLACEMENT wp = {sizeof wp};
    if (IsConsoleFrame(this) && GetWindowPlacement(&wp)) {
        const RECT& r = wp.rcNormalPosition;
        // A console that never had a usable size leaves the last good place.
        if (r.right - r.left >= kMinConsoleWidth && r.bottom - r.top >= kMinConsoleHeight) {
            g_consolePlace.known = true;
            g_consolePlace.normal = r;
            g_consolePlace.maximized = wp.showCmd == SW_SHOWMAXIMIZED || IsZoomed();
        }
    }
    CMDIChildWnd::OnDestroy();
}

void CChildFrame::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1 && !IsWindowVisible() && g_consolePlace.known && IsConsoleFrame(this)) {
        WINDOWPLACEMENT wp = {sizeof wp};
        GetWindowPlacement(&wp);
        wp.rcNormalPosition = g_consolePlace.normal;
        wp.showCmd = SW_HIDE;
        SetWindowPlacement(&wp);
        nCmdShow = g_consolePlace.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    }
    CMDIChildWnd::ActivateFrame(nCmdShow);
    FitIfTiny();
}

void CChildFrame::FitIfTiny()
{
    if (!m_hWnd || IsIconic() || IsZoomed())
        return;
    CWnd* client = GetParent();
    if (!client)
        return;
    CRect room;
    client->GetClientRect(&room);
    if (room.Width() < kMinConsoleWidth || room.Height() < kMinConsoleHeight)
        return;  // no room yet: the frame's restore calls again
    CRect r;
    GetWindowRect(&r);
    if (r.Width() >= kMinConsoleWidth && r.Height() >= kMinConsoleHeight)
        return;
    MoveWindow(0, 0, room.Width() * 3 / 4, room.Height() * 3 / 4);
}

void CChildFrame::OnClose()
{
    // Only the console's own window ends the session: a window of a ".kvn"
    // file (a document read from a path) closes without touching the mail.
    CDocument* doc = GetActiveDocument();
    if (!doc || doc->GetPathName().IsEmpty()) {
        // Closed by the user as a Deactivate is: the automatic log-on of the
        // next tick leaves it closed until the user activates again.
        theApp.m_Engine.HoldDeactivation();
        g_MapiSession.Logoff(0, nullptr);
        if (g_pMainFrame) {
            try {
                g_pMainFrame->m_TrayIcon.SetTooltipText("Vindalex is not active.");
            } catch (...) {
            }
            g_pMainFrame->m_TrayIcon.ShowInactiveIcon();
        }
    }
    CMDIChildWnd::OnClose();
}
