/*
 * Shows a popup menu as a topmost window holding a flat, wrapping tool bar with one button per
 * item of an HMENU, and runs its own modal message loop in CBmpMenu::TrackPopupMenu. MenuToolBar
 * turns mouse and key input into a click posted to itself; the click either asks its CBmpMenu to
 * open a sub-menu, which builds a nested CBmpMenu and tracks it inside the parent's loop, or posts
 * WM_COMMAND to the owner and closes the chain. Menus link through m_pParentMenu and m_pSubMenu,
 * and EndLoop ends each loop innermost first. Each button keeps a heap MENUITEMINFOA with its own
 * text buffer, released by FreeItems.
 */
#ifndef OEMRESOURCE
#define OEMRESOURCE  // OBM_CHECK
#endif
#include "BmpMenu.h"

#include "Gradient.h"
#include "menu_placement.h"
#include "options/wmoptions.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// IsMenuWindow compares class names against this, through a 32-byte buffer, to tell these menu
// windows from any other window.
const char kClassName[] = "BitmapMenu";
// Size in characters of each item's text buffer; GetMenuItemInfoA is told one less, and the last
// character is forced to zero after the call.
const int kTextBufferSize = 260;
// Set in the click flags when the click was made for a key.
const UINT kMenuFromKeyboard = 0x100;
// Tracking flags: bit 0 a sub-menu; 0x100 make the first item hot when shown.
const int kTrackSubMenu = 0x1;
// Arrives as OnOpenSubMenu's lParam when a keyboard click opened the sub-menu, lands in
// m_nTrackFlags, and is cleared by TrackPopupMenu once item 0 is hot.
const int kTrackFirstHot = 0x100;
// The common-control style that keeps a bar from highlighting its top edge.
const DWORD kNoHilite = 0x10;

// Registers kClassName once, copying the settings of an MFC-registered class with double clicks
// and the arrow cursor; a class that already exists counts as registered, and a failed
// registration is tried again on the next call.
LPCTSTR MenuClass()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        ::GetClassInfoA(AfxGetInstanceHandle(), AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)),
                        &wc);
        wc.lpszClassName = kClassName;
        wc.hInstance = AfxGetInstanceHandle();
        registered = ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return kClassName;
}

// Used when a menu loses activation, to tell whether it went to another menu of the chain; a null
// window gives false.
bool IsMenuWindow(HWND hWnd)
{
    char cls[32] = {};
    return hWnd && ::GetClassNameA(hWnd, cls, sizeof cls) && lstrcmpA(cls, kClassName) == 0;
}

// Greyed and disabled items are treated alike everywhere below.
bool IsGrey(const MENUITEMINFOA& item) { return (item.fState & (MFS_GRAYED | MFS_DISABLED)) != 0; }

