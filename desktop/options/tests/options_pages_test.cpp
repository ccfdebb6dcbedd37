// The settings pages, the sheet with its logo and the small dialogs on real
// windows: values exchanged with the page members, the pages' own rules, and
// a picture of every page kept as an artifact.
#include "address_pages.h"
#include "assistant_settings.h"
#include "attrib_page.h"
#include "dialog_driver.h"
#include "interface_page.h"
#include "login_password_dlg.h"
#include "options_ids.h"
#include "plugin_prop.h"
#include "program_password_dlg.h"
#include "sheet_with_logo.h"
#include "simple_pages.h"
#include "wizard_pages.h"
#include "www_server_prop.h"

#include "window_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using optest::Click;
using optest::Text;

namespace {

// A modeless sheet of the given pages (created and shown), destroyed at the end.
struct Sheet {
    // The page sheet under test, with "Properties" as its caption.
    CPropertySheetWithLogo sheet{"Properties"};
    explicit Sheet(std::initializer_list<CPropertyPage*> pages, bool wizard = false)
    {
        for (CPropertyPage* p : pages)
            sheet.AddPage(p);
        // Without Apply and Help, the button row holds only OK and Cancel, which GetLogoRect
        // measures against.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        sheet.m_psh.dwFlags &= ~PSH_HASHELP;
        if (wizard)
            sheet.SetWizardMode();
        // The logo test reads this text back through GetLogoText.
        sheet.SetLogoText("Vindalex");
        // Create makes the sheet modeless, which also hooks the page keys.
        EXPECT_TRUE(sheet.Create());
    }
    ~Sheet()
    {
        // Destroyed here only when OK has not already closed the sheet.
        if (sheet.m_hWnd)
            sheet.DestroyWindow();
        // Messages posted while closing are handled while the pages still exist.
        fxtest::DrainQueue();
    }
    void Show(int index)
    {
        sheet.SetActivePage(index);
        // Draining lets the page switch finish, so the page's window exists and holds its values
        // when the test reads it.
        fxtest::DrainQueue();
    }
};

// A plug-in that answers every text through one buffer, as the plug-in glue does.
char g_answer[64];
// What the plug-in reports as its active state; ToggleActive sets it.
int g_activeFlag = 0;
// How often the plug-in's settings were opened.
int g_settingsCalls = 0;
// Answers only row -1, with the description for item 0, the maker for 2 and the active state for
// 4. Each answer overwrites g_answer, so a page that kept the pointer would show one text in every
// column.
const char* SharedBufferNames(int row, int item)
{
    if (row != -1)
        return nullptr;
    switch (item) {
    case 0: lstrcpyA(g_answer, "Sends your mail"); break;
    case 2: lstrcpyA(g_answer, "Ostrel Software"); break;
    case 4: lstrcpyA(g_answer, g_activeFlag ? "Yes" : "No"); break;
    default: return nullptr;
    }
    return g_answer;
}
void ToggleActive(const void* value, int code)
{
    // Only a null value with code 255 counts as opening the settings; it also turns the plug-in
    // active, so the page's refresh of that column can be seen.
    if (value == nullptr && code == 255) {
        ++g_settingsCalls;
        g_activeFlag = 1;
    }
}

// Reads a cell through LVM_GETITEMTEXTA; texts longer than 255 characters come back cut.
CString ListText(HWND list, int row, int col)
{
    char buf[256] = {};
    LVITEMA item = {};
    item.iSubItem = col;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    ::SendMessageA(list, LVM_GETITEMTEXTA, row, (LPARAM)&item);
    return buf;
}

int ListCount(HWND list) { return (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0); }

}  // namespace

