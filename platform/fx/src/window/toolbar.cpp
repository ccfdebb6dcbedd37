// Tool bars: the TB_ message wrapper and the tool-bar control bar.
#include "window_state.h"

#include "fx/frame.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// Returns 0 when there is no window, so every wrapper below yields 0 or FALSE on a control that
// has not been created.
LRESULT Send(HWND h, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return h ? ::SendMessageA(h, msg, w, l) : 0;
}

// The colour-table entries of a button image and the system colours they stand for.
struct ColorMap {
    COLORREF from;
    int sysColor;
};
// Only exact matches are mapped. For example, pure mid-grey 0x808080 becomes the current
// button-shadow colour, while 0x7F7F7F stays as it is.
const ColorMap kButtonColors[] = {
    {RGB(0x00, 0x00, 0x00), COLOR_BTNTEXT},
    {RGB(0x80, 0x80, 0x80), COLOR_BTNSHADOW},
    {RGB(0xC0, 0xC0, 0xC0), COLOR_BTNFACE},
    {RGB(0xFF, 0xFF, 0xFF), COLOR_BTNHIGHLIGHT},
};

} // namespace

// Builds a bitmap from a packed-DIB bitmap resource. Every header field used is checked against
// the resource size before anything is copied. When colours are mapped, the four standard button
// greys in the colour table become the current system colours. With bMono, a 1-bit bitmap is made
// and the table is left unmapped. The caller owns the returned handle; the result is null on any
// failure.
HBITMAP AfxLoadSysColorBitmap(HINSTANCE hInst, HRSRC hRsrc, BOOL bMono)
{
    if (!hRsrc)
        return nullptr;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    const BYTE* data = hGlobal ? static_cast<const BYTE*>(::LockResource(hGlobal)) : nullptr;
    DWORD size = ::SizeofResource(hInst, hRsrc);
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    memcpy(&header, data, sizeof header);
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biPlanes != 1)
        return nullptr;
    const int bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    // Colour-table size: for 8 bits or fewer it is biClrUsed, or 2 to the power of bits when that
    // is 0; for example 4 bits with biClrUsed 0 gives 16 entries. Deeper images carry only
    // biClrUsed entries.
    DWORD nColors = bits <= 8 ? (header.biClrUsed ? header.biClrUsed : (1u << bits)) : header.biClrUsed;
    if (bits <= 8 && nColors > (1u << bits))
        return nullptr;
    // Three masks follow the header only for BI_BITFIELDS with a plain BITMAPINFOHEADER; larger
    // headers hold the masks inside themselves. Three DWORD masks take the same room as three
    // RGBQUADs.
    DWORD masks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER) ? 3 : 0;
    DWORD tableBytes = (nColors + masks) * sizeof(RGBQUAD);
    // A negative height marks a top-down bitmap; only its magnitude is needed here.
    DWORD height = header.biHeight < 0 ? (DWORD)-(LONGLONG)header.biHeight : (DWORD)header.biHeight;
    // Rows are padded to 4 bytes. For example, width 16 at 4 bits gives (64+31)/32*4 = 8 bytes per
    // row.
    DWORD stride = (((DWORD)header.biWidth * bits + 31) / 32) * 4;
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)
        return nullptr;
    // The sum is done in 64 bits, so a huge stride times height cannot wrap around and pass the
    // check.
    if ((ULONGLONG)header.biSize + tableBytes + (ULONGLONG)stride * height > size)
        return nullptr;

    // A private copy of the header and colour table to map the colours in.
    std::vector<BYTE> info(header.biSize + tableBytes);
    memcpy(info.data(), data, info.size());
    // The colour table starts after any masks.
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(info.data() + header.biSize + masks * sizeof(RGBQUAD));
    // Only paletted images can be recoloured through the table; 16-bit and deeper images keep
    // their colours.
    if (!bMono && bits <= 8) {
        for (DWORD i = 0; i < nColors; ++i) {
            COLORREF c = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
            for (const ColorMap& m : kButtonColors) {
                if (c == m.from) {
                    COLORREF to = ::GetSysColor(m.sysColor);
                    table[i].rgbRed = GetRValue(to);
                    table[i].rgbGreen = GetGValue(to);
                    table[i].rgbBlue = GetBValue(to);
                    break;
                }
            }
        }
    }
    // tableBytes already counts the masks, so this points at the first pixel row.
    const BYTE* pixels = data + header.biSize + tableBytes;
    HDC screen = ::GetDC(nullptr);
    HBITMAP hbm;
    if (bMono) {
        hbm = ::CreateBitmap(header.biWidth, (int)height, 1, 1, nullptr);
        if (hbm)
            ::SetDIBits(screen, hbm, 0, height, pixels, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    } else {
        // The mapped copy supplies both the header and the colours; the locked resource data is
        // only read.
        hbm = ::CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER*>(info.data()), CBM_INIT, pixels,
                               reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    }
    ::ReleaseDC(nullptr, screen);
    return hbm;
}

// ---- CToolBarCtrl ----------------------------------------------------------------