// An item bitmap copied with the standard colours mapped to the system's.
HBITMAP MapItemBitmap(HDC hdc, HBITMAP src, BOOL bHotEnabled)
{
    // Returns nullptr for a bitmap that cannot be read or has no size; the caller owns and deletes
    // the copy. Colours match exactly or not at all: a light grey 0xC0C0C0 background becomes the
    // highlight colour on a hot enabled row, so the bitmap blends with the row, and every other
    // colour passes unchanged.
    BITMAP bm = {};
    if (!::GetObjectA(src, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    HDC from = ::CreateCompatibleDC(hdc);
    HDC to = ::CreateCompatibleDC(hdc);
    HBITMAP copy = ::CreateCompatibleBitmap(hdc, bm.bmWidth, bm.bmHeight);
    HGDIOBJ oldFrom = ::SelectObject(from, src);
    HGDIOBJ oldTo = ::SelectObject(to, copy);
    const struct {
        COLORREF from;
        COLORREF to;
    } map[] = {
        {RGB(0, 0, 0), ::GetSysColor(COLOR_BTNTEXT)},
        {RGB(0x80, 0x80, 0x80), ::GetSysColor(COLOR_BTNSHADOW)},
        {RGB(0xC0, 0xC0, 0xC0), ::GetSysColor(bHotEnabled ? COLOR_HIGHLIGHT : COLOR_MENU)},
        {RGB(0xFF, 0xFF, 0xFF), ::GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    // One GetPixel and one SetPixelV per pixel: a 13x13 check bitmap takes 169 of each.
    for (int y = 0; y < bm.bmHeight; ++y) {
        for (int x = 0; x < bm.bmWidth; ++x) {
            COLORREF c = ::GetPixel(from, x, y);
            for (const auto& m : map) {
                if (c == m.from) {
                    c = m.to;
                    break;
                }
            }
            ::SetPixelV(to, x, y, c);
        }
    }
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    return copy;
}

// A monochrome copy of an item bitmap, for a greyed item.
HBITMAP MonoItemBitmap(HDC hdc, HBITMAP src)
{
    BITMAP bm = {};
    if (!::GetObjectA(src, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    HDC from = ::CreateCompatibleDC(hdc);
    HDC to = ::CreateCompatibleDC(hdc);
    // A one-bit bitmap: BitBlt from the colour source turns pixels matching the source DC's
    // background colour white and all others black; the caller owns the copy.
    HBITMAP copy = ::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    HGDIOBJ oldFrom = ::SelectObject(from, src);
    HGDIOBJ oldTo = ::SelectObject(to, copy);
    ::BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    return copy;
}

} // namespace

// ---- MenuToolBar -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(MenuToolBar, CToolBar)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
    ON_MESSAGE(WM_BMPMENU_CLICK, OnClickItem)
    ON_MESSAGE(WM_BMPMENU_RESETACTIVE, OnResetActive)
END_MESSAGE_MAP()

MenuToolBar::MenuToolBar(CBmpMenu* pMenu)
    : m_nLastHotCommand((UINT)-1), m_nLastActivated(-1), m_ptLastMove(-1, -1), m_nUnderMouse(-1), m_pMenu(pMenu)
{
}

MenuToolBar::~MenuToolBar() { FreeItems(); }

BOOL MenuToolBar::CreateInMenu()
{
    // Wrapping list of flat buttons that erase through us; not aligned to
    // or sized by the parent, no highlight or divider.
    const DWORD ctrlStyle = TBSTYLE_WRAPABLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_CUSTOMERASE | kNoHilite;
    if (!CreateEx(m_pMenu, ctrlStyle, WS_CHILD | WS_CLIPCHILDREN | CBRS_TOOLTIPS, CRect(0, 0, 0, 0), 0xE800))
        return FALSE;
    // The bar starts hidden; TrackPopupMenu shows it only after sizing it.
    ModifyStyle(WS_VISIBLE, 0);
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    // Drop-down arrow drawing is enabled on the control, though OnCustomDrawNotify draws every
    // non-separator item itself.
    GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof ncm;
    // If the metrics cannot be read, m_font stays empty and every drawing path falls back to
    // DEFAULT_GUI_FONT.
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        m_font.CreateFontIndirect(&ncm.lfMenuFont);
    if (m_font.GetSafeHandle())
        SendMessage(WM_SETFONT, (WPARAM)m_font.GetSafeHandle(), FALSE);
    return TRUE;
}

// Each readable item gets a new MENUITEMINFOA and text buffer, owned by its button through dwData
// once AddButtons succeeds. Items whose info cannot be read are skipped, so a button index can
// differ from the item's menu position. The first failing AddButtons returns FALSE and leaves the
// buttons already added, with their data, for FreeItems.
BOOL MenuToolBar::FillFromMenu(HMENU hMenu)
{
    CToolBarCtrl& ctrl = GetToolBarCtrl();
    // Bitmap size is the check-mark size, so the button height fits the check square drawn at each
    // row's left.
    ctrl.SetBitmapSize(CSize(::GetSystemMetrics(SM_CXMENUCHECK), ::GetSystemMetrics(SM_CYMENUCHECK)));
    const int count = hMenu ? ::GetMenuItemCount(hMenu) : 0;
    for (int i = 0; i < count; ++i) {
        auto* info = new MENUITEMINFOA();
        info->cbSize = sizeof *info;
        info->fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE | MIIM_DATA;
        char* text = new char[kTextBufferSize]();
        info->dwTypeData = text;
        info->cch = kTextBufferSize - 1;  // a longer text is cut, never overrun
        if (!::GetMenuItemInfoA(hMenu, (UINT)i, TRUE, info)) {
            delete[] text;
            delete info;
            continue;
        }
        text[kTextBufferSize - 1] = '\0';
        const bool separator = (info->fType & MFT_SEPARATOR) != 0;
        // Separators, bitmap and owner-drawn items and empty texts keep no text: a null dwTypeData
        // is how every later method recognises an item without text.
        if (separator || (info->fType & (MFT_BITMAP | MFT_OWNERDRAW)) || text[0] == '\0') {
            delete[] text;
            info->dwTypeData = nullptr;
            info->cch = 0;
        }
        TBBUTTON button = {};
        // No image is used; all item drawing happens in custom draw.
        button.iBitmap = 0;
        button.idCommand = (int)info->wID;
        // Every item ends its row; a greyed item keeps the row end too, or
        // the next item would share its line.
        button.fsState = IsGrey(*info) ? TBSTATE_WRAP : (TBSTATE_ENABLED | TBSTATE_WRAP);
        button.fsStyle = separator ? TBSTYLE_SEP : TBSTYLE_BUTTON;
        button.dwData = (DWORD_PTR)info;
        // No string index at creation; the text is set on the button right after it is added.
        button.iString = -1;
        int index = ctrl.GetButtonCount();
        if (!ctrl.AddButtons(1, &button)) {
            delete[] info->dwTypeData;
            delete info;
            return FALSE;
        }
        if (info->dwTypeData)
            SetButtonText(index, info->dwTypeData);
    }
    return TRUE;
}

// Clearing lParam after freeing makes a later call skip that button, so the destructor after
// TrackPopupMenu frees nothing twice; without a window there are no buttons to read and nothing is
// freed.
void MenuToolBar::FreeItems()
{
    if (!m_hWnd)
        return;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        TBBUTTON b = {};
        if (!GetToolBarCtrl().GetButton(i, &b) || !b.dwData)
            continue;
        auto* info = reinterpret_cast<MENUITEMINFOA*>(b.dwData);
        delete[] info->dwTypeData;
        delete info;
        TBBUTTONINFOA clear = {};
        clear.cbSize = sizeof clear;
        clear.dwMask = TBIF_BYINDEX | TBIF_LPARAM;
        clear.lParam = 0;
        GetToolBarCtrl().SetButtonInfo(i, &clear);
    }
}

// Worked example: widest text 80 px and buttons 20 px high give 80 + 20 + 2 + 4 = 106, that is the
// check square as wide as the row is high, the 2 px gap the drawing leaves before the text, and 4
// px of margin.
int MenuToolBar::TextWidthNeeded() const
{
    // Not every tool bar control widens its buttons for texts set after
    // they were added: measure them as they are drawn (check square, gap, text).
    const int height = GetToolBarCtrl().GetButtonSize().cy;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, m_font.GetSafeHandle() ? m_font.GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
    int widest = 0;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        const MENUITEMINFOA* info = ItemInfo(i);
        if (!info || !info->dwTypeData)
            continue;
        RECT r = {0, 0, 0, 0};
        ::DrawTextA(dc, info->dwTypeData, -1, &r, DT_SINGLELINE | DT_CALCRECT);
        widest = std::max<int>(widest, r.right - r.left);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return widest + height + 2 + 4;
}

// Gives nullptr for a negative or unknown index, for a bar without a window, and for a button
// whose data FreeItems already cleared.
const MENUITEMINFOA* MenuToolBar::ItemInfo(int nIndex) const
{
    TBBUTTON b = {};
    if (!m_hWnd || nIndex < 0 || !GetToolBarCtrl().GetButton(nIndex, &b))
        return nullptr;
    return reinterpret_cast<const MENUITEMINFOA*>(b.dwData);
}

// TB_HITTEST gives a negative value off the buttons; separators also give -1, so they can never be
// hovered, clicked or opened.
int MenuToolBar::HitTest(CPoint point) const
{
    POINT pt = point;
    int index = (int)::SendMessageA(m_hWnd, TB_HITTEST, 0, (LPARAM)&pt);
    if (index < 0 || index >= GetCount())
        return -1;
    const MENUITEMINFOA* info = ItemInfo(index);
    return info && !(info->fType & MFT_SEPARATOR) ? index : -1;
}

BOOL MenuToolBar::IsItemEnabled(int nIndex) const
{
    const MENUITEMINFOA* info = ItemInfo(nIndex);
    return info && !(info->fType & MFT_SEPARATOR) && !IsGrey(*info);
}

void MenuToolBar::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) { OnCustomDrawNotify(pNMHDR, pResult); }

// Asks for per-item notices at pre-paint, paints the background at pre-erase, and draws every
// non-separator item entirely itself, skipping the default; separators and other stages keep the
// control's default drawing.
void MenuToolBar::OnCustomDrawNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (cd->nmcd.dwDrawStage == CDDS_PREERASE) {
        // The bar erases through us: separators and the strip below the last
        // item show this, and a control without a background brush (Wine's)
        // would leave them black.
        CRect client;
        GetClientRect(&client);
        ::FillRect(cd->nmcd.hdc, &client, ::GetSysColorBrush(COLOR_MENU));
        *pResult = CDRF_SKIPDEFAULT;
        return;
    }
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return;
    const auto* info = reinterpret_cast<const MENUITEMINFOA*>(cd->nmcd.lItemlParam);
    if (!info || (info->fType & MFT_SEPARATOR))
        return;
    HDC hdc = cd->nmcd.hdc;
    const bool hot = (cd->nmcd.uItemState & CDIS_HOT) != 0;
    const bool grey = IsGrey(*info);
    COLORREF textColor = ::GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const int bkIndex = hot ? COLOR_HIGHLIGHT : COLOR_MENU;
    // m_nLastHotCommand holds the command ID last reported, so repainting the same hot item sends
    // no second WM_MENUSELECT.
    if (hot && info->wID != m_nLastHotCommand) {
        // Tell the owner which item is now selected, as a menu does.
        int index = -1;
        for (int i = 0, n = GetCount(); i < n; ++i)
            if (ItemInfo(i) == info)
                index = i;
        // An item with a sub-menu is reported by its position with MF_POPUP, as menus do; others
        // by command ID with their state flags.
        WPARAM w = info->hSubMenu ? MAKEWPARAM(index, MF_POPUP)
                                  : MAKEWPARAM(info->wID, info->fState | (info->fType & MFT_STRING));
        if (m_pMenu->m_pOwner && ::IsWindow(m_pMenu->m_pOwner->GetSafeHwnd()))
            m_pMenu->m_pOwner->SendMessage(WM_MENUSELECT, w, (LPARAM)m_pMenu->m_hMenu);
        m_nLastHotCommand = info->wID;
    }
    if (grey)
        textColor = ::GetSysColor(COLOR_GRAYTEXT);

    CRect r = cd->nmcd.rc;
    r.left += 1;
    ::FillRect(hdc, &r, ::GetSysColorBrush(bkIndex));
    HGDIOBJ oldFont = ::SelectObject(hdc, m_font.GetSafeHandle() ? m_font.GetSafeHandle()
                                                                 : ::GetStockObject(DEFAULT_GUI_FONT));
    COLORREF oldText = ::SetTextColor(hdc, textColor);
    COLORREF oldBk = ::SetBkColor(hdc, ::GetSysColor(bkIndex));
    int oldMode = ::SetBkMode(hdc, TRANSPARENT);

    // The check square is as wide as the row is high, at its left edge; the text starts 2 px to
    // its right, which TextWidthNeeded measures in.
    CRect square(r.left, r.top, r.left + r.Height(), r.bottom);
    // Drawn when the item is checked or carries its own unchecked bitmap; otherwise the square
    // stays in the row colour.
    if ((info->fState & MFS_CHECKED) || info->hbmpUnchecked)
        Draw3DCheckmark(hdc, square, *info, hot, grey);

    if (info->dwTypeData) {
        CRect text = r;
        text.left += r.Height() + 2;
        // A greyed item that is not hot looks embossed: a highlight copy of the text 1 px down and
        // right, under the grey text.
        if (grey && !hot) {
            CRect shadow = text;
            shadow.OffsetRect(1, 1);
            ::SetTextColor(hdc, ::GetSysColor(COLOR_3DHILIGHT));
            ::DrawTextA(hdc, info->dwTypeData, -1, &shadow, DT_SINGLELINE | DT_VCENTER);
            ::SetTextColor(hdc, textColor);
        }
        ::DrawTextA(hdc, info->dwTypeData, -1, &text, DT_SINGLELINE | DT_VCENTER);
    }

    if (info->hSubMenu) {
        // The sub-menu arrow: a triangle pointing right, filled in the text colour.
        const int c = ::GetSystemMetrics(SM_CXMENUCHECK);
        // Worked example: c = 16 gives a 16 px box reaching 4 px past the row's right edge,
        // centred vertically; deflating by 3*16/10 = 4 on each side leaves an 8x8 box ending at
        // the row's right edge, and the triangle runs from its left corners to the middle of its
        // right half.
        CRect box(r.right - 3 * c / 4, r.top + (r.Height() - c) / 2, r.right - 3 * c / 4 + c,
                  r.top + (r.Height() - c) / 2 + c);
        box.DeflateRect(3 * c / 10, 3 * c / 10);
        if (box.Width() > 0 && box.Height() > 0) {
            POINT tri[] = {{box.left, box.top},
                           {box.left + box.Width() / 2, box.top + box.Height() / 2},
                           {box.left, box.top + box.Height()}};
            HPEN pen = ::CreatePen(PS_SOLID, 1, textColor);
            HBRUSH brush = ::CreateSolidBrush(textColor);
            HGDIOBJ oldPen = ::SelectObject(hdc, pen);
            HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
            ::Polyline(hdc, tri, 3);
            ::MoveToEx(hdc, tri[2].x, tri[2].y, nullptr);
            ::LineTo(hdc, tri[0].x, tri[0].y);
            // The fill starts 1 px right of the triangle's left edge at mid height, which lies
            // inside the outline only when the box is taller than 2 px.
            if (box.Height() > 2)
                ::ExtFloodFill(hdc, box.left + 1, box.top + box.Height() / 2, textColor, FLOODFILLBORDER);
            ::SelectObject(hdc, oldPen);
            ::SelectObject(hdc, oldBrush);
            ::DeleteObject(pen);
            ::DeleteObject(brush);
        }
    }

    ::SetBkMode(hdc, oldMode);
    ::SetBkColor(hdc, oldBk);
    ::SetTextColor(hdc, oldText);
    ::SelectObject(hdc, oldFont);
    *pResult = CDRF_SKIPDEFAULT;
}

// The item's own bitmap for its state is recoloured, or made monochrome when greyed; without one,
// a checked item gets the system check bitmap, which needs OEMRESOURCE defined before the Windows
// headers; an unchecked item without a bitmap draws nothing.
void MenuToolBar::Draw3DCheckmark(HDC hdc, const CRect& squareIn, const MENUITEMINFOA& item, BOOL bHot, BOOL bGrey)
{
    const bool checked = (item.fState & MFS_CHECKED) != 0;
    const bool hotEnabled = bHot && !bGrey;
    HBITMAP own = checked ? item.hbmpChecked : item.hbmpUnchecked;
    HBITMAP bitmap = nullptr;
    bool system = false;
    if (own && ::GetObjectType(own) == OBJ_BITMAP) {
        bitmap = bGrey ? MonoItemBitmap(hdc, own) : MapItemBitmap(hdc, own, hotEnabled);
    } else if (checked) {
        bitmap = ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECK));
        system = true;
    }
    if (!bitmap)
        return;  // nothing to draw with
    BITMAP bm = {};
    ::GetObjectA(bitmap, sizeof bm, &bm);
    CRect square = squareIn;
    // Centred in the square: a 20 px square and a 13 px bitmap give an offset of 3; only a
    // narrower bitmap shrinks the square to its own size for the edge drawn later.
    int x = square.left + (square.Width() - bm.bmWidth) / 2;
    int y = square.top + (square.Height() - bm.bmHeight) / 2;
    if (bm.bmWidth < square.Width())
        square = CRect(x, y, x + bm.bmWidth, y + bm.bmHeight);
    const COLORREF back = ::GetSysColor(hotEnabled ? COLOR_HIGHLIGHT : COLOR_MENU);
    HDC mem = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    // For a monochrome source, BitBlt draws its white pixels in the destination's background
    // colour, so a greyed item's bitmap blends with the row.
    COLORREF oldBk = ::SetBkColor(hdc, back);
    ::BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    ::SetBkColor(hdc, oldBk);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(bitmap);

    // A checked item gets a sunken edge around the bitmap and a dithered fill of the square's
    // remaining background.
    if (checked) {
        CRect edge = square;
        ::DrawEdge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
        // The part of the square still in the menu colour gets the dither.
        static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH brush = ::CreatePatternBrush(pattern);
        HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
        COLORREF oldText = ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        COLORREF oldBack = ::SetBkColor(hdc, ::GetSysColor(COLOR_MENU));
        const COLORREF fillFrom = ::GetSysColor(system && bHot ? COLOR_HIGHLIGHT : COLOR_MENU);
        // The fill starts just inside the edge and only where that pixel still has the expected
        // colour; a hot system check starts from the highlight colour instead.
        if (::GetPixel(hdc, square.left + 1, square.top + 1) == fillFrom)
            ::ExtFloodFill(hdc, square.left + 1, square.top + 1, fillFrom, FLOODFILLSURFACE);
        ::SetTextColor(hdc, oldText);
        ::SetBkColor(hdc, oldBack);
        ::SelectObject(hdc, oldBrush);
        ::DeleteObject(brush);
        ::DeleteObject(pattern);
    }
}