// Fills every page with known values, shows each page, checks what the controls show, edits three
// pages and checks the members after OK.
TEST(OptionsSheet, EveryPageShowsItsValuesAndGivesThemBack)
{
    AttribPage attrib;
    attrib.m_strName = "Vindi";
    attrib.m_bAutoLogin = 1;
    attrib.m_nRefreshRate = 50;
    attrib.m_strProgramPassword = "secret";
    attrib.m_timeActiveFrom = CTime(1999, 1, 1, 8, 30, 0);
    attrib.m_timeActiveUntil = CTime(1999, 1, 1, 17, 45, 0);
    CInterfacePage screen;
    // Colours 0x101010 to 0x606060, so index 5 holds 0x606060, checked after OK.
    for (int i = 0; i < 6; ++i)
        screen.m_Colors[i] = 0x101010 * (i + 1);
    CAppBarProp bar;
    bar.m_bCreateAppBar = 1;
    bar.m_bCtrl = 1;
    bar.m_strKey = "V";
    MailBoxProp mail;
    mail.m_strName = "Profile";
    mail.m_strProtocolPrefix = "SMTP:";
    CWWWServerProp web;
    web.m_nPort = 8088;
    for (int i = 0; i < 5; ++i)
        web.m_Colors[i] = CWWWServerProp::kFactory[i];
    ZLMPage zlm;
    CAddrBookProp book;
    CPluginProp plugins;
    CAssistantSettings settings;
    CAcceptAddress accept(&settings);
    CHandheldProp handheld(&settings);

    // Ten pages in the order of names below, so index i and names[i] match.
    Sheet s({&zlm, &attrib, &screen, &plugins, &bar, &mail, &web, &accept, &handheld, &book});
    const char* names[] = {"zlm", "attributes", "screen", "plugins", "keyboard", "mail", "www_server",
                           "acceptable", "handheld", "address_book"};
    // Every page is shown once, so all page windows exist before their controls are read; a
    // picture of each is saved.
    for (int i = 0; i < 10; ++i) {
        s.Show(i);
        ASSERT_EQ(s.sheet.GetActiveIndex(), i);
        optest::SaveWindowPicture(s.sheet.m_hWnd, std::string("options_page_") + names[i]);
    }
    // What the pages show.
    EXPECT_EQ(Text(attrib.m_hWnd, IDC_ATTR_NAME), "Vindi");
    EXPECT_EQ(Text(attrib.m_hWnd, IDC_ATTR_REFRESH), "50");
    // The password edit takes the same number of characters as the Program Password dialog, which
    // its own test checks.
    EXPECT_EQ(::SendDlgItemMessageA(attrib.m_hWnd, IDC_ATTR_PPM, EM_GETLIMITTEXT, 0, 0), kProgramPasswordMaxChars);
    // Auto-login is on, so the active-hours control starts enabled.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(attrib.m_hWnd, IDC_ATTR_FROM)));
    EXPECT_EQ(Text(mail.m_hWnd, IDC_MAIL_PREFIX), "SMTP:");
    EXPECT_EQ(Text(web.m_hWnd, IDC_WWW_PORT), "8088");
    EXPECT_EQ(Text(bar.m_hWnd, IDC_KEY_CHAR), "V");
    EXPECT_NE(Text(book.m_hWnd, IDC_ADDRBOOK_FILE).find("\\OutlookExpressExport.CDF"), std::string::npos);
    // Even with colours from no named scheme, the Custom button is the one checked.
    EXPECT_EQ(screen.IsDlgButtonChecked(IDC_SCHEME_CUSTOM), 1u) << "the scheme always reads Custom";

    // Changes typed into the pages come back on OK.
    // As a user would: each page is typed into while it is shown.
    s.Show(1);
    ::SetDlgItemTextA(attrib.m_hWnd, IDC_ATTR_NAME, "Vindalex");
    ::CheckDlgButton(attrib.m_hWnd, IDC_ATTR_AUTOLOGIN, BST_UNCHECKED);
    // The box is cleared directly and Click delivers the notification, after which the page
    // disables the active-hours fields.
    Click(attrib.m_hWnd, IDC_ATTR_AUTOLOGIN);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(attrib.m_hWnd, IDC_ATTR_FROM)))
        << "the active hours follow the start-up box";
    s.Show(5);
    ::SetDlgItemTextA(mail.m_hWnd, IDC_MAIL_NAME, "Other");
    s.Show(6);
    ::SetDlgItemTextA(web.m_hWnd, IDC_WWW_PORT, "8123");
    // OK is sent as the button's own command, the way the sheet receives a click on it.
    s.sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(s.sheet.m_hWnd, IDOK));
    // The modeless sheet destroys itself after OK; the pump runs until its handle is gone.
    EXPECT_TRUE(fxtest::PumpUntil([&] { return s.sheet.m_hWnd == nullptr; })) << "the sheet did not close after OK";
    EXPECT_EQ(s.sheet.m_hWnd, nullptr);
    EXPECT_STREQ(attrib.m_strName, "Vindalex");
    EXPECT_EQ(attrib.m_bAutoLogin, 0);
    // The hours were not edited and come back as set: 8 and 45.
    EXPECT_EQ(attrib.m_timeActiveFrom.GetHour(), 8);
    EXPECT_EQ(attrib.m_timeActiveUntil.GetMinute(), 45);
    EXPECT_STREQ(mail.m_strName, "Other");
    EXPECT_EQ(web.m_nPort, 8123u);
    // The screen page was not edited, so its last colour survives the round trip.
    EXPECT_EQ(screen.m_Colors[5], 0x606060u);
    // Both pages that share settings report having been shown, since the loop showed each.
    EXPECT_TRUE(accept.m_bShown && handheld.m_bShown);
}