CToolBarCtrl::~CToolBarCtrl() { m_tipWrapper.m_hWnd = nullptr; }

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The bar classes are registered before the window class is used.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!CWnd::Create(TOOLBARCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The control needs the TBBUTTON size before any buttons are added.
    SetButtonStructSize(sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBarCtrl::AddButtons(int nNumButtons, LPTBBUTTON lpButtons)
{
    return (BOOL)Send(m_hWnd, TB_ADDBUTTONSA, (WPARAM)nNumButtons, (LPARAM)lpButtons);
}

BOOL CToolBarCtrl::InsertButton(int nIndex, LPTBBUTTON lpButton)
{
    return (BOOL)Send(m_hWnd, TB_INSERTBUTTONA, (WPARAM)nIndex, (LPARAM)lpButton);
}

BOOL CToolBarCtrl::DeleteButton(int nIndex) { return (BOOL)Send(m_hWnd, TB_DELETEBUTTON, (WPARAM)nIndex); }

BOOL CToolBarCtrl::GetButton(int nIndex, LPTBBUTTON lpButton) const
{
    return (BOOL)Send(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)lpButton);
}

int CToolBarCtrl::GetButtonCount() const { return (int)Send(m_hWnd, TB_BUTTONCOUNT); }

BOOL CToolBarCtrl::GetItemRect(int nIndex, LPRECT lpRect) const
{
    return (BOOL)Send(m_hWnd, TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect);
}

int CToolBarCtrl::CommandToIndex(UINT nID) const { return (int)Send(m_hWnd, TB_COMMANDTOINDEX, nID); }

void CToolBarCtrl::SetButtonStructSize(int nSize) { Send(m_hWnd, TB_BUTTONSTRUCTSIZE, (WPARAM)nSize); }

BOOL CToolBarCtrl::SetButtonSize(CSize size)
{
    return (BOOL)Send(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy));
}

BOOL CToolBarCtrl::SetBitmapSize(CSize size)
{
    return (BOOL)Send(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy));
}

CSize CToolBarCtrl::GetButtonSize() const
{
    // The width is in the low word and the height in the high word; for example 0x00160017 gives
    // 23 by 22.
    DWORD s = (DWORD)Send(m_hWnd, TB_GETBUTTONSIZE);
    return CSize(LOWORD(s), HIWORD(s));
}

BOOL CToolBarCtrl::SetButtonWidth(int cxMin, int cxMax)
{
    return (BOOL)Send(m_hWnd, TB_SETBUTTONWIDTH, 0, MAKELPARAM(cxMin, cxMax));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID)
{
    // Looks up the module that holds the bitmap resource, so the control loads it from there.
    TBADDBITMAP tbab = {AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP), nBitmapID};
    return (int)Send(m_hWnd, TB_ADDBITMAP, (WPARAM)nNumButtons, (LPARAM)&tbab);
}

int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap)
{
    return AddBitmap(nNumButtons, pBitmap ? (HBITMAP)pBitmap->GetSafeHandle() : nullptr);
}

int CToolBarCtrl::AddBitmap(int nNumButtons, HBITMAP hBitmap)
{
    // A null instance tells the control that the second field is a bitmap handle.
    TBADDBITMAP tbab = {nullptr, (UINT_PTR)hBitmap};
    return (int)Send(m_hWnd, TB_ADDBITMAP, (WPARAM)nNumButtons, (LPARAM)&tbab);
}

BOOL CToolBarCtrl::ReplaceBitmap(LPTBREPLACEBITMAP pReplaceBitmap)
{
    return (BOOL)Send(m_hWnd, TB_REPLACEBITMAP, 0, (LPARAM)pReplaceBitmap);
}

int CToolBarCtrl::AddStrings(LPCTSTR lpszStrings)
{
    return (int)Send(m_hWnd, TB_ADDSTRINGA, 0, (LPARAM)lpszStrings);
}

BOOL CToolBarCtrl::EnableButton(int nID, BOOL bEnable)
{
    return (BOOL)Send(m_hWnd, TB_ENABLEBUTTON, (WPARAM)nID, MAKELPARAM(bEnable, 0));
}

BOOL CToolBarCtrl::CheckButton(int nID, BOOL bCheck)
{
    return (BOOL)Send(m_hWnd, TB_CHECKBUTTON, (WPARAM)nID, MAKELPARAM(bCheck, 0));
}

BOOL CToolBarCtrl::PressButton(int nID, BOOL bPress)
{
    return (BOOL)Send(m_hWnd, TB_PRESSBUTTON, (WPARAM)nID, MAKELPARAM(bPress, 0));
}

BOOL CToolBarCtrl::HideButton(int nID, BOOL bHide)
{
    return (BOOL)Send(m_hWnd, TB_HIDEBUTTON, (WPARAM)nID, MAKELPARAM(bHide, 0));
}

BOOL CToolBarCtrl::Indeterminate(int nID, BOOL bIndeterminate)
{
    return (BOOL)Send(m_hWnd, TB_INDETERMINATE, (WPARAM)nID, MAKELPARAM(bIndeterminate, 0));
}