// m_ptLastMove filters repeated notices for a point already seen, and a hover request is armed
// only when the pointer reaches a different enabled item; Default keeps the bar's own hot
// tracking.
void MenuToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    int index = HitTest(point);
    if (index >= 0 && IsItemEnabled(index) && point != m_ptLastMove) {
        m_ptLastMove = point;
        if (index != m_nUnderMouse) {
            m_nUnderMouse = index;
            TRACKMOUSEEVENT tme = {sizeof tme, TME_HOVER, m_hWnd, 0};
            ::TrackMouseEvent(&tme);
        }
    }
    Default();
    (void)nFlags;
}

// lParam holds the point as signed client coordinates, so positions left of or above the bar stay
// negative.
LRESULT MenuToolBar::OnMouseHover(WPARAM, LPARAM lParam)
{
    CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
    int index = HitTest(point);
    if (index < 0 || !IsItemEnabled(index))
        return 0;
    const MENUITEMINFOA* info = ItemInfo(index);
    if (info->hSubMenu) {
        // Resting on an item with a sub-menu opens it, as a click would.
        CPoint at = m_ptLastMove.x >= 0 ? m_ptLastMove : point;
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    } else {
        // Resting on a plain item closes any sub-menu this menu opened and clears
        // m_nLastActivated, so the sub-menu's item can open it again.
        m_pMenu->DestroySubMenus();
        m_nLastActivated = -1;
    }
    return 0;
}