// Checks the logo rectangle against OK and drives page changes with released Page Up and Page Down
// keys.
TEST(OptionsSheet, LogoSitsLeftOfTheButtonsAndPageKeysWrapAround)
{
    ZLMPage a;
    CAddrBookProp b;
    MailBoxProp c;
    Sheet s({&a, &b, &c});
    CRect logo = s.sheet.GetLogoRect();
    CRect ok;
    ::GetWindowRect(::GetDlgItem(s.sheet.m_hWnd, IDOK), &ok);
    ::MapWindowPoints(nullptr, s.sheet.m_hWnd, reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_FALSE(logo.IsRectEmpty());
    // OK is visible, so the logo ends at its left edge and shares its top.
    EXPECT_EQ(logo.right, ok.left);
    EXPECT_EQ(logo.top, ok.top);
    EXPECT_EQ(s.sheet.GetLogoText(), CString("Vindalex"));

    // Released keys posted to a control of the page, as the keyboard would.
    struct Step {
        UINT key;
        int page;
    } steps[] = {{VK_PRIOR, 2}, {VK_NEXT, 0}, {VK_NEXT, 1}, {VK_NEXT, 2}, {VK_NEXT, 0}};
    for (const Step& st : steps) {
        // A control of the page when it has one, else the page itself; either lies inside the
        // sheet, which the hook's IsChild test finds.
        HWND focus = ::GetDlgItem(s.sheet.GetActivePage()->m_hWnd, IDC_ZLM_SITE);
        if (!focus)
            focus = s.sheet.GetActivePage()->m_hWnd;
        ::PostMessageA(focus, WM_KEYUP, st.key, 0xC0000001);
        // The wait's result is not asserted; the check below reports a page that was not reached.
        fxtest::PumpUntil([&] { return s.sheet.GetActiveIndex() == st.page; });
        EXPECT_EQ(s.sheet.GetActiveIndex(), st.page) << "after key " << st.key;
    }
}

namespace {
// A wizard page that refuses to be left forward.
class Gate : public CPropertyPage {
public:
    // Built on the wizard's welcome template.
    Gate() : CPropertyPage(IDD_WIZARD_WELCOME) {}
    int nextCalls = 0;
    LRESULT OnWizardNext() override
    {
        ++nextCalls;
        // Returning -1 keeps the wizard on this page.
        return -1;
    }
};
}  // namespace

TEST(OptionsSheet, WizardPageDownGoesThroughThePagesNextLogic)
{
    Gate gate;
    ZLMPage second;
    Sheet s({&gate, &second}, true);
    ASSERT_EQ(s.sheet.GetActiveIndex(), 0);
    fxtest::DrainQueue();
    ::PostMessageA(gate.m_hWnd, WM_KEYUP, VK_NEXT, 0xC0000001);
    // The key must reach the page's own Next handling, since the hook presses the Next button in
    // wizard mode.
    EXPECT_TRUE(fxtest::PumpUntil([&] { return gate.nextCalls > 0; })) << "Page Down never reached the page's Next";
    fxtest::DrainQueue();
    // Exactly one call: the hook handles each released key once.
    EXPECT_EQ(gate.nextCalls, 1) << "Page Down pressed Next";
    // The refusal keeps the gate page active.
    EXPECT_EQ(s.sheet.GetActivePage(), &gate) << "the page refused: the wizard stays";
}

TEST(OptionsPages, RefreshRateArrowsAndRange)
{
    struct Case {
        UINT from;
        int delta;
        UINT to;
    } cases[] = {{3595, -1, 3600}, {3600, -1, 3600}, {5, 1, 1}, {50, 1, 40}, {50, -1, 60}, {0, -1, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(AttribPage::StepRefreshRate(c.from, c.delta), c.to) << c.from << " " << c.delta;

    AttribPage attrib;
    // One step up from 3595 reaches the 3600 top.
    attrib.m_nRefreshRate = 3595;
    MailBoxProp other;
    Sheet s({&attrib, &other});
    // The arrow control's notification, as the control sends it for the upper arrow.
    NMUPDOWN nm = {};
    nm.hdr.hwndFrom = ::GetDlgItem(attrib.m_hWnd, IDC_ATTR_REFRESH_SPIN);
    nm.hdr.idFrom = IDC_ATTR_REFRESH_SPIN;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = -1;
    ::SendMessageA(attrib.m_hWnd, WM_NOTIFY, IDC_ATTR_REFRESH_SPIN, (LPARAM)&nm);
    EXPECT_EQ(Text(attrib.m_hWnd, IDC_ATTR_REFRESH), "3600");

    // "0" is refused when the page is left: the user stays, told the range.
    fxtest::MessageBoxRecorder boxes;
    ::SetDlgItemTextA(attrib.m_hWnd, IDC_ATTR_REFRESH, "0");
    // Leaving the page makes it check its values; the refusal keeps page 0 active and shows one
    // box.
    s.sheet.SetActivePage(1);
    EXPECT_EQ(s.sheet.GetActivePage(), &attrib);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST(OptionsPages, ScreenSchemesAndPickerChangesSelectCustom)
{
    // A colour in no scheme, so every scheme change is visible.
    CInterfacePage screen;
    for (auto& c : screen.m_Colors)
        c = 0x123456;
    Sheet s({&screen});
    Click(screen.m_hWnd, IDC_SCHEME_STEEL);
    ::CheckRadioButton(screen.m_hWnd, IDC_SCHEME_FACTORY, IDC_SCHEME_CUSTOM, IDC_SCHEME_STEEL);
    // Click delivers only the notification, so the radio is checked first, as a real click would
    // leave it.
    Click(screen.m_hWnd, IDC_SCHEME_STEEL);
    screen.UpdateData(TRUE);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(screen.m_Colors[i], CInterfacePage::kSteel[i]) << i;
    // Steel reads back as scheme 1.
    EXPECT_EQ(screen.m_nScheme, 1);
    ::CheckRadioButton(screen.m_hWnd, IDC_SCHEME_FACTORY, IDC_SCHEME_CUSTOM, IDC_SCHEME_FACTORY);
    Click(screen.m_hWnd, IDC_SCHEME_FACTORY);
    screen.UpdateData(TRUE);
    // The factory scheme's last colour is 0x4040FF.
    EXPECT_EQ(screen.m_Colors[5], 0x4040FFu);
    // A colour chosen in a picker makes the scheme custom.
    screen.SendMessage(CPN_SELENDOK, 0x00FF00, IDC_PICK_2);
    EXPECT_EQ(screen.IsDlgButtonChecked(IDC_SCHEME_CUSTOM), 1u);
    screen.UpdateData(TRUE);
    // Custom reads back as scheme 2.
    EXPECT_EQ(screen.m_nScheme, 2);
}

TEST(OptionsPages, PluginRowsKeepTheirThreeTextsAndADoubleClickOpensTheSettings)
{
    // The globals start fresh, so the counts below belong to this test alone.
    g_activeFlag = 0;
    g_settingsCalls = 0;
    CPluginProp page;
    page.m_Plugins.push_back({SharedBufferNames, ToggleActive});
    Sheet s({&page});
    HWND list = ::GetDlgItem(page.m_hWnd, IDC_PLUGIN_LIST);
    ASSERT_EQ(ListCount(list), 1);
    // Columns 0, 1 and 2 hold description, active state and maker; three different texts prove
    // each was copied before the next call overwrote the shared buffer.
    EXPECT_STREQ(ListText(list, 0, 0), "Sends your mail");
    EXPECT_STREQ(ListText(list, 0, 1), "No");
    EXPECT_STREQ(ListText(list, 0, 2), "Ostrel Software");
    // Neither a heading nor a text is cut short: each column is at least as
    // wide as the list makes it to fit its heading, and to fit its texts.
    for (int column = 0; column < 2; ++column) {
        const int shown = static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
        // The shown width must be at least what either auto-size mode gives: fitting the heading,
        // then fitting the texts.
        for (int fit : {LVSCW_AUTOSIZE_USEHEADER, LVSCW_AUTOSIZE}) {
            ::SendMessageA(list, LVM_SETCOLUMNWIDTH, column, fit);
            EXPECT_GE(shown, static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0)))
                << "column " << column << (fit == LVSCW_AUTOSIZE ? " texts" : " heading");
        }
        ::SendMessageA(list, LVM_SETCOLUMNWIDTH, column, shown);
        // The header control draws its text between margins of three edges
        // on each side, and cuts it ("U...") when the rest is too narrow.
        HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
        char heading[64] = {};
        HDITEMA item = {};
        item.mask = HDI_TEXT;
        item.pszText = heading;
        item.cchTextMax = sizeof heading;
        ASSERT_TRUE(::SendMessageA(header, HDM_GETITEMA, column, (LPARAM)&item));
        HDC dc = ::GetDC(header);
        HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ)::SendMessageA(header, WM_GETFONT, 0, 0));
        SIZE text = {};
        ::GetTextExtentPoint32A(dc, heading, lstrlenA(heading), &text);
        ::SelectObject(dc, old);
        ::ReleaseDC(header, dc);
        // Six edges: three on each side of the heading text.
        EXPECT_GE(shown, text.cx + 6 * ::GetSystemMetrics(SM_CXEDGE)) << "heading \"" << heading << "\" cut";
    }

    // A double click beside the rows does nothing; on the row it opens the settings.
    RECT row = {};
    // LVM_GETITEMRECT reads which part of the row to give from the rectangle's left field.
    row.left = LVIR_LABEL;
    ::SendMessageA(list, LVM_GETITEMRECT, 0, (LPARAM)&row);
    // The row's vertical middle, where the second double click lands.
    const int y = (row.top + row.bottom) / 2;
    ::SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.left + 4, y + 80));
    EXPECT_EQ(g_settingsCalls, 0);
    ::SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.left + 4, y));
    // Lets anything the double click posted run before the count is read.
    fxtest::DrainQueue();
    EXPECT_EQ(g_settingsCalls, 1);
    // After the settings, the list shows the plug-in's new active state.
    EXPECT_STREQ(ListText(list, 0, 1), "Yes");
}