BOOL CToolBarCtrl::IsButtonEnabled(int nID) const { return (BOOL)Send(m_hWnd, TB_ISBUTTONENABLED, (WPARAM)nID); }
BOOL CToolBarCtrl::IsButtonChecked(int nID) const { return (BOOL)Send(m_hWnd, TB_ISBUTTONCHECKED, (WPARAM)nID); }
BOOL CToolBarCtrl::IsButtonPressed(int nID) const { return (BOOL)Send(m_hWnd, TB_ISBUTTONPRESSED, (WPARAM)nID); }
BOOL CToolBarCtrl::IsButtonHidden(int nID) const { return (BOOL)Send(m_hWnd, TB_ISBUTTONHIDDEN, (WPARAM)nID); }

BOOL CToolBarCtrl::SetState(int nID, UINT nState)
{
    return (BOOL)Send(m_hWnd, TB_SETSTATE, (WPARAM)nID, MAKELPARAM(nState, 0));
}

int CToolBarCtrl::GetState(int nID) const { return (int)Send(m_hWnd, TB_GETSTATE, (WPARAM)nID); }

BOOL CToolBarCtrl::GetButtonInfo(int nID, TBBUTTONINFOA* ptbbi) const
{
    // The message returns a button index, or -1 on failure. Index 0 is a success, so the result is
    // compared with -1 rather than tested as a BOOL.
    return Send(m_hWnd, TB_GETBUTTONINFOA, (WPARAM)nID, (LPARAM)ptbbi) != -1;
}

BOOL CToolBarCtrl::SetButtonInfo(int nID, TBBUTTONINFOA* ptbbi)
{
    return (BOOL)Send(m_hWnd, TB_SETBUTTONINFOA, (WPARAM)nID, (LPARAM)ptbbi);
}

int CToolBarCtrl::GetHotItem() const { return (int)Send(m_hWnd, TB_GETHOTITEM); }
int CToolBarCtrl::SetHotItem(int nHot) { return (int)Send(m_hWnd, TB_SETHOTITEM, (WPARAM)nHot); }
DWORD CToolBarCtrl::GetExtendedStyle() const { return (DWORD)Send(m_hWnd, TB_GETEXTENDEDSTYLE); }

DWORD CToolBarCtrl::SetExtendedStyle(DWORD dwExStyle)
{
    return (DWORD)Send(m_hWnd, TB_SETEXTENDEDSTYLE, 0, (LPARAM)dwExStyle);
}

// Returns the control's tip window, or null when it has none.
CToolTipCtrl* CToolBarCtrl::GetToolTips() const
{
    HWND h = (HWND)Send(m_hWnd, TB_GETTOOLTIPS);
    if (!h)
        return nullptr;
    // A tool tip the program wrapped itself, else a temporary wrapper.
    if (CToolTipCtrl* tip = dynamic_cast<CToolTipCtrl*>(CWnd::FromHandlePermanent(h)))
        return tip;
    // The one wrapper member is reused, so every call repoints any pointer returned earlier. The
    // destructor clears its handle, so the wrapper never destroys the tip window.
    m_tipWrapper.m_hWnd = h;  // not entered in the handle map: the wrapper never owns it
    return &m_tipWrapper;
}

void CToolBarCtrl::SetToolTips(CToolTipCtrl* pTip) { Send(m_hWnd, TB_SETTOOLTIPS, (WPARAM)pTip->GetSafeHwnd()); }
int CToolBarCtrl::GetRows() const { return (int)Send(m_hWnd, TB_GETROWS); }
void CToolBarCtrl::AutoSize() { Send(m_hWnd, TB_AUTOSIZE); }

// ---- CToolBar --------------------------------------------------------------------

namespace {

// Updates one button from ON_UPDATE_COMMAND_UI handlers.
class CToolCmdUI : public CCmdUI {
public:
    // UpdateButtons sets m_nIndex before each DoUpdate, and the methods below use it to address
    // the button.
    explicit CToolCmdUI(CToolBar* bar) : m_bar(bar) {}

    void Enable(BOOL bOn) override
    {
        // Records that an enable call happened. Only a changed style is written back, which saves
        // a repaint.
        m_bEnableChanged = TRUE;
        UINT oldStyle = m_bar->GetButtonStyle((int)m_nIndex);
        UINT style = oldStyle & ~TBBS_DISABLED;
        if (!bOn)
            style = (style | TBBS_DISABLED) & ~TBBS_PRESSED;  // a disabled button cannot stay pressed
        if (style != oldStyle)
            m_bar->SetButtonStyle((int)m_nIndex, style);
    }