// A press on the item whose action already started, such as a sub-menu opened by hovering, is
// ignored. The action runs later from the message loop, after this handler returns, and Default is
// not called, so the bar never sees the press.
void MenuToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    int index = HitTest(point);
    if (index < 0 || !IsItemEnabled(index) || index == m_nLastActivated)
        return;
    m_pMenu->DestroySubMenus();
    // nFlags carries kMenuFromKeyboard when ClickFromKeyboard made the press.
    PostMessage(WM_BMPMENU_CLICK, nFlags, MAKELPARAM(point.x, point.y));
    m_nLastActivated = index;
}

// Button-up and double clicks are swallowed, so the bar does no click handling of its own.
void MenuToolBar::OnLButtonUp(UINT, CPoint) {}
void MenuToolBar::OnLButtonDblClk(UINT, CPoint) {}

// The point is hit-tested again when the posted click arrives. An item with a sub-menu asks the
// CBmpMenu to open it, with the first item made hot for a keyboard click; any other item posts its
// command to the owner and closes the whole chain.
LRESULT MenuToolBar::OnClickItem(WPARAM wParam, LPARAM lParam)
{
    CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
    int index = HitTest(point);
    if (index < 0 || !IsItemEnabled(index))
        return 0;
    const MENUITEMINFOA* info = ItemInfo(index);
    if (info->hSubMenu) {
        m_pMenu->SendMessage(WM_BMPMENU_OPENSUBMENU, MAKEWPARAM(point.x, point.y),
                             (wParam & kMenuFromKeyboard) ? kTrackFirstHot : 0);
        return 0;
    }
    CWnd* owner = m_pMenu->m_pOwner;
    const UINT id = info->wID;
    if (owner && ::IsWindow(owner->GetSafeHwnd()))
        owner->PostMessage(WM_COMMAND, id, 0);
    m_pMenu->DestroyRootMenu();
    return 0;
}

