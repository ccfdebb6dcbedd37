#include "plugin_prop.h"

#include "options_ids.h"

#include <algorithm>

namespace {
enum { kItemDescription = 0, kItemCompany = 2, kItemActive = 4 };

// The width a heading needs to show whole: its text in the heading's own
// font and the header control's margins, three edges on each side. (The
// list's own fit to the heading leaves Wine's header a pixel short: "U...".)
int HeadingWidth(HWND list, int column)
{
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    char text[128] = {};
    HDITEMA item = {};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!header || !::SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item)))
        return 0;
    HDC dc = ::GetDC(header);
    if (!dc)
        return 0;
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(header, WM_GETFONT, 0, 0)));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(header, dc);
    return size.cx + 6 * ::GetSystemMetrics(SM_CXEDGE) + 2;
}
}

BEGIN_MESSAGE_MAP(CPluginProp, CPropertyPage)
    ON_NOTIFY(NM_DBLCLK, IDC_PLUGIN_LIST, OnDblClick)
END_MESSAGE_MAP()

CPluginProp::CPluginProp() : CPropertyPage(IDD_PLUGIN_PROP) {}

CString CPluginProp::Text(const PluginPageEntry& plugin, int item)
{
    const char* text = plugin.getActionsName ? plugin.getActionsName(-1, item) : nullptr;
    return CString(text ? text : "");
}

BOOL CPluginProp::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_List.SubclassDlgItem(IDC_PLUGIN_LIST, this);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_List.InsertColumn(0, "Description");
    m_List.InsertColumn(1, "Use");
    m_List.InsertColumn(2, "Company");
    for (size_t i = 0; i < m_Plugins.size(); ++i) {
        const CString description = Text(m_Plugins[i], kItemDescription);
        const CString company = Text(m_Plugins[i], kItemCompany);
        const CString active = Text(m_Plugins[i], kItemActive);
        const int row = m_List.InsertItem(static_cast<int>(i), description);
        m_List.SetItemText(row, 1, active);
        m_List.SetItemText(row, 2, company);
    }
    // Each column as wide as the wider of its heading and its texts, so that
    // neither is cut short ("Use" above "Yes" / "No" would be).
    for (int column = 0; column < 2; ++column) {
        m_List.SetColumnWidth(column, LVSCW_AUTOSIZE);
        const int texts = m_List.GetColumnWidth(column);
        m_List.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        const int widest = std::max(texts, HeadingWidth(m_List.m_hWnd, column));
        if (m_List.GetColumnWidth(column) < widest)
            m_List.SetColumnWidth(column, widest);
    }
    m_List.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    return TRUE;
}

void CPluginProp::OnDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The list reports where it was clicked; the row is found there.
    const CPoint pt = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction;
    const int row = m_List.HitTest(pt);
    if (row < 0 || row >= static_cast<int>(m_Plugins.size()) || row >= m_List.GetItemCount())
        return;
    const PluginPageEntry& plugin = m_Plugins[row];
    if (plugin.setUserInfo)
        plugin.setUserInfo(nullptr, 255);
    m_List.SetItemText(row, 1, Text(plugin, kItemActive));
}
