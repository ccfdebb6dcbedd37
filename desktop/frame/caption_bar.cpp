/*
 * Draws a bar docked at the top of its parent: word-wrapped text with a drop shadow in an enlarged
 * font over a filled background, and up to kSlots icons along its right edge. Each icon has a tool
 * tip whose area follows where the icon was last painted. Every setter stores its value and calls
 * Repaint, which counts the call and invalidates the window. OnPaint does all the drawing and then
 * moves the tips. Layout measures the text at the parent's client width, and the idle update lets
 * command update handlers set the text.
 */
#include "caption_bar.h"

namespace {
// The bar's command-state object: an update handler's text becomes the caption.
class CCaptionCmdUI : public CCmdUI {
public:
    explicit CCaptionCmdUI(CCaptionBar* bar) : m_pBar(bar) {}
    void Enable(BOOL) override {}
    void SetCheck(int) override {}
    // A null text from a handler becomes an empty string, and SetText skips the repaint when the
    // text is unchanged.
    void SetText(LPCTSTR text) override { m_pBar->SetText(text ? text : ""); }

private:
    CCaptionBar* m_pBar;
};
}  // namespace

BEGIN_MESSAGE_MAP(CCaptionBar, CControlBar)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCaptionBar::CCaptionBar() : m_strText("default"), m_crBack(::GetSysColor(COLOR_BTNSHADOW)) {}

CCaptionBar::~CCaptionBar()
{
    // Slots start null from the member initializer, so only icons that were actually loaded are
    // destroyed.
    for (HICON& icon : m_hIcons)
        if (icon)
            ::DestroyIcon(icon);
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCaptionBar::Create(CWnd* parent, UINT id)
{
    if (!CWnd::CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                        CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    SetBarStyle(CBRS_ALIGN_TOP);
    // A null face keeps the system status font's face, so the bar has a doubled font before it
    // first paints.
    SetFontName(nullptr);
    // One tool a slot, placed over its icon as the bar paints it.
    if (m_Tips.Create(this, TTS_ALWAYSTIP)) {
        const CRect none(0, 0, 0, 0);
        // Tool ids are slot + 1, the same ids SetIconTip and PlaceTips use. Each tool starts with
        // an empty area until the first paint places it.
        for (int i = 0; i < kSlots; ++i)
            m_Tips.AddTool(this, m_strTips[i], &none, static_cast<UINT_PTR>(i + 1));
    }
    return TRUE;
}

void CCaptionBar::SetIconTip(int slot, const CString& tip)
{
    if (slot < 0 || slot >= kSlots)
        return;
    m_strTips[slot] = tip;
    // Before Create the tip is only stored, and Create registers it.
    if (m_Tips.GetSafeHwnd())
        m_Tips.UpdateTipText(tip, this, static_cast<UINT_PTR>(slot + 1));
}

void CCaptionBar::PlaceTips(const CRect* iconRects)
{
    if (!m_Tips.GetSafeHwnd())
        return;
    for (int i = 0; i < kSlots; ++i)
        m_Tips.SetToolRect(this, static_cast<UINT_PTR>(i + 1), &iconRects[i]);
}

void CCaptionBar::Repaint()
{
    // Calls are counted even when no window exists yet.
    ++m_nRepaints;
    if (m_hWnd)
        Invalidate();
}

void CCaptionBar::SetText(const CString& text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    Repaint();
}

int CCaptionBar::SetIcon(UINT iconId, int slot)
{
    if (slot < 0 || slot >= kSlots)
        return 0;
    // A failed load leaves the slot null with size 0, so the slot is neither painted nor given
    // room.
    if (m_hIcons[slot])
        ::DestroyIcon(m_hIcons[slot]);
    m_hIcons[slot] = static_cast<HICON>(
        ::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(iconId), IMAGE_ICON, 32, 32, 0));
    m_IconSizes[slot] = m_hIcons[slot] ? CSize(32, 32) : CSize(0, 0);
    Repaint();
    return 0;
}

BOOL CCaptionBar::SetFontName(const char* faceName)
{
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof ncm;
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    LOGFONTA lf = ncm.lfStatusFont;
    if (faceName)
        lstrcpynA(lf.lfFaceName, faceName, LF_FACESIZE);  // bounded: a long name cannot overrun
    // Doubling keeps the sign, so -12 becomes -24 under the same height convention.
    lf.lfHeight *= 2;
    m_Font.DeleteObject();
    BOOL ok = m_Font.CreateFontIndirect(&lf);
    Repaint();
    return ok;
}

void CCaptionBar::SetBkColor(COLORREF color)
{
    m_crBack = color;
    Repaint();
}

void CCaptionBar::SetTextColor(COLORREF color, BOOL text)
{
    (text ? m_crText : m_crShadow) = color;
    Repaint();
}

int CCaptionBar::CalcHeight(int width)
{
    int textHeight = kMinHeight;
    if (m_hWnd) {
        CClientDC dc(this);
        CFont* old = m_Font.GetSafeHandle() ? dc.SelectObject(&m_Font) : nullptr;
        // Text wraps inside the borders. For example, a width of 400 leaves 392. The clamp to 1
        // lets a zero width still be measured.
        CRect r(0, 0, width - 2 * kBorder, 0);
        if (r.right < 1)
            r.right = 1;
        int h = ::DrawTextA(dc.m_hDC, m_strText, -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_EDITCONTROL | DT_EXTERNALLEADING);
        if (old)
            dc.SelectObject(old);
        if (h > textHeight)
            textHeight = h;
    }
    // If the text measures 20 pixels, the minimum of 32 applies, giving 40.
    return textHeight + 2 * kBorder;
}

CSize CCaptionBar::CalcFixedLayout(BOOL, BOOL)
{
    int offered = 0;
    if (m_hWnd) {
        CRect parent;
        if (CWnd* p = GetParent()) {
            p->GetClientRect(&parent);
            offered = parent.Width();
        }
    }
    // The huge width lets the frame stretch the bar across. With no window or parent, the height
    // falls back to 40.
    return CSize(32767, CalcHeight(offered));
}

void CCaptionBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    CCaptionCmdUI ui(this);
    ui.m_nID = 59393;
    // The bar's own handlers first, then the frame's; nothing is disabled.
    if (!ui.DoUpdate(this, FALSE) && pTarget)
        ui.DoUpdate(pTarget, FALSE);
}