LRESULT MenuToolBar::OnResetActive(WPARAM, LPARAM)
{
    m_nLastActivated = -1;
    return 0;
}

// The point lies 1 px inside the item so HitTest finds it; clearing m_nLastActivated lets the same
// key act on the same item again.
void MenuToolBar::ClickFromKeyboard(int nIndex)
{
    CRect r;
    GetItemRect(nIndex, &r);
    m_nLastActivated = -1;
    SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | kMenuFromKeyboard, MAKELPARAM(r.left + 1, r.top + 1));
}

// With no hot item, stepping forward from -1 lands on 0 and stepping back from n lands on n - 1:
// five items give 0 or 4. The walk wraps and takes at most n steps, so when every item is greyed
// the hot item stays as it was.
void MenuToolBar::StepHot(int nDirection)
{
    const int n = GetCount();
    if (n == 0)
        return;
    int i = GetToolBarCtrl().GetHotItem();
    if (i < 0 || i >= n)
        i = nDirection > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
        i = (i + nDirection + n) % n;
        // The bar makes no disabled button hot: greyed items are passed over.
        if (IsItemEnabled(i)) {
            GetToolBarCtrl().SetHotItem(i);
            return;
        }
    }
}

void MenuToolBar::Mnemonic(UINT nChar)
{
    // A value in the low word makes CharUpperA convert that single character and return it, so
    // keys compare case-insensitively.
    const UINT upper = (UINT)(ULONG_PTR)::CharUpperA((LPSTR)(ULONG_PTR)(nChar & 0xFF));
    std::vector<int> matches;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        const MENUITEMINFOA* info = ItemInfo(i);
        if (!info || !info->dwTypeData)
            continue;
        const char* amp = strchr(info->dwTypeData, '&');
        // Only the character after the first '&' counts; an '&' ending the text gives no mnemonic.
        if (!amp || !amp[1])
            continue;
        const UINT c = (UINT)(ULONG_PTR)::CharUpperA((LPSTR)(ULONG_PTR)(unsigned char)amp[1]);
        if (c == upper)
            matches.push_back(i);
    }
    const int hot = GetToolBarCtrl().GetHotItem();
    if (matches.empty()) {
        CWnd* owner = m_pMenu->m_pOwner;
        if (!owner || !::IsWindow(owner->GetSafeHwnd()))
            return;
        LRESULT r = owner->SendMessage(WM_MENUCHAR, MAKEWPARAM(upper, MF_POPUP), (LPARAM)m_pMenu->m_hMenu);
        // MNC_CLOSE closes the chain and MNC_EXECUTE sends the low word of the answer as a
        // command; any other answer leaves the menu as it is.
        if (HIWORD(r) == MNC_CLOSE)
            m_pMenu->DestroyRootMenu();
        else if (HIWORD(r) == MNC_EXECUTE)
            owner->SendMessage(WM_COMMAND, LOWORD(r), 0);
        return;
    }
    // One match is made hot and chosen at once; several matches only move the hot item to the next
    // one after it, wrapping to the first.
    if (matches.size() == 1) {
        GetToolBarCtrl().SetHotItem(matches[0]);
        ClickFromKeyboard(matches[0]);
        return;
    }
    int next = matches[0];
    if (hot >= 0) {
        for (int m : matches) {
            if (m > hot) {
                next = m;
                break;
            }
        }
    }
    GetToolBarCtrl().SetHotItem(next);
}