TEST(OptionsPages, AcceptedSendersRefuseEmptyEntriesAndCollectTheRest)
{
    CAssistantSettings settings;
    settings.AddOKAddress("boss@x.org");
    settings.AddOKAddress("");  // written by an older sheet
    CAcceptAddress page(&settings);
    {
        Sheet s({&page});
        HWND list = ::GetDlgItem(page.m_hWnd, IDC_ADDR_LIST);
        // Both stored rows are listed, the empty one as well.
        EXPECT_EQ(ListCount(list), 2);
        // "Add New": an empty address keeps the dialog open; a typed one is added at the end.
        int stage = 0;
        // The lambda is tried again until it returns true; stage keeps its place between tries.
        optest::ModalDriver driver([&] {
            HWND dlg = optest::FindThreadWindow("Add Email Address");
            if (!dlg)
                return false;
            if (stage == 0) {
                EXPECT_EQ(Text(dlg, IDC_ADD_PROMPT), "Enter Email address I can accept messages from.");
                EXPECT_EQ(::SendDlgItemMessageA(dlg, IDC_ADD_ADDRESS, EM_GETLIMITTEXT, 0, 0), 128);
                optest::SaveWindowPicture(dlg, "add_address_dialog");
                ::SetDlgItemTextA(dlg, IDC_ADD_ADDRESS, "   ");
                Click(dlg, IDOK);
                stage = 1;
                return false;
            }
            // The dialog stays open after the blank address.
            EXPECT_TRUE(::IsWindowVisible(dlg)) << "an empty address was not taken";
            ::SetDlgItemTextA(dlg, IDC_ADD_ADDRESS, "jane@y.org");
            Click(dlg, IDOK);
            return true;
        }, "the Add Email Address dialog to refuse a blank address and take a typed one");
        // The click opens the modal dialog, which the driver works while it runs.
        Click(page.m_hWnd, IDC_ADDR_ADD);
        EXPECT_TRUE(driver.Done() && !driver.GaveUp());
        ASSERT_EQ(ListCount(list), 3);
        // The typed address comes third, after the two stored rows.
        EXPECT_STREQ(ListText(list, 2, 0), "jane@y.org");
        // Remove without a selection does nothing; with one, that row goes.
        Click(page.m_hWnd, IDC_ADDR_REMOVE);
        EXPECT_EQ(ListCount(list), 3);
        LVITEMA sel = {};
        // Selects row 0, the first stored address.
        sel.stateMask = sel.state = LVIS_SELECTED;
        ::SendMessageA(list, LVM_SETITEMSTATE, 0, (LPARAM)&sel);
        Click(page.m_hWnd, IDC_ADDR_REMOVE);
        EXPECT_EQ(ListCount(list), 2);
    }
    // Once the sheet is gone, the page holds the list as it stood: the first row was removed and
    // the empty one is dropped, so only the typed address is left.
    ASSERT_EQ(page.m_Addresses.size(), 1u) << "the empty row is not handed back";
    EXPECT_STREQ(page.m_Addresses[0], "jane@y.org");
}