    void SetCheck(int nCheck) override
    {
        UINT oldStyle = m_bar->GetButtonStyle((int)m_nIndex);
        UINT style = oldStyle & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        // 1 means checked and 2 means indeterminate. Any other value leaves both flags cleared.
        if (nCheck == 1)
            style |= TBBS_CHECKED;
        else if (nCheck == 2)
            style |= TBBS_INDETERMINATE;
        // A button that shows a check state is a check box.
        style |= TBBS_CHECKBOX;
        if (style != oldStyle)
            m_bar->SetButtonStyle((int)m_nIndex, style);
    }

    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    // Text requests from update handlers are ignored.
    void SetText(LPCTSTR) override {}  // tool bar buttons keep their text

private:
    CToolBar* m_bar;
};

} // namespace

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_WM_NCDESTROY()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CToolBar::CToolBar()
    : m_hbmImageWell(nullptr), m_hInstImageWell(nullptr), m_hRsrcImageWell(nullptr), m_sizeButton(23, 22),
      m_sizeImage(16, 15), m_cxLeftBorder(0), m_cxRightBorder(0), m_cyTopBorder(0), m_cyBottomBorder(0)
{
}

CToolBar::~CToolBar()
{
    // The handle is cleared from the wrapper before the window goes, so destroying the wrapper
    // later cannot touch it. The image well belongs to the bar and is freed here.
    m_ctrl.m_hWnd = nullptr;
    if (m_hWnd)
        DestroyWindow();
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // CRect takes left, top, right, bottom, and CreateEx reads the borders back field by field, so
    // the current borders are kept.
    return CreateEx(pParentWnd, 0, dwStyle,
                    CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    // Fails if the bar already has a window or the parent has none.
    if (m_hWnd || !pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    m_cxLeftBorder = rcBorders.left;
    m_cyTopBorder = rcBorders.top;
    m_cxRightBorder = rcBorders.right;
    m_cyBottomBorder = rcBorders.bottom;
    // CBRS_ bits stay in m_dwStyle and are not passed to the window. The rest of dwStyle goes to
    // the window, along with the low word of the control style.
    m_dwStyle = dwStyle & CBRS_ALL;

    // The bar places itself (CalcFixedLayout through AfxRepositionBars); the
    // control must neither align to its parent nor resize itself.
    DWORD style = (dwStyle & ~CBRS_ALL) | (dwCtrlStyle & 0xFFFF) | CCS_NOPARENTALIGN | CCS_NOMOVEY |
                  CCS_NODIVIDER | CCS_NORESIZE;
    // The control makes its tip window only at creation; a bar that turns
    // CBRS_TOOLTIPS on later (SetBarStyle) still gets its tips. Without the
    // bar style the tips have no text and show nothing.
    style |= TBSTYLE_TOOLTIPS;
    if (!CWnd::Create(TOOLBARCLASSNAMEA, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    m_nBarID = nID;
    ::SendMessageA(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Sizes stored by SetSizes before creation take effect here.
    ApplySizes();
    // Remembers the button size the bar was created with.
    m_sizeDefault = m_sizeButton;
    return TRUE;
}

void CToolBar::ApplySizes()
{
    // Before creation this does nothing, and CreateEx applies the stored sizes later.
    if (!m_hWnd)
        return;
    // The bitmap size first: the control keeps buttons at least that large.
    ::SendMessageA(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(m_sizeImage.cx, m_sizeImage.cy));
    ::SendMessageA(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(m_sizeButton.cx, m_sizeButton.cy));
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    // A non-positive dimension makes the whole call a no-op, and the old sizes stay.
    if (sizeButton.cx <= 0 || sizeButton.cy <= 0 || sizeImage.cx <= 0 || sizeImage.cy <= 0)
        return;
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    ApplySizes();
    Invalidate();
}

void CToolBar::SetHeight(int cyHeight)
{
    if (m_dwStyle & CBRS_BORDER_TOP)
        cyHeight -= 2;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        cyHeight -= 2;
    // Each border style takes 2 pixels, and the rest beyond the button height is split, with the
    // odd pixel going to the top. For example, 30 with a top border leaves 28; minus a 22-pixel
    // button gives 6, so top 3 and bottom 3. A spare of 5 gives top 3 and bottom 2.
    int spare = cyHeight - m_sizeButton.cy;
    if (spare < 0)
        spare = 0;
    m_cyBottomBorder = spare / 2;
    m_cyTopBorder = spare - m_cyBottomBorder;
    Invalidate();
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // Replaces every button. A null array gives nIDCount separators.
    if (!m_hWnd || nIDCount < 0)
        return FALSE;
    // Index 0 is deleted until the bar is empty. A failed delete returns at once rather than
    // looping forever.
    while (::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0) > 0)
        if (!::SendMessageA(m_hWnd, TB_DELETEBUTTON, 0, 0))
            return FALSE;
    // Images are numbered over real buttons only. For example, ids {A, separator, B} give A image
    // 0 and B image 1.
    int iImage = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON button = {};
        button.fsState = TBSTATE_ENABLED;
        UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        if (id == ID_SEPARATOR) {
            button.fsStyle = TBSTYLE_SEP;
            button.iBitmap = 0;  // the control's default separator width
        } else {
            button.fsStyle = TBSTYLE_BUTTON;
            button.idCommand = (int)id;
            button.iBitmap = iImage++;
        }
        button.iString = -1;
        // A failure here leaves the buttons added so far in place.
        if (!::SendMessageA(m_hWnd, TB_ADDBUTTONSA, 1, (LPARAM)&button))
            return FALSE;
    }
    Invalidate();
    return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    if (!m_hWnd || !lpszResourceName)
        return FALSE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR);
    HRSRC hRsrc = ::FindResourceA(hInst, lpszResourceName, RT_TOOLBAR);
    if (!hRsrc)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    const WORD* data = hGlobal ? static_cast<const WORD*>(::LockResource(hGlobal)) : nullptr;
    DWORD size = ::SizeofResource(hInst, hRsrc);
    // version, width, height, count, then count ids: all checked against the size.
    if (!data || size < 4 * sizeof(WORD) || data[0] != 1)
        return FALSE;
    WORD width = data[1], height = data[2], count = data[3];
    if (width == 0 || height == 0 || size < (4 + (DWORD)count) * sizeof(WORD))
        return FALSE;
    // The bitmap must be there before the buttons change.
    if (!::FindResourceA(AfxFindResourceHandle(lpszResourceName, RT_BITMAP), lpszResourceName, RT_BITMAP))
        return FALSE;
    // Each WORD id is widened to UINT for SetButtons.
    std::vector<UINT> ids(data + 4, data + 4 + count);
    // Buttons are 7 pixels larger than their images each way; for example, 16x15 images give 23x22
    // buttons.
    SetSizes(CSize(width + 7, height + 7), CSize(width, height));
    if (!SetButtons(ids.data(), (int)ids.size()))
        return FALSE;
    return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    if (!lpszResourceName)
        return FALSE;
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    HRSRC hRsrc = ::FindResourceA(hInst, lpszResourceName, RT_BITMAP);
    if (!hRsrc)
        return FALSE;
    HBITMAP hbm = AfxLoadSysColorBitmap(hInst, hRsrc);
    if (!hbm)
        return FALSE;
    if (!SetBitmap(hbm)) {
        ::DeleteObject(hbm);
        return FALSE;
    }
    // Kept to load it again with the new colours when the system's change.
    m_hInstImageWell = hInst;
    m_hRsrcImageWell = hRsrc;
    return TRUE;
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    if (!m_hWnd || !hbmImageWell || ::GetObjectType(hbmImageWell) != OBJ_BITMAP)
        return FALSE;
    BITMAP bm = {};
    ::GetObjectA(hbmImageWell, sizeof bm, &bm);
    // The image count is the bitmap width divided by the image width; for example, 160 pixels wide
    // at 16 gives 10 images.
    int nImages = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    BOOL ok;
    // The first bitmap is added to the control; later ones replace the previous one in place, so
    // image indexes stay valid.
    if (m_hbmImageWell) {
        TBREPLACEBITMAP tbrb = {nullptr, (UINT_PTR)m_hbmImageWell, nullptr, (UINT_PTR)hbmImageWell, nImages};
        ok = (BOOL)::SendMessageA(m_hWnd, TB_REPLACEBITMAP, 0, (LPARAM)&tbrb);
    } else {
        TBADDBITMAP tbab = {nullptr, (UINT_PTR)hbmImageWell};
        ok = ::SendMessageA(m_hWnd, TB_ADDBITMAP, (WPARAM)nImages, (LPARAM)&tbab) != -1;
    }
    // On failure the caller keeps ownership of hbmImageWell. On success the bar owns it.
    if (!ok)
        return FALSE;
    // Passing the current handle again must not delete the bitmap now in use.
    if (m_hbmImageWell && m_hbmImageWell != hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbmImageWell;
    m_hInstImageWell = nullptr;
    m_hRsrcImageWell = nullptr;
    Invalidate();
    return TRUE;
}

int CToolBar::GetCount() const { return m_hWnd ? (int)::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0) : 0; }

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    // Linear search through GetItemID. Returns -1 when no button has the id.
    int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (GetItemID(i) == nIDFind)
            return i;
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button = {};
    if (!m_hWnd || nIndex < 0 || !::SendMessageA(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&button))
        return ID_SEPARATOR;
    // Separators, and any index the control rejects, report ID_SEPARATOR.
    return (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)button.idCommand;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    // Out-of-range indexes leave the rect empty.
    if (m_hWnd && nIndex >= 0 && nIndex < GetCount())
        ::SendMessageA(m_hWnd, TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON button = {};
    if (!m_hWnd || nIndex < 0 || !::SendMessageA(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&button))
        return 0;
    // Style word: the low word is fsStyle and the high word is fsState, with the TBBS_DISABLED bit
    // flipped. SetButtonStyle flips it again, so a read followed by a write returns the same
    // value.
    return MAKELONG(button.fsStyle, button.fsState) ^ TBBS_DISABLED;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (!m_hWnd || nIndex < 0 || nIndex >= GetCount())
        return;
    nStyle ^= TBBS_DISABLED;
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
    // Only the low byte of each word reaches the control.
    info.fsStyle = (BYTE)LOWORD(nStyle);
    info.fsState = (BYTE)HIWORD(nStyle);
    ::SendMessageA(m_hWnd, TB_SETBUTTONINFOA, (WPARAM)nIndex, (LPARAM)&info);
    InvalidateRect(nullptr);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    TBBUTTON button = {};
    if (!m_hWnd || nIndex < 0 || !::SendMessageA(m_hWnd, TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&button)) {
        // On failure all three outputs are zeroed.
        nID = 0, nStyle = 0, iImage = 0;
        return;
    }
    nID = (UINT)button.idCommand;
    nStyle = MAKELONG(button.fsStyle, button.fsState) ^ TBBS_DISABLED;
    iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    if (!m_hWnd || nIndex < 0 || nIndex >= GetCount())
        return;
    nStyle ^= TBBS_DISABLED;
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    // For a separator the image is its width.
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE;
    info.idCommand = (int)nID;
    info.fsStyle = (BYTE)LOWORD(nStyle);
    info.fsState = (BYTE)HIWORD(nStyle);
    info.iImage = iImage;
    if (info.fsStyle & TBSTYLE_SEP) {
        // A separator's width is set through cx rather than as an image; a non-positive width
        // gives 0.
        info.dwMask = (info.dwMask & ~TBIF_IMAGE) | TBIF_SIZE;
        info.cx = (WORD)(iImage > 0 ? iImage : 0);
    }
    ::SendMessageA(m_hWnd, TB_SETBUTTONINFOA, (WPARAM)nIndex, (LPARAM)&info);
    Invalidate();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    if (!m_hWnd || nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    // A null text clears the button's text.
    info.pszText = const_cast<LPSTR>(lpszText ? lpszText : "");
    if (!::SendMessageA(m_hWnd, TB_SETBUTTONINFOA, (WPARAM)nIndex, (LPARAM)&info))
        return FALSE;
    Invalidate();
    return TRUE;
}

void CToolBar::GetButtonText(int nIndex, CString& rString) const
{
    rString.Empty();
    if (!m_hWnd || nIndex < 0 || nIndex >= GetCount())
        return;
    // Texts longer than the buffer are cut off; the last byte is then forced to zero.
    char text[1024] = {};
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    info.pszText = text;
    info.cchText = (int)sizeof text;
    if (::SendMessageA(m_hWnd, TB_GETBUTTONINFOA, (WPARAM)nIndex, (LPARAM)&info) == -1)
        return;
    text[sizeof text - 1] = '\0';
    rString = text;
}

CString CToolBar::GetButtonText(int nIndex) const
{
    CString s;
    GetButtonText(nIndex, s);
    return s;
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const
{
    // The wrapper shares the bar's handle without entering the handle map,
    // so the bar stays the window's one permanent object.
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}

CSize CToolBar::LayoutButtons(int nMaxWidth, BOOL bCommit)
{
    // Measures each button, then packs the visible ones into rows. nMaxWidth -1 gives one row; 0
    // gives one item per row; a positive value wraps at that width. With bCommit, TBSTATE_WRAP is
    // set on the last item of each row and cleared on the rest. The returned size includes borders
    // and border styles.
    const int n = GetCount();
    const int sepDefault = 8;
    struct Item {
        int cx;
        BOOL sep, hidden;
    };
    std::vector<Item> items;
    items.reserve((size_t)n);
    int cyButton = m_sizeButton.cy;
    for (int i = 0; i < n; ++i) {
        TBBUTTON b = {};
        ::SendMessageA(m_hWnd, TB_GETBUTTON, (WPARAM)i, (LPARAM)&b);
        Item it = {0, (b.fsStyle & TBSTYLE_SEP) != 0, (b.fsState & TBSTATE_HIDDEN) != 0};
        CRect r;
        ::SendMessageA(m_hWnd, TB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
        if (it.sep)
            it.cx = b.iBitmap > 0 ? b.iBitmap : sepDefault;
        else {
            it.cx = r.Width() > 0 ? r.Width() : m_sizeButton.cx;
            // The row height is the tallest button, never less than m_sizeButton.cy.
            if (r.Height() > cyButton)
                cyButton = r.Height();
        }
        items.push_back(it);
    }

    // Rows: a button that would pass nMaxWidth starts a new row; a separator
    // at a row break is dropped from the width.
    int rows = 0, rowWidth = 0, maxWidth = 0;
    std::vector<BOOL> wrapAfter((size_t)n, FALSE);
    int lastInRow = -1;
    for (int i = 0; i < n; ++i) {
        const Item& it = items[(size_t)i];
        if (it.hidden)
            continue;
        // For example, with nMaxWidth 50 and 23-pixel buttons: 23 and 46 fit, but the third would
        // reach 69, so the second button gets the wrap and the rows hold two each.
        BOOL breakRow = rowWidth > 0 && (nMaxWidth == 0 || (nMaxWidth > 0 && rowWidth + it.cx > nMaxWidth));
        if (breakRow) {
            if (lastInRow >= 0)
                wrapAfter[(size_t)lastInRow] = TRUE;
            maxWidth = std::max(maxWidth, rowWidth);
            rowWidth = 0;
            // A separator that would start a row takes no width there.
            if (it.sep) {
                lastInRow = i;
                continue;
            }
        }
        if (rowWidth == 0)
            ++rows;
        rowWidth += it.cx;
        lastInRow = i;
    }
    maxWidth = std::max(maxWidth, rowWidth);
    if (bCommit) {
        for (int i = 0; i < n; ++i) {
            TBBUTTON b = {};
            ::SendMessageA(m_hWnd, TB_GETBUTTON, (WPARAM)i, (LPARAM)&b);
            // Hidden items are never row ends, so any wrap flag they had is cleared.
            BYTE state = wrapAfter[(size_t)i] ? (b.fsState | TBSTATE_WRAP) : (b.fsState & ~TBSTATE_WRAP);
            if (state != b.fsState) {
                TBBUTTONINFOA info = {};
                info.cbSize = sizeof info;
                info.dwMask = TBIF_BYINDEX | TBIF_STATE;
                info.fsState = state;
                ::SendMessageA(m_hWnd, TB_SETBUTTONINFOA, (WPARAM)i, (LPARAM)&info);
            }
        }
    }
    // For example, 3 rows of 22 pixels with a top border style give 66 plus the borders plus 2.
    CSize size(maxWidth, rows * cyButton);
    size.cx += m_cxLeftBorder + m_cxRightBorder;
    size.cy += m_cyTopBorder + m_cyBottomBorder;
    if (m_dwStyle & CBRS_BORDER_TOP)
        size.cy += 2;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        size.cy += 2;
    if (m_dwStyle & CBRS_BORDER_LEFT)
        size.cx += 2;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        size.cx += 2;
    // An empty bar keeps the height of one button row.
    if (rows == 0)
        size.cy += cyButton;
    return size;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!m_hWnd)
        return CSize(0, 0);
    // Docked horizontally means a single row. Docked vertically, 0 puts one item on each row.
    CSize size = LayoutButtons(bHorz ? -1 : 0, TRUE);
    if (bStretch) {
        CRect parent;
        if (CWnd* p = GetParent())
            p->GetClientRect(&parent);
        // Stretching only grows the bar to its parent's client width or height; it never shrinks
        // it.
        if (bHorz)
            size.cx = std::max<int>(size.cx, parent.Width());
        else
            size.cy = std::max<int>(size.cy, parent.Height());
    }
    return size;
}

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    if (!m_hWnd)
        return CSize(0, 0);
    // Docked modes reuse the fixed layout; floating modes lay out against nLength.
    if (dwMode & (LM_HORZDOCK | LM_VERTDOCK))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    BOOL commit = (dwMode & LM_COMMIT) != 0;
    if (nLength < 0 || (dwMode & LM_MRUWIDTH))
        return LayoutButtons(-1, commit);
    if (dwMode & LM_LENGTHY) {
        // nLength is a height: the narrowest layout with no more rows than fit.
        int rowHeight = m_sizeButton.cy > 0 ? m_sizeButton.cy : 1;
        // nLength is a height here. For example, 70 with no borders and 22-pixel rows allows 3
        // rows.
        int wanted = std::max(1, (nLength - m_cyTopBorder - m_cyBottomBorder) / rowHeight);
        int full = LayoutButtons(-1, FALSE).cx;
        // Widths 1, 5, 9 and so on are tried up to the single-row width, and the first whose
        // height fits is kept. The extra 4 pixels leave room for the border styles that
        // LayoutButtons adds.
        for (int width = 1; width <= full; width += 4) {
            CSize s = LayoutButtons(width, FALSE);
            if (s.cy <= m_cyTopBorder + m_cyBottomBorder + wanted * rowHeight + 4)
                return LayoutButtons(width, commit);
        }
        return LayoutButtons(-1, commit);
    }
    int inner = nLength - m_cxLeftBorder - m_cxRightBorder;
    // At least 1, so the width always picks wrapping and never the one-item-per-row mode of 0.
    return LayoutButtons(std::max(1, inner), commit);
}

void CToolBar::UpdateButtons(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget || !m_hWnd)
        return;
    // One CToolCmdUI is shared by every button; only its index and id change between DoUpdate
    // calls.
    CToolCmdUI state(this);
    state.m_pOther = this;
    const int n = GetCount();
    state.m_nIndexMax = (UINT)n;
    for (int i = 0; i < n; ++i) {
        UINT style = GetButtonStyle(i);
        // Separators have no command to update.
        if (style & TBBS_SEPARATOR)
            continue;
        state.m_nIndex = (UINT)i;
        state.m_nID = GetItemID(i);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateButtons(pTarget, bDisableIfNoHndler);
}

// A tool bar outside a frame (in a dialog, say) still follows its owner's
// update handlers; in a frame the owner is the frame.
LRESULT CToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // A hidden bar does no update work. wParam carries bDisableIfNoHndler, which OnIdle sends as
    // TRUE.
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CWnd* owner = GetOwner();
    if (!owner)
        owner = GetParent();
    UpdateButtons(owner, (BOOL)wParam);
    return 0;
}

CString CToolBar::GetToolTipText(UINT nID)
{
    char full[512] = {};
    // A string resource reads as prompt, newline, tip, and optionally more after a second newline.
    // For example, "Open a file\nOpen" gives "Open". With no newline the tip is empty.
    if (nID == 0 || !AfxLoadString(nID, full, sizeof full))
        return CString();
    const char* tip = strchr(full, '\n');
    if (!tip)
        return CString();
    ++tip;
    const char* end = strchr(tip, '\n');
    return end ? CString(tip, (int)(end - tip)) : CString(tip);
}

CString CToolBar::GetButtonTip(UINT nID) const
{
    const CString tip = GetToolTipText(nID);
    // Enabled buttons, unknown buttons and bars without a window keep the plain tip. Note that
    // IsButtonEnabled takes the command id, not an index.
    if (nID == 0 || !m_hWnd || CommandToIndex(nID) < 0 || GetToolBarCtrl().IsButtonEnabled((int)nID))
        return tip;
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return tip;
    CString why, ordinary;
    frame->GetMessageString(nID, why);
    frame->CFrameWnd::GetMessageString(nID, ordinary);
    // The frame's own message string replaces the tip only when it differs from the base CFrameWnd
    // text and is not empty, so an override can explain why a button is greyed.
    return why.IsEmpty() || why == ordinary ? tip : why;
}

BOOL CToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Tip requests are answered only while CBRS_TOOLTIPS is set. The text goes into member buffers
    // because the tool tip reads lpszText after this handler returns.
    if (hdr && (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW) && (m_dwStyle & CBRS_TOOLTIPS)) {
        // The tool tip asks the control, which asks us first. (Fly-by help
        // in a status bar is not provided.)
        UINT nID = (UINT)hdr->idFrom;
        if (hdr->code == TTN_NEEDTEXTA) {
            auto* tt = reinterpret_cast<NMTTDISPINFOA*>(hdr);
            // With TTF_IDISHWND, idFrom is a window handle, and its control id is used.
            if (tt->uFlags & TTF_IDISHWND)
                nID = (UINT)::GetDlgCtrlID((HWND)hdr->idFrom);
            lstrcpynA(m_szTip, GetButtonTip(nID), (int)sizeof m_szTip);
            tt->lpszText = m_szTip;
            tt->hinst = nullptr;
        } else {
            auto* tt = reinterpret_cast<NMTTDISPINFOW*>(hdr);
            if (tt->uFlags & TTF_IDISHWND)
                nID = (UINT)::GetDlgCtrlID((HWND)hdr->idFrom);
            const int n = ::MultiByteToWideChar(CP_ACP, 0, GetButtonTip(nID), -1, m_szTipW,
                                                (int)(sizeof m_szTipW / sizeof(WCHAR)));
            // A conversion that fails, for example on a tip too long for the buffer, shows an
            // empty tip.
            if (n == 0)
                m_szTipW[0] = 0;
            m_szTipW[sizeof m_szTipW / sizeof(WCHAR) - 1] = 0;
            tt->lpszText = m_szTipW;
            tt->hinst = nullptr;
        }
        if (pResult)
            *pResult = 0;
        // A long tip (why a button is greyed) wraps instead of running
        // across the screen.
        char cls[32] = {};
        // Only real tooltips windows get the 320-pixel width limit, which makes long text wrap.
        if (::GetClassNameA(hdr->hwndFrom, cls, sizeof cls) && lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0)
            ::SendMessageA(hdr->hwndFrom, TTM_SETMAXTIPWIDTH, 0, 320);
        // Keep the tip above the other windows, as the frame's tips are.
        ::SetWindowPos(hdr->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
        return TRUE;
    }
    return CControlBar::OnNotify(wParam, lParam, pResult);
}

// The bar paints its own face: frames commonly leave their background
// unpainted (their client windows cover it), and Wine's control leaves an
// opaque bar unerased. Bars that erase through custom draw or show their
// parent keep the control's own handling.
BOOL CToolBar::OnEraseBkgnd(CDC* pDC)
{
    // Custom-erase and transparent bars leave erasing to the control.
    if (GetStyle() & (TBSTYLE_CUSTOMERASE | TBSTYLE_TRANSPARENT))
        return (BOOL)Default();
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CToolBar::OnSysColorChange()
{
    Default();
    // Load the image strip again so that its greys follow the new colours.
    if (m_hInstImageWell && m_hRsrcImageWell) {
        HINSTANCE hInst = m_hInstImageWell;
        HRSRC hRsrc = m_hRsrcImageWell;
        if (HBITMAP hbm = AfxLoadSysColorBitmap(hInst, hRsrc)) {
            if (SetBitmap(hbm)) {
                // SetBitmap clears the resource fields, so they are restored here for the next
                // colour change. If the swap fails, the new bitmap is freed and the old one stays.
                m_hInstImageWell = hInst;
                m_hRsrcImageWell = hRsrc;
            } else {
                ::DeleteObject(hbm);
            }
        }
    }
}

void CToolBar::OnNcDestroy()
{
    // Clears the wrapper's copy of the handle before the window is gone, so it does not keep a
    // stale handle afterwards.
    m_ctrl.m_hWnd = nullptr;
    CControlBar::OnNcDestroy();
}