// Escape closes the chain, Left closes this menu through its parent, Right opens a sub-menu,
// Return chooses the hot item, Up and Down step through enabled items, and every other key is
// tried as a mnemonic.
void MenuToolBar::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar) {
    case VK_ESCAPE:
        m_pMenu->DestroyRootMenu();
        return;
    case VK_LEFT:
        // Back one level: the parent closes this menu.
        if (CBmpMenu* parent = m_pMenu->m_pParentMenu) {
            parent->DestroySubMenus();
            if (parent->m_pToolBar)
                parent->m_pToolBar->m_nLastActivated = -1;
        }
        return;
    case VK_RIGHT:
    case VK_RETURN: {
        int hot = GetToolBarCtrl().GetHotItem();
        const MENUITEMINFOA* info = ItemInfo(hot);
        // Right acts only on an item with a sub-menu; Return also chooses a plain item.
        if (info && (info->hSubMenu || nChar == VK_RETURN))
            ClickFromKeyboard(hot);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        StepHot(nChar == VK_DOWN ? 1 : -1);
        return;
    default:
        break;
    }
    Mnemonic(nChar);
    // The menu may have closed meanwhile.
    if (m_hWnd)
        Default();
    (void)nRepCnt;
    (void)nFlags;
}

// ---- CBmpMenu ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBmpMenu, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_ACTIVATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_BMPMENU_RESETACTIVE, OnResetActive)
    ON_MESSAGE(WM_BMPMENU_OPENSUBMENU, OnOpenSubMenu)
END_MESSAGE_MAP()

CBmpMenu::CBmpMenu(int sideBarWidth, int subMenuSideBar, HBITMAP sideBitmap, int bitmapMode)
    : m_hSideBitmap(sideBitmap && ::GetObjectType(sideBitmap) == OBJ_BITMAP ? sideBitmap : nullptr),
      m_nSubMenuSideBar(subMenuSideBar), m_nBitmapMode(bitmapMode), m_nSideBarWidth(sideBarWidth)
{
}