BOOL CCaptionBar::OnEraseBkgnd(CDC* pDC)
{
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, m_crBack);
    return TRUE;
}

void CCaptionBar::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(kBorder, kBorder);
    r.InflateRect(0, 2);
    CFont* old = m_Font.GetSafeHandle() ? dc.SelectObject(&m_Font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    const UINT format = DT_WORDBREAK | DT_END_ELLIPSIS | DT_EDITCONTROL | DT_EXTERNALLEADING;
    CRect shadow = r;
    // The shadow is drawn first, one pixel down and to the right, so the main text covers it.
    shadow.OffsetRect(1, 1);
    dc.SetTextColor(m_crShadow);
    ::DrawTextA(dc.m_hDC, m_strText, -1, &shadow, format);
    dc.SetTextColor(m_crText);
    ::DrawTextA(dc.m_hDC, m_strText, -1, &r, format);
    if (old)
        dc.SelectObject(old);
    int right = r.right;
    CRect places[kSlots];
    // Icons go right to left in slot order. With r.right at 392, slot 0 spans 360 to 392 and slot
    // 1 spans 328 to 360. Empty slots take no room and keep an empty tip area.
    for (int i = 0; i < kSlots; ++i) {
        places[i].SetRectEmpty();
        if (!m_hIcons[i])
            continue;
        const int left = right - m_IconSizes[i].cx;
        const int top = (r.bottom - m_IconSizes[i].cy) / 2;
        ::DrawIconEx(dc.m_hDC, left, top, m_hIcons[i], m_IconSizes[i].cx, m_IconSizes[i].cy, 0, nullptr, DI_NORMAL);
        places[i].SetRect(left, top, left + m_IconSizes[i].cx, top + m_IconSizes[i].cy);
        right = left;
    }
    // Tip areas are refreshed on every paint, so they follow resizes.
    PlaceTips(places);
}