TEST(OptionsPages, ForwardRulesStayPairedInTheSortedList)
{
    CAssistantSettings settings;
    // One stored forward pair, whose sender sorts after the one typed below.
    settings.AddForwardAddress("zed@x.org", "pager-z@x.org");
    settings.AddShortAddress("*@pager.example");
    CHandheldProp page(&settings);
    page.m_nShortMessageLength = 120;
    {
        Sheet s({&page});
        optest::ModalDriver driver([&] {
            HWND dlg = optest::FindThreadWindow("Add Email Address");
            // Waits for the form with a To field, the one that takes forward rules.
            if (!dlg || !::GetDlgItem(dlg, IDC_ADD_TO))
                return false;
            ::SetDlgItemTextA(dlg, IDC_ADD_FROM, "amy@x.org");
            ::SetDlgItemTextA(dlg, IDC_ADD_TO, "pager-a@x.org");
            optest::SaveWindowPicture(dlg, "add_forward_rule_dialog");
            Click(dlg, IDOK);
            return true;
        }, "the Add Email Address dialog to take a forward rule");
        Click(page.m_hWnd, IDC_FWD_ADD);
        EXPECT_TRUE(driver.Done() && !driver.GaveUp());
        HWND list = ::GetDlgItem(page.m_hWnd, IDC_FWD_LIST);
        // The new sender sorts first, and each partner stays beside its sender.
        ASSERT_EQ(ListCount(list), 2);
        EXPECT_STREQ(ListText(list, 0, 0), "amy@x.org");
        EXPECT_STREQ(ListText(list, 0, 1), "pager-a@x.org");
        EXPECT_STREQ(ListText(list, 1, 1), "pager-z@x.org");
        // 2001 is refused when the page's values are read.
        fxtest::MessageBoxRecorder boxes;
        ::SetDlgItemTextA(page.m_hWnd, IDC_SHORT_LENGTH, "2001");
        // Out of range, so reading the values fails and shows one box.
        EXPECT_FALSE(page.UpdateData(TRUE));
        EXPECT_EQ(boxes.boxes.size(), 1u);
        ::SetDlgItemTextA(page.m_hWnd, IDC_SHORT_LENGTH, "150");
    }
    // Both pairs come back, still in the list's sorted order.
    ASSERT_EQ(page.m_ForwardFrom.size(), 2u);
    EXPECT_STREQ(page.m_ForwardFrom[0], "amy@x.org");
    EXPECT_STREQ(page.m_ForwardTo[0], "pager-a@x.org");
    EXPECT_STREQ(page.m_ForwardTo[1], "pager-z@x.org");
    ASSERT_EQ(page.m_ShortAddresses.size(), 1u);
}

TEST(OptionsDialogs, ProgramPasswordGateAndItsOneLimit)
{
    struct Case {
        const char* typed;
        int button;
        bool passes;
    } cases[] = {{"sixteen-chars-pw", IDOK, true}, {"wrong", IDOK, false}, {"sixteen-chars-pw", IDCANCEL, false}};
    for (const Case& c : cases) {
        optest::ModalDriver driver([&] {
            HWND dlg = optest::FindThreadWindow("Program Password");
            if (!dlg)
                return false;
            EXPECT_EQ(::SendDlgItemMessageA(dlg, IDC_PROGRAM_PASSWORD, EM_GETLIMITTEXT, 0, 0),
                      kProgramPasswordMaxChars)
                << "the gate takes what the page takes";
            ::SetDlgItemTextA(dlg, IDC_PROGRAM_PASSWORD, c.typed);
            Click(dlg, c.button);
            return true;
        }, "the Program Password dialog to take the typed password");
        // The stored password is 16 characters; the gate shows the dialog and reports whether it
        // was passed.
        EXPECT_EQ(PassProgramPasswordGate("sixteen-chars-pw"), c.passes) << c.typed;
        EXPECT_TRUE(driver.Done());
    }
    // Nothing stored: no dialog at all.
    EXPECT_TRUE(PassProgramPasswordGate(""));
}