// TrackPopupMenu normally frees the bar already; this covers a menu destroyed without its loop
// finishing.
CBmpMenu::~CBmpMenu()
{
    if (m_pToolBar) {
        m_pToolBar->FreeItems();
        delete m_pToolBar;
        m_pToolBar = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
    // The menu part destroys a menu still attached.
}

// -1 when the bar or its window is gone.
int CBmpMenu::GetHotItem() const
{
    return m_pToolBar && m_pToolBar->m_hWnd ? m_pToolBar->GetToolBarCtrl().GetHotItem() : -1;
}

// Blocks until its loop ends and returns TRUE whether or not an item was chosen; returns FALSE
// when already showing, when an owner window is invalid or when the window cannot be made. Only a
// top-level menu takes owner as m_pOwner; a sub-menu keeps the one OnOpenSubMenu copied from its
// parent and gets the parent's window as owner.
BOOL CBmpMenu::TrackPopupMenu(UINT, int x, int y, CWnd* owner, CRect* exclude)
{
    if (m_hWnd)
        return FALSE;  // already showing
    if (!m_pParentMenu)
        m_pOwner = owner;
    if (!m_pOwner || !::IsWindow(m_pOwner->GetSafeHwnd()) || !owner || !::IsWindow(owner->GetSafeHwnd()))
        return FALSE;
    m_pOwner->SendMessage(m_pParentMenu ? WM_INITMENUPOPUP : WM_INITMENU, reinterpret_cast<WPARAM>(m_hMenu));

    if (!CreateEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT,
                  MenuClass(), "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, 0, 0, 0, 0,
                  owner->GetSafeHwnd(), nullptr))
        return FALSE;
    // Registered as the parent's open sub-menu so DestroySubMenus can reach it.
    if (m_pParentMenu)
        m_pParentMenu->m_pSubMenu = this;

    m_pToolBar = new MenuToolBar(this);
    m_nItemCount = 0;
    // If the bar cannot be made or filled, the menu window still shows, empty, and the loop runs.
    if (m_pToolBar->CreateInMenu() && m_pToolBar->FillFromMenu(m_hMenu)) {
        m_nItemCount = m_pToolBar->GetCount();
        CToolBarCtrl& ctrl = m_pToolBar->GetToolBarCtrl();
        // The larger of the control's width and the measured text, plus one check width of room on
        // the right for the sub-menu arrow.
        const int width = std::max<int>(ctrl.GetButtonSize().cx, m_pToolBar->TextWidthNeeded()) +
                          ::GetSystemMetrics(SM_CXMENUCHECK);
        ctrl.SetButtonWidth(width, width);
        CRect first, last;
        if (m_nItemCount > 0)
            m_pToolBar->GetItemRect(0, &first);
        // The bar lays its rows out again once it has its width: measured
        // before, each separator took a whole row and left an empty band
        // below the last item.
        m_pToolBar->SetWindowPos(nullptr, m_nSideBarWidth, 0, first.Width() + 6, ::GetSystemMetrics(SM_CYSCREEN),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_nItemCount > 0) {
            m_pToolBar->GetItemRect(0, &first);
            m_pToolBar->GetItemRect(m_nItemCount - 1, &last);
        }
        // The frame's edges and a narrow strip of menu colour below the last item.
        const int menuHeight = last.bottom - first.top + 6 + 3;
        const int menuWidth = first.Width() + m_nSideBarWidth + 6;

        CRect desk;
        ::GetWindowRect(::GetDesktopWindow(), &desk);
        const MenuRect d = {desk.left, desk.top, desk.right, desk.bottom};
        MenuPoint at = {x, y};
        if (exclude) {
            const MenuRect r = {exclude->left, exclude->top, exclude->right, exclude->bottom};
            // Where no place beside the item fits, the top-level rule from
            // the item's corner keeps the menu on the screen at least.
            if (!PlaceSubMenu(d, r, menuWidth, menuHeight, &at))
                at = PlaceTopLevelMenu(d, exclude->right, exclude->top, menuWidth, menuHeight);
        } else {
            at = PlaceTopLevelMenu(d, x, y, menuWidth, menuHeight);
        }
        SetWindowPos(nullptr, at.x, at.y, menuWidth, menuHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The bar is resized again to the menu's final height, now that the screen position is
        // known.
        m_pToolBar->SetWindowPos(nullptr, m_nSideBarWidth, 0, first.Width() + 6, menuHeight,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        m_pToolBar->ShowWindow(SW_SHOWNA);
    }
    ShowWindow(SW_SHOWNA);
    SetFocus();
    // A sub-menu opened from the keyboard starts with its first item hot, so the arrow keys act on
    // it at once.
    if ((m_nTrackFlags & kTrackFirstHot) && m_pToolBar->m_hWnd) {
        m_pToolBar->GetToolBarCtrl().SetHotItem(0);
        m_nTrackFlags &= ~kTrackFirstHot;
    }
    if (::IsWindow(m_pOwner->GetSafeHwnd()))
        m_pOwner->SendMessage(WM_ENTERMENULOOP, reinterpret_cast<WPARAM>(m_hMenu), reinterpret_cast<LPARAM>(m_hWnd));

    // The modal loop: ends when an item is chosen or the chain is closed.
    m_bDone = false;
    MSG msg;
    // Dispatches messages for every window of the thread, so clicks on parent menus still arrive;
    // WM_QUIT is posted again so the outer loop also ends.
    while (!m_bDone && ::IsWindow(m_hWnd)) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // Whatever ended the loop, no menu below this one stays open.
    DestroySubMenus();
    if (m_pParentMenu && m_pParentMenu->m_pSubMenu == this)
        m_pParentMenu->m_pSubMenu = nullptr;
    if (m_pToolBar) {
        m_pToolBar->FreeItems();
        if (m_pToolBar->m_hWnd)
            m_pToolBar->DestroyWindow();
        delete m_pToolBar;
        m_pToolBar = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
    return TRUE;
}

// Only sets the flag; TrackPopupMenu destroys the window after its loop returns. Each sub-menu's
// loop runs inside its parent's, so inner loops must end before outer ones.
void CBmpMenu::EndLoop()
{
    m_bDone = true;
    // Wake the loop so that it sees the flag.
    if (m_hWnd)
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

// The chain is ended from the deepest menu upward; this menu itself stays open.
void CBmpMenu::DestroySubMenus()
{
    std::vector<CBmpMenu*> chain;
    for (CBmpMenu* m = m_pSubMenu; m; m = m->m_pSubMenu)
        chain.push_back(m);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->EndLoop();
}

// Walks to the top-level menu and ends every loop from the innermost to the root.
void CBmpMenu::DestroyRootMenu()
{
    CBmpMenu* root = this;
    while (root->m_pParentMenu)
        root = root->m_pParentMenu;
    root->DestroySubMenus();
    root->EndLoop();
}

// No erase: OnPaint fills the whole client area itself.
BOOL CBmpMenu::OnEraseBkgnd(CDC*) { return TRUE; }

// Fills the client in the menu colour and, with a side bar, paints a gradient strip with the title
// running upward along its bottom; m_hSideBitmap is not drawn here.
void CBmpMenu::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc.m_hDC, &client, ::GetSysColorBrush(COLOR_MENU));
    if (m_nSideBarWidth <= 0)
        return;
    CRect side(client.left, client.top, client.left + m_nSideBarWidth, client.bottom);
    PaintGradiantRect(&dc, side, CWMOptions::Color1, CWMOptions::Color2, FALSE, TRUE);
    // Escapement and orientation are in tenths of a degree: 900 turns the text 90 degrees.
    HFONT font = ::CreateFontA(14, 0, 900, 900, 600, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = ::SelectObject(dc.m_hDC, font);
    COLORREF oldColor = ::SetTextColor(dc.m_hDC, CWMOptions::ColorText1);
    int oldMode = ::SetBkMode(dc.m_hDC, TRANSPARENT);
    CRect text = side;
    text.left += 2;
    ::DrawTextA(dc.m_hDC, m_strTitle, m_strTitle.GetLength(), &text, DT_SINGLELINE | DT_BOTTOM);
    ::SetBkMode(dc.m_hDC, oldMode);
    ::SetTextColor(dc.m_hDC, oldColor);
    ::SelectObject(dc.m_hDC, old);
    ::DeleteObject(font);
}

// Each menu passes the key one level down, so it reaches the innermost open menu's bar.
void CBmpMenu::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Keys reach the innermost open menu.
    if (m_pSubMenu && m_pSubMenu->m_hWnd)
        m_pSubMenu->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
    else if (m_pToolBar && m_pToolBar->m_hWnd)
        m_pToolBar->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
}

// Any system key, such as Alt, closes the whole chain.
void CBmpMenu::OnSysKeyDown(UINT, UINT, UINT) { DestroyRootMenu(); }

// Focus moving from a sub-menu to its parent keeps the chain open because the new window has this
// class.
void CBmpMenu::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CWnd::OnActivate(state, other, minimized);
    if (state != WA_INACTIVE)
        return;
    // Losing the activation to a window that is not one of our menus closes the chain.
    if (!IsMenuWindow(other ? other->GetSafeHwnd() : nullptr))
        DestroyRootMenu();
}

// Each menu window, sub-menus included, tells the owner the menu loop ended; focus returns to the
// parent so its keys work again.
void CBmpMenu::OnDestroy()
{
    if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
        m_pOwner->SendMessage(WM_EXITMENULOOP, 0, 0);
    if (m_pParentMenu && m_pParentMenu->m_hWnd)
        m_pParentMenu->SetFocus();
    CWnd::OnDestroy();
}

// Commands reaching the menu window go on to the owner, posted.
BOOL CBmpMenu::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
        m_pOwner->PostMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

LRESULT CBmpMenu::OnResetActive(WPARAM wParam, LPARAM lParam)
{
    if (m_pToolBar && m_pToolBar->m_hWnd)
        m_pToolBar->SendMessage(WM_BMPMENU_RESETACTIVE, wParam, lParam);
    return 0;
}

// The sub-menu lives on this stack frame: TrackPopupMenu returns only after it closes, then Detach
// keeps the sub-menu handle, which belongs to the parent's HMENU, from being destroyed with it.
// wParam carries the item's point as signed words.
LRESULT CBmpMenu::OnOpenSubMenu(WPARAM wParam, LPARAM lParam)
{
    if (!m_pToolBar || !m_pToolBar->m_hWnd)
        return 0;
    CPoint point((short)LOWORD(wParam), (short)HIWORD(wParam));
    int index = m_pToolBar->HitTest(point);
    const MENUITEMINFOA* info = m_pToolBar->ItemInfo(index);
    if (!info || !info->hSubMenu)
        return 0;
    CString title = info->dwTypeData ? info->dwTypeData : "";
    title.Remove('&');
    CRect r;
    m_pToolBar->GetItemRect(index, &r);
    m_pToolBar->ClientToScreen(&r);
    // Widening the item's rectangle left by the side-bar width makes it start at the menu's client
    // left edge, so the sub-menu is kept clear of the whole row.
    r.left -= m_nSideBarWidth;

    CBmpMenu sub(m_nSubMenuSideBar ? m_nSideBarWidth : 0, m_nSubMenuSideBar,
                 m_nSubMenuSideBar ? m_hSideBitmap : nullptr, m_nBitmapMode);
    sub.SetTitle(title);
    sub.Attach(info->hSubMenu);
    // lParam may carry kTrackFirstHot from a keyboard click; kTrackSubMenu marks a sub-menu.
    sub.m_nTrackFlags = (int)lParam | kTrackSubMenu;
    sub.m_pOwner = m_pOwner;
    sub.m_pParentMenu = this;
    // Starts at the item's top right; PlaceSubMenu may move it elsewhere beside the item.
    sub.TrackPopupMenu(0, r.right, r.top, this, &r);
    sub.Detach();
    return 0;
}
