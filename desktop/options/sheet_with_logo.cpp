/*
 * A property sheet that paints a text, embossed, in the strip left of its OK or Cancel button, and
 * turns released Page Up and Page Down keys into page changes; a static control that previews six
 * colours as gradients and sample words follows it. DoModal and Create register the sheet in a
 * per-thread list and install one WH_GETMESSAGE hook that every registered sheet of the thread
 * shares. The hook hands each key to the innermost sheet holding the key's window. UnhookKeys
 * takes the sheet out again and releases the hook with the thread's last sheet, and the destructor
 * calls it as well.
 */
#include "sheet_with_logo.h"

#include "Gradient.h"

#include "fx/per_thread.h"

#include <vector>

BEGIN_MESSAGE_MAP(CPropertySheetWithLogo, CPropertySheet)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
// The sheets whose keys this thread watches (nested sheets are possible).
fx::PerThread<std::vector<CPropertySheetWithLogo*>> t_keySheets;
// The one hook of this thread, shared by every sheet in t_keySheets; nullptr while none is
// installed.
thread_local HHOOK t_hook = nullptr;
}  // namespace

CPropertySheetWithLogo::CPropertySheetWithLogo(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

CPropertySheetWithLogo::CPropertySheetWithLogo(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}

// Takes the sheet out of the thread's list so the hook never reaches a destroyed sheet; a sheet
// that never hooked returns at once.
CPropertySheetWithLogo::~CPropertySheetWithLogo() { UnhookKeys(); }

BOOL CPropertySheetWithLogo::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    // The font is made again on each init, so a handle left from an earlier init is released
    // first.
    if (m_fontLogo.GetSafeHandle())
        m_fontLogo.DeleteObject();
    // Height 24, bold, and the TRUE makes it italic.
    m_fontLogo.CreateFont(24, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    return result;
}

// The system's sheet runs its own message loop, so the keys are seen through
// a message hook of this thread while the sheet lives.
void CPropertySheetWithLogo::HookKeys()
{
    t_keySheets.Get().push_back(this);
    // Only the thread's first sheet installs the hook; later and nested sheets reuse it.
    if (!t_hook)
        t_hook = ::SetWindowsHookExA(WH_GETMESSAGE, KeyHook, nullptr, ::GetCurrentThreadId());
    // A non-null m_hKeyHook marks this sheet as registered, which UnhookKeys checks.
    m_hKeyHook = t_hook;
}

void CPropertySheetWithLogo::UnhookKeys()
{
    // A second call, such as the destructor after DoModal, stops here, so the sheet leaves the
    // list once.
    if (!m_hKeyHook)
        return;
    m_hKeyHook = nullptr;
    std::vector<CPropertySheetWithLogo*>& sheets = t_keySheets.Get();
    for (auto it = sheets.begin(); it != sheets.end(); ++it)
        if (*it == this) {
            sheets.erase(it);
            break;
        }
    // The hook is released only when no sheet of this thread is left in the list.
    if (sheets.empty() && t_hook) {
        ::UnhookWindowsHookEx(t_hook);
        t_hook = nullptr;
    }
}

LRESULT CALLBACK CPropertySheetWithLogo::KeyHook(int code, WPARAM wParam, LPARAM lParam)
{
    // For a WH_GETMESSAGE hook, lParam points at the retrieved message and wParam tells whether it
    // is being taken off the queue.
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Only messages taken off the queue count, so a key that is first peeked and then removed is
    // handled once.
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_KEYUP &&
        (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT)) {
        // The innermost sheet that holds the window the key went to.
        std::vector<CPropertySheetWithLogo*>& sheets = t_keySheets.Get();
        // Walked from the back: the sheet registered last, the innermost nested one, gets the
        // first chance.
        for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
            CPropertySheetWithLogo* sheet = *it;
            if (sheet->m_hWnd && (msg->hwnd == sheet->m_hWnd || ::IsChild(sheet->m_hWnd, msg->hwnd))) {
                sheet->OnPageKeyUp(static_cast<UINT>(msg->wParam));
                break;
            }
        }
    }
    // The message is always passed on, so the key still reaches its own window.
    return ::CallNextHookEx(t_hook, code, wParam, lParam);
}

BOOL CPropertySheetWithLogo::OnPageKeyUp(UINT nChar)
{
    const int count = GetPageCount();
    // FALSE means the key was not used; with one page there is nowhere to go.
    if (!m_hWnd || count <= 1 || (nChar != VK_PRIOR && nChar != VK_NEXT))
        return FALSE;
    if (IsWizard()) {
        // Through the buttons: the page's own Back/Next handling decides.
        const int button = nChar == VK_PRIOR ? PSBTN_BACK : PSBTN_NEXT;
        // The button is pressed only when it is enabled and visible, so the key cannot do what a
        // click could not.
        HWND h = ::GetDlgItem(m_hWnd, nChar == VK_PRIOR ? ID_WIZBACK : ID_WIZNEXT);
        if (h && ::IsWindowEnabled(h) && ::IsWindowVisible(h))
            PressButton(button);
        // Taken even when the button is disabled, so the key goes to no other handler.
        return TRUE;
    }
    // Wraps around: with three pages, Page Up on page 0 gives page 2 and Page Down on page 2 gives
    // page 0.
    int index = GetActiveIndex();
    if (nChar == VK_PRIOR)
        index = index <= 0 ? count - 1 : index - 1;
    else
        index = index >= count - 1 ? 0 : index + 1;
    SetActivePage(index);
    return TRUE;
}