TEST(OptionsDialogs, LoginDialogKeepsTheSessionPasswordWhenItCannotBeTyped)
{
    // With ask 1 the dialog opens from the first login button and the session password field is
    // enabled; with ask 0 from the second, with that field disabled.
    for (int ask : {0, 1}) {
        CWWWServerProp page;
        page.m_strLogin1Name = "web";
        page.m_strSessionPassword = "kept";
        page.m_strLogin2Name = "private";
        Sheet s({&page});
        optest::ModalDriver driver([&] {
            HWND dlg = optest::FindThreadWindow("Login Name Password");
            if (!dlg)
                return false;
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(dlg, IDC_LOGIN_SESSION_PASSWORD)) != 0, ask == 1);
            // Each field says what it does, in words that stand whole inside the dialog.
            std::string said;
            RECT inside;
            ::GetClientRect(dlg, &inside);
            for (HWND c = ::GetWindow(dlg, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
                char cls[32] = {}, text[512] = {};
                ::GetClassNameA(c, cls, sizeof cls);
                ::GetWindowTextA(c, text, sizeof text);
                if (_stricmp(cls, "Static") != 0)
                    continue;
                said += std::string(text) + "\n";
                RECT r;
                ::GetWindowRect(c, &r);
                ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
                // Each static must lie fully inside the dialog's client area.
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= inside.right && r.bottom <= inside.bottom) << text;
            }
            for (const char* fact : {"your browser asks for", "the site password", "opens at once"})
                EXPECT_NE(said.find(fact), std::string::npos) << fact << " is not said in:\n" << said;
            optest::SaveWindowPicture(dlg, "login_password_dialog");
            ::SetDlgItemTextA(dlg, IDC_LOGIN_NAME, "changed");
            Click(dlg, IDOK);
            return true;
        }, "the Login Name Password dialog to take the typed name");
        Click(page.m_hWnd, ask ? IDC_WWW_LOGIN1 : IDC_WWW_LOGIN2);
        EXPECT_TRUE(driver.Done());
        EXPECT_STREQ(ask ? page.m_strLogin1Name : page.m_strLogin2Name, "changed");
        // The session password is unchanged whichever way the dialog was opened.
        EXPECT_STREQ(page.m_strSessionPassword, "kept");
    }
}

// The buttons whose face says little ("?", two "Properties") say what they
// do in their tool tips.
TEST(OptionsDialogs, WebPageButtonsHaveTips)
{
    CWWWServerProp page;
    Sheet s({&page});
    const struct {
        int id;
        const char* says;
    } cases[] = {{IDC_WWW_PORT_HELP, "port"}, {IDC_WWW_LOGIN1, "site password"}, {IDC_WWW_LOGIN2, "private"}};
    for (const auto& c : cases) {
        // The tip text the page registered for that button.
        CString tip = page.Tips().GetText(page.GetDlgItem(c.id));
        EXPECT_NE(std::string(static_cast<const char*>(tip)).find(c.says), std::string::npos)
            << c.id << ": " << static_cast<const char*>(tip);
    }
}

TEST(OptionsDialogs, WebPageFactoryColoursKeepTheRest)
{
    CWWWServerProp page;
    page.m_nPort = 8088;
    Sheet s({&page});
    fxtest::MessageBoxRecorder boxes;
    Click(page.m_hWnd, IDC_WWW_FACTORY);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.m_Colors[i], CWWWServerProp::kFactory[i]);
    EXPECT_EQ(page.m_nPort, 8088u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // rfind at position 0 tests that the box's text starts with the phrase.
    EXPECT_EQ(boxes.boxes[0].text.rfind("Colors only updated.", 0), 0u);
}