INT_PTR CPropertySheetWithLogo::DoModal()
{
    HookKeys();
    // DoModal returns only when the sheet closes, so the hook lives exactly as long as the modal
    // loop.
    INT_PTR r = CPropertySheet::DoModal();
    UnhookKeys();
    return r;
}

BOOL CPropertySheetWithLogo::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    // Keys are hooked only once the window exists; a modeless sheet stays hooked until its
    // destructor.
    if (!CPropertySheet::Create(pParentWnd, dwStyle, dwExStyle))
        return FALSE;
    HookKeys();
    return TRUE;
}

CRect CPropertySheetWithLogo::GetLogoRect() const
{
    // An empty rectangle tells OnPaint to draw nothing.
    CRect logo(0, 0, 0, 0);
    CTabCtrl* tab = GetTabControl();
    HWND button = m_hWnd ? ::GetDlgItem(m_hWnd, IDOK) : nullptr;
    // Falls back to Cancel when OK is missing or hidden.
    if (!button || !::IsWindowVisible(button))
        button = m_hWnd ? ::GetDlgItem(m_hWnd, IDCANCEL) : nullptr;
    if (!tab || !tab->m_hWnd || !button)
        return logo;
    CRect tabRect, buttonRect;
    ::GetWindowRect(tab->m_hWnd, &tabRect);
    ::GetWindowRect(button, &buttonRect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tabRect), 2);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&buttonRect), 2);
    // From the tab control's left edge to the button's left edge, at the button's height, in the
    // sheet's client coordinates.
    logo.SetRect(tabRect.left, buttonRect.top, buttonRect.left, buttonRect.bottom);
    return logo;
}

void CPropertySheetWithLogo::OnPaint()
{
    CPaintDC dc(this);
    if (m_strLogo.IsEmpty())
        return;
    CRect rect = GetLogoRect();
    if (rect.IsRectEmpty())
        return;
    dc.SetBkMode(TRANSPARENT);
    // When the logo font could not be made, the device context's own font is used.
    HGDIOBJ oldFont = m_fontLogo.GetSafeHandle() ? dc.SelectObject(m_fontLogo.GetSafeHandle()) : nullptr;
    // Highlight first at one pixel right and down, then shadow in place, which gives the engraved
    // look.
    const COLORREF oldColour = dc.SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
    CRect raised = rect;
    raised.OffsetRect(1, 1);
    dc.DrawText(m_strLogo, &raised, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc.SetTextColor(::GetSysColor(COLOR_3DSHADOW));
    dc.DrawText(m_strLogo, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    dc.SetTextColor(oldColour);
    if (oldFont)
        dc.SelectObject(oldFont);
}

// ---- CColourPreview ----

BEGIN_MESSAGE_MAP(CColourPreview, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void CColourPreview::SetColours(const COLORREF colours[6])
{
    // Indexes 0 and 1 are the gradient's ends, 2 the band's middle colour and 3 to 5 the word
    // colours, as OnPaint uses them.
    for (int i = 0; i < 6; ++i)
        m_Colors[i] = colours[i];
    // No erase is asked for: OnPaint covers the control with the gradient.
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CColourPreview::OnPaint()
{
    CPaintDC dc(this);
    CRect clip;
    // Nothing is painted when the update region is empty.
    if (::GetClipBox(dc.m_hDC, &clip) == NULLREGION || clip.IsRectEmpty())
        return;
    CRect r;
    GetClientRect(&r);
    // Widened by 6 pixels on each side, past the client area, before the gradient is drawn.
    r.InflateRect(6, 0);
    PaintGradiantRect(&dc, r, m_Colors[0], m_Colors[1], TRUE, TRUE);
    // A tenth of the height; at 100 pixels, h is 10 and the band below runs from 40 to 50.
    const int h = r.Height() / 10;
    const int third = r.left + r.Width() / 3;
    // The band fades from colour 0 to 2 over the left third and from 2 to 1 over the rest.
    PaintGradiantRect(&dc, CRect(r.left, r.top + 4 * h, third, r.top + 5 * h), m_Colors[0], m_Colors[2], TRUE, TRUE);
    PaintGradiantRect(&dc, CRect(third, r.top + 4 * h, r.right, r.top + 5 * h), m_Colors[2], m_Colors[1], TRUE,
                      TRUE);
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    struct Word {
        const char* text;
        int colour, indent, from, to;
    } words[] = {{"Normal Text", 3, 30, 2, 4}, {"Dimmed Text", 4, 60, 6, 8}, {"Hilighted Text", 5, 90, 8, 10}};
    for (const Word& w : words) {
        CRect box(r.left + w.indent, r.top + w.from * h, r.right, r.top + w.to * h);
        dc.SetTextColor(m_Colors[w.colour]);
        dc.DrawText(w.text, &box, DT_WORDBREAK);
    }
    dc.SelectObject(oldFont);
}