// The picker under each label of the "WWW Server" page holds the colour the
// web pages use for what the label names (background, text, link, activated
// link = index 3, visited link = index 4); a colour chosen in it is stored
// there. Found by the label above it, as a user finds it.
TEST(OptionsPages, WebColourPickersShowWhatTheirLabelsName)
{
    struct Case {
        const char* label;
        int index;
    };
    const Case kCases[] = {
        {"Background", 0}, {"Text", 1}, {"Link", 2}, {"Activated Link", 3}, {"Visited Link", 4},
    };
    CWWWServerProp page;
    for (int i = 0; i < 5; ++i)
        page.m_Colors[i] = 0x010101u * static_cast<COLORREF>(0x20 * (i + 1));
    Sheet s({&page});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        HWND label = nullptr;
        // The label is the static whose text is exactly the case's name.
        for (HWND w = ::GetWindow(page.m_hWnd, GW_CHILD); w && !label; w = ::GetWindow(w, GW_HWNDNEXT)) {
            char text[64] = {};
            ::GetWindowTextA(w, text, sizeof text);
            char cls[32] = {};
            ::GetClassNameA(w, cls, sizeof cls);
            if (std::string(text) == c.label && _stricmp(cls, "Static") == 0)
                label = w;
        }
        ASSERT_NE(label, nullptr);
        RECT lr;
        ::GetWindowRect(label, &lr);
        // The picker is the one that starts in the label's column nearest below it.
        CColourPicker* picker = nullptr;
        long best = 0;
        for (int id = IDC_PICK_1; id < IDC_PICK_1 + 5; ++id) {
            HWND w = ::GetDlgItem(page.m_hWnd, id);
            RECT r;
            // Same left edge as the label, with a top at most 2 pixels above the label's bottom.
            if (!w || !::GetWindowRect(w, &r) || r.left != lr.left || r.top < lr.bottom - 2)
                continue;
            // Keeps the picker with the smallest gap below the label.
            if (!picker || r.top - lr.bottom < best) {
                picker = dynamic_cast<CColourPicker*>(CWnd::FromHandlePermanent(w));
                best = r.top - lr.bottom;
            }
        }
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->GetColour(), page.m_Colors[c.index]);
        // Chosen in the picker, the colour goes back to the same index.
        const COLORREF chosen = 0x00A0B0C0u + static_cast<COLORREF>(c.index);
        picker->SendMessage(CPN_SELENDOK, chosen, 0);
        page.UpdateData(TRUE);
        EXPECT_EQ(page.m_Colors[c.index], chosen);
    }
}

TEST(Wizard, DonePageSummarisesTheChoices)
{
    const char* const kChecks =
        "There may be updates to Vindalex on our website.\r\nVindalex will automatically check for you if you are "
        "connected to the internet. No information is sent, a file is downloaded from our site and YOUR assistant "
        "will compare versions and download new files, if necessary.";
    const char* const kDoesNotCheck =
        "There may be updates to Vindalex on our website.\r\nYou chose to check for them yourself, so Vindalex will "
        "not check automatically. Please visit our website from time to time, or choose \"Check web for program "
        "update\" on the Actions menu when you are connected to the internet.";
    struct Case {
        const char* name;
        int email;
        int bar;
        int noUpdates;
        const char* nameLine;
        const char* mailLine;
        const char* barLine;
        const char* updatesText;
    } cases[] = {
        {"Vindi", 1, 1, 0, "My name is Vindi", "I will watch your email for your requests.",
         "I will show you the application bar at the top of the screen.", kChecks},
        {"", 0, 0, 1, "My name is (unnamed)", "You cannot send me email.", "You will not see the application bar.",
         kDoesNotCheck},
    };
    for (const Case& c : cases) {
        CWizardWelcome welcome;
        CWizardName name;
        name.m_strName = c.name;
        name.m_bCheckMAPI = c.email;
        name.m_bNoUpdates = c.noUpdates;
        CAppBarProp bar;
        bar.m_bCreateAppBar = c.bar;
        CWizardDone done;
        Sheet s({&welcome, &name, &bar, &done}, true);
        fxtest::MessageBoxRecorder boxes;
        // Next three times leads from the welcome page to the summary.
        for (int i = 1; i < 4; ++i) {
            s.sheet.PressButton(PSBTN_NEXT);
            EXPECT_TRUE(fxtest::PumpUntil([&] { return s.sheet.GetActiveIndex() == i; })) << "Next did not reach page " << i;
            optest::SaveWindowPicture(s.sheet.m_hWnd, std::string("wizard_page_") + std::to_string(i) + (c.email ? "_a" : "_b"));
        }
        ASSERT_EQ(s.sheet.GetActivePage(), &done);
        EXPECT_EQ(Text(done.m_hWnd, IDC_WIZ_DONE_NAME), c.nameLine);
        EXPECT_EQ(Text(done.m_hWnd, IDC_WIZ_DONE_MAIL), c.mailLine);
        EXPECT_EQ(Text(done.m_hWnd, IDC_WIZ_DONE_BAR), c.barLine);
        EXPECT_EQ(Text(done.m_hWnd, IDC_WIZ_DONE_UPDATES), c.updatesText);
        // An empty name shows one message when the name page is left.
        EXPECT_EQ(boxes.boxes.size(), c.name[0] ? 0u : 1u) << "the name message once per leaving";
        // The summary writes (unnamed) while the page keeps the empty name.
        EXPECT_STREQ(name.m_strName, c.name) << "the page's own name stays as typed";
        // Typing into the summary is undone at once.
        HWND edit = ::GetDlgItem(done.m_hWnd, IDC_WIZ_DONE_UPDATES);
        ::SendMessageA(edit, EM_SETSEL, 0, 0);
        ::SendMessageA(edit, WM_CHAR, 'x', 0);
        EXPECT_EQ(Text(done.m_hWnd, IDC_WIZ_DONE_UPDATES), c.updatesText);

        // Going back and changing the box changes the summary.
        for (int i = 2; i >= 1; --i) {
            s.sheet.PressButton(PSBTN_BACK);
            ASSERT_TRUE(fxtest::PumpUntil([&] { return s.sheet.GetActiveIndex() == i; })) << "Back did not reach page " << i;
        }
        ::CheckDlgButton(name.m_hWnd, IDC_NO_UPDATES, c.noUpdates ? BST_UNCHECKED : BST_CHECKED);
        for (int i = 2; i < 4; ++i) {
            s.sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(fxtest::PumpUntil([&] { return s.sheet.GetActiveIndex() == i; })) << "Next did not reach page " << i;
        }
        EXPECT_EQ(Text(done.m_hWnd, IDC_WIZ_DONE_UPDATES), c.noUpdates ? kChecks : kDoesNotCheck);
    }
}

// Every push button of every page shows its whole caption (measured in the
// button's own font, inside its edges).
TEST(OptionsSheet, EveryPushButtonShowsItsWholeCaption)
{
    // Values the pages accept as they are (no page stops to complain).
    AttribPage attrib;
    // Values the pages accept, so showing and leaving each page stops at no message box.
    attrib.m_strName = "Vindi";
    attrib.m_nRefreshRate = 50;
    attrib.m_timeActiveFrom = CTime(1999, 1, 1, 8, 30, 0);
    attrib.m_timeActiveUntil = CTime(1999, 1, 1, 17, 45, 0);
    CInterfacePage screen;
    CAppBarProp bar;
    bar.m_strKey = "V";
    MailBoxProp mail;
    mail.m_strName = "Profile";
    CWWWServerProp web;
    web.m_nPort = 8088;
    for (int i = 0; i < 5; ++i)
        web.m_Colors[i] = CWWWServerProp::kFactory[i];
    ZLMPage zlm;
    CAddrBookProp book;
    CPluginProp plugins;
    CAssistantSettings settings;
    CAcceptAddress accept(&settings);
    CHandheldProp handheld(&settings);
    CPropertyPage* pages[] = {&zlm, &attrib, &screen, &plugins, &bar, &mail, &web, &accept, &handheld, &book};
    // The same ten pages as in pages, so pages[i] is the page shown at index i.
    Sheet s({&zlm, &attrib, &screen, &plugins, &bar, &mail, &web, &accept, &handheld, &book});
    int buttons = 0;
    for (int i = 0; i < 10; ++i) {
        s.Show(i);
        HWND page = pages[i]->m_hWnd;
        ASSERT_NE(page, nullptr);
        for (HWND c = ::GetWindow(page, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            char cls[32] = {}, text[128] = {};
            ::GetClassNameA(c, cls, sizeof cls);
            // BS_TYPEMASK keeps push buttons only; check boxes and radios share the Button class.
            const LONG kind = ::GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK;
            if (lstrcmpiA(cls, "Button") != 0 || (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON))
                continue;
            ::GetWindowTextA(c, text, sizeof text);
            // Buttons without a caption have nothing to cut.
            if (!*text)
                continue;
            HDC dc = ::GetDC(c);
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(c, WM_GETFONT, 0, 0)));
            // DT_CALCRECT only measures; the width needed is written into need.
            RECT need = {0, 0, 0, 0};
            ::DrawTextA(dc, text, -1, &need, DT_SINGLELINE | DT_CALCRECT);
            ::SelectObject(dc, old);
            ::ReleaseDC(c, dc);
            RECT has;
            ::GetClientRect(c, &has);
            // Three pixels of edge and focus frame on each side.
            EXPECT_LE(need.right - need.left, has.right - has.left - 6)
                << "page " << i << ": \"" << text << "\" is cut off";
            ++buttons;
        }
    }
    // At least one button was measured, so the loop did not pass over nothing.
    EXPECT_GT(buttons, 0);
}

// The pages that tell whose mail requests are served (only the owner's own
// address while no accepted senders are listed) show each of their texts
// whole: measured in the static's own font, wrapped in its width.
TEST(OptionsSheet, TheOwnerOnlyRuleIsToldWholeOnTheWelcomeAndAcceptablePages)
{
    CWizardWelcome welcome;
    CAssistantSettings settings;
    CAcceptAddress accept(&settings);
    struct Page {
        CPropertyPage* page;
        bool wizard;
    } pages[] = {{&welcome, true}, {&accept, false}};
    for (const Page& p : pages) {
        Sheet s({p.page}, p.wizard);
        s.Show(0);
        HWND page = p.page->m_hWnd;
        ASSERT_NE(page, nullptr);
        bool told = false;
        for (HWND c = ::GetWindow(page, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            char cls[32] = {}, text[512] = {};
            ::GetClassNameA(c, cls, sizeof cls);
            if (lstrcmpiA(cls, "Static") != 0)
                continue;
            ::GetWindowTextA(c, text, sizeof text);
            if (!*text)
                continue;
            // The rule counts as told when any static holds the phrase.
            told = told || std::strstr(text, "your own address") != nullptr;
            RECT has;
            ::GetClientRect(c, &has);
            HDC dc = ::GetDC(c);
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(c, WM_GETFONT, 0, 0)));
            // The width is fixed at the static's own; DT_WORDBREAK wraps the text in it and gives
            // back the height needed.
            RECT need = {0, 0, has.right - has.left, 0};
            ::DrawTextA(dc, text, -1, &need, DT_WORDBREAK | DT_CALCRECT);
            ::SelectObject(dc, old);
            ::ReleaseDC(c, dc);
            EXPECT_LE(need.bottom - need.top, has.bottom - has.top) << "\"" << text << "\" is cut off";
        }
        EXPECT_TRUE(told) << (p.wizard ? "the welcome page" : "the Acceptable page") << " does not tell the rule";
    }
}
