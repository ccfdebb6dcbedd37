// The layout window bases as real windows: a dialog resized to a table of
// sizes, its limits, its placement in the profile, the background erase, a
// property sheet with a layout page, a dialog bar and a form view.
#include "ETSLayout.h"
#include "layout_test_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The control's rectangle in its parent's client area; a missing control
// fails the test by its id (and gives an empty rectangle) instead of crashing.
CRect ChildRect(CWnd& parent, int id)
{
    // r stays empty unless the control is found, so a missing id gives an all-zero rectangle that
    // makes the caller's comparisons fail rather than crash.
    CRect r;
    CWnd* child = parent.GetDlgItem(id);
    if (!child) {
        ADD_FAILURE() << "no control with id " << id << " in the window";
        return r;
    }
    // GetWindowRect gives screen coordinates; converting to the parent's client area makes the
    // result comparable with GetClientRect and with the layout area.
    child->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// Dispatches queued messages on this thread, at most 200, so the size and layout work that
// SetWindowPos leaves queued is done before a test reads positions; the cap bounds the loop even
// if messages keep arriving.
void Pump()
{
    MSG msg;
    for (int i = 0; i < 200 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// A dialog whose tree is an edit over a list, with OK and Cancel at the bottom right.
class LayoutDialog : public ETSLayoutDialog {
public:
    // section names the profile section where the window placement is kept (nullptr keeps none, as
    // the placement test checks); gripper asks for the sizing status bar checked in the gripper
    // tests.
    explicit LayoutDialog(const char* section = nullptr, bool gripper = false)
        : ETSLayoutDialog(IDD_LAYOUT, nullptr, section, gripper)
    {
    }
    // applied counts ApplyLayout calls and lastArea keeps the last area passed in, so tests can
    // see whether the base laid out and with which rectangle.
    int applied = 0;
    CRect lastArea;

    BOOL OnInitDialog() override
    {
        ETSLayoutDialog::OnInitDialog();
        // Hides the template's controls that this tree does not place; every id here must exist in
        // IDD_LAYOUT, since a null GetDlgItem would be dereferenced.
        for (int id : {IDC_L_PUSH, IDC_L_CHECK, IDC_L_GROUP, IDC_L_TAB, IDC_L_COMBO, IDC_L_SIMPLE})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        // The root stacks its items top to bottom; the first test expects 5 pixels between the
        // edit, the list and the button row.
        LayoutPanePtr root = CreateRootPane(LayoutVertical, 5, 0);
        // Fixed height: the first test checks that the edit keeps the height it had after creation
        // at every size while spanning the full width.
        root.AddItem(NewItem(IDC_L_EDIT, LayoutFixedHeight, 0, 0, 60, -1));
        // Greedy: the list takes all height left over, running from 5 below the edit to 5 above
        // the buttons.
        root.AddItem(NewItem(IDC_L_LIST, LayoutGreedy, 0, 0, 60, 40));
        LayoutPanePtr buttons = NewPane(LayoutHorizontal, LayoutFixedHeight, 5, 0);
        // The growing spacer takes the row's spare width, pushing OK and Cancel against the right
        // edge.
        buttons.AddItem(NewGrowingSpacer(LayoutHorizontal));
        buttons.AddItem(NewItem(IDOK, LayoutFixedWidth | LayoutFixedHeight));
        buttons.AddItem(NewItem(IDCANCEL, LayoutFixedWidth | LayoutFixedHeight));
        root.AddPane(buttons);
        // Relayout runs only after the whole tree is built; the first test reads the OK button's
        // size right after Create and relies on this first layout.
        Relayout();
        return TRUE;
    }
    // Records the call and then hands the area to ResizeRoot; the base passes the client area less
    // the root borders, which the first test checks as the client deflated by 5.
    void ApplyLayout(CRect area) override
    {
        ++applied;
        lastArea = area;
        ResizeRoot(area);
    }
};

} // namespace

TEST(LayoutDialog, ControlsFollowTheDialogsSize)
{
    LayoutDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
    dlg.ShowWindow(SW_SHOWNA);
    CRect ok0 = ChildRect(dlg, IDOK);
    // Both buttons are fixed in width and height, so this size must hold at every later window
    // size.
    const CSize button = ok0.Size();
    const int editHeight = ChildRect(dlg, IDC_L_EDIT).Height();

    // Grow, shrink and odd sizes; e.g. a client of 384 by 262 gives the area (5, 5, 379, 257), so
    // Cancel must end at x 379 and y 257.
    const CSize sizes[] = {{400, 300}, {250, 200}, {600, 450}, {321, 257}};
    for (CSize s : sizes) {
        // The size is the outer window size; SWP_NOMOVE makes the 0, 0 position ignored.
        dlg.SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        CRect client;
        dlg.GetClientRect(&client);
        CRect area = client;
        area.DeflateRect(5, 5);
        EXPECT_EQ(dlg.lastArea, area);
        CRect edit = ChildRect(dlg, IDC_L_EDIT), list = ChildRect(dlg, IDC_L_LIST);
        CRect ok = ChildRect(dlg, IDOK), cancel = ChildRect(dlg, IDCANCEL);
        EXPECT_EQ(edit, CRect(area.left, area.top, area.right, area.top + editHeight)) << s.cx << "x" << s.cy;
        EXPECT_EQ(list.left, area.left);
        EXPECT_EQ(list.right, area.right);
        EXPECT_EQ(list.top, edit.bottom + 5);
        // The list's bottom meets the button row less the gap, so all spare height goes to the
        // list and none to the edit.
        EXPECT_EQ(list.bottom, ok.top - 5);
        EXPECT_EQ(cancel, CRect(area.right - button.cx, area.bottom - button.cy, area.right, area.bottom));
        // OK shares Cancel's top and ends 5 left of it; with buttons 75 wide and Cancel starting
        // at 300, OK spans 220 to 295.
        EXPECT_EQ(ok, CRect(cancel.left - 5 - button.cx, cancel.top, cancel.left - 5, cancel.bottom));
    }

    // A size message of 0 by 0 (minimised) lays nothing out.
    int applied = dlg.applied;
    // SIZE_MINIMIZED with an lParam of 0 is a 0 by 0 size; an unchanged count shows ApplyLayout
    // was skipped.
    dlg.SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(dlg.applied, applied);
    dlg.DestroyWindow();
}

TEST(LayoutDialog, KeptAtLeastAsLargeAsItsTree)
{
    LayoutDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
    CRect wr, client;
    dlg.GetWindowRect(&wr);
    dlg.GetClientRect(&client);
    // The difference between window and client size is the frame (borders and caption) the minimum
    // track size must add to the tree's own minimum.
    const CSize frame(wr.Width() - client.Width(), wr.Height() - client.Height());

    MINMAXINFO mmi = {};
    // Sent directly with a zeroed structure; the handler answers the tree minimum plus frame plus
    // 10 (5 of border on each side), e.g. MinWidth 150 and frame 16 give 176.
    dlg.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    LayoutPanePtr root = dlg.GetRootPane();
    ASSERT_TRUE(root);
    EXPECT_EQ(mmi.ptMinTrackSize.x, root->MinWidth() + frame.cx + 10);
    EXPECT_EQ(mmi.ptMinTrackSize.y, root->MinHeight() + frame.cy + 10);
    // The flag is set to 1 by the first WM_GETMINMAXINFO, and the next request is expected to
    // return the same values.
    EXPECT_EQ(dlg.m_bMinMaxInfoInited, 1);
    // Later requests are answered from the first one.
    MINMAXINFO again = {};
    dlg.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&again);
    EXPECT_EQ(again.ptMinTrackSize.x, mmi.ptMinTrackSize.x);
    EXPECT_EQ(again.ptMinTrackSize.y, mmi.ptMinTrackSize.y);

    // Made too small, the next layout widens it back to its minimum.
    dlg.SetWindowPos(nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // After the pump the window is expected at exactly the minimum track size, not the 40 by 30
    // asked for.
    Pump();
    dlg.GetWindowRect(&wr);
    EXPECT_EQ(wr.Width(), mmi.ptMinTrackSize.x);
    EXPECT_EQ(wr.Height(), mmi.ptMinTrackSize.y);
    dlg.DestroyWindow();
}

namespace {

// With a registry key set, the app's profile calls read and write
// HKEY_CURRENT_USER\Software\<key>\<application name> instead of an INI file.
class PlacementApp : public CWinApp {
public:
    PlacementApp() : CWinApp("Layout Placement Test") { SetRegistryKey("Vindalex Tests"); }
};

// Builds that same registry path by hand so a test can check the registry directly, bypassing the
// app's profile calls.
CString PlacementKey(const char* section)
{
    return CString("Software\\Vindalex Tests\\Layout Placement Test\\") + section;
}

// True only when the section's key opens and holds a WindowPlacement value; a missing key counts
// as no value.
bool ValueExists(const char* section)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, PlacementKey(section), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool found = ::RegQueryValueExA(key, "WindowPlacement", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return found;
}

} // namespace

TEST(LayoutDialog, WindowPlacementRoundTrips)
{
    PlacementApp app;
    // A null entry name deletes the whole section, so a value left by an earlier run cannot decide
    // this test.
    app.WriteProfileString("LayoutPlacement", nullptr, nullptr);
    CRect placed(30, 40, 430, 340);
    {
        LayoutDialog dlg("LayoutPlacement");
        ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
        // MoveWindow sets the normal position, which the destruction below is expected to store as
        // the section's WindowPlacement.
        dlg.MoveWindow(&placed);
        dlg.DestroyWindow();
    }
    BYTE* data = nullptr;
    UINT bytes = 0;
    // GetProfileBinary allocates the buffer with new[], hence the delete[] after copying out of
    // it.
    ASSERT_TRUE(app.GetProfileBinary("LayoutPlacement", "WindowPlacement", &data, &bytes));
    // 44 bytes is the size of a WINDOWPLACEMENT, so the memcpy below reads only stored bytes.
    ASSERT_EQ(bytes, 44u);
    WINDOWPLACEMENT wp;
    memcpy(&wp, data, sizeof wp);
    delete[] data;
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWNORMAL);
    EXPECT_EQ(CRect(wp.rcNormalPosition), placed);

    // The next dialog of that section starts where the last one was.
    {
        LayoutDialog dlg("LayoutPlacement");
        ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
        CRect r;
        dlg.GetWindowRect(&r);
        EXPECT_EQ(r, placed);
        // Minimised when it goes: stored as shown normally.
        dlg.ShowWindow(SW_MINIMIZE);
        dlg.DestroyWindow();
    }
    ASSERT_TRUE(app.GetProfileBinary("LayoutPlacement", "WindowPlacement", &data, &bytes));
    memcpy(&wp, data, sizeof wp);
    delete[] data;
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWNORMAL);

    // A value of any other length is ignored.
    BYTE shortValue[40] = {};
    // Forty zero bytes: a length other than 44 must be ignored, so the dialog is expected away
    // from the stored rectangle but with a positive width.
    app.WriteProfileBinary("LayoutPlacement", "WindowPlacement", shortValue, sizeof shortValue);
    {
        LayoutDialog dlg("LayoutPlacement");
        ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
        CRect r;
        dlg.GetWindowRect(&r);
        EXPECT_NE(r, placed);
        EXPECT_GT(r.Width(), 0);
        dlg.DestroyWindow();
    }

    // A dialog without a section keeps nothing.
    app.WriteProfileString("LayoutPlacement", nullptr, nullptr);
    {
        LayoutDialog dlg;
        ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
        dlg.DestroyWindow();
    }
    // Both the named section and an empty section name are checked, so the value was written under
    // neither.
    EXPECT_FALSE(ValueExists("LayoutPlacement"));
    EXPECT_FALSE(ValueExists(""));
}

TEST(LayoutDialog, GripperStatusBarSitsBelowTheLayout)
{
    LayoutDialog dlg(nullptr, true);
    ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
    dlg.ShowWindow(SW_SHOWNA);
    dlg.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    // With gripper set, the dialog creates a status bar with the standard status bar id.
    ASSERT_NE(dlg.m_StatusBar.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.m_StatusBar.GetDlgCtrlID(), AFX_IDW_STATUS_BAR);
    CRect client, bar;
    dlg.GetClientRect(&client);
    dlg.m_StatusBar.GetWindowRect(&bar);
    dlg.ScreenToClient(&bar);
    // The bar spans the whole client width and sits flush with its bottom edge.
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.Width(), client.Width());
    // The layout area ends (bar height - root border - 5) above the client's bottom.
    EXPECT_EQ(dlg.LayoutArea().bottom, client.bottom - (bar.Height() - 5 - 5));
    // OK ends at least the bar's height less 5 above the client's bottom, so the bar never covers
    // the buttons.
    EXPECT_LE(ChildRect(dlg, IDOK).bottom, client.bottom - (bar.Height() - 5));
    dlg.DestroyWindow();
}

TEST(LayoutDialog, EraseLeavesPlainButtonsAndTabStripsAlone)
{
    // A bare dialog without a tree: only EraseBackground is under test here.
    ETSLayoutDialog dlg(IDD_LAYOUT, nullptr, nullptr, false);
    ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
    CTabCtrl* tab = static_cast<CTabCtrl*>(dlg.GetDlgItem(IDC_L_TAB));
    // One item gives the tab control a strip of tabs and a separate page area below it, which the
    // last two checks tell apart.
    tab->InsertItem(0, "One");
    // Hidden controls must count as absent; IDOK is hidden here and checked at its centre below.
    for (int id : {IDC_L_EDIT, IDC_L_LIST, IDC_L_COMBO, IDC_L_SIMPLE, IDOK})
        dlg.GetDlgItem(id)->ShowWindow(SW_HIDE);
    CRect client;
    dlg.GetClientRect(&client);
    const COLORREF marker = RGB(1, 2, 3);
    // Every pixel is first set to the marker colour: what EraseBackground leaves keeps it, what it
    // paints turns to the 3D face colour.
    CMemDC dc(nullptr, client.Width(), client.Height());
    dc.FillSolidRect(&client, marker);
    dlg.EraseBackground(&dc);

    auto centre = [&](int id) { return ChildRect(dlg, id).CenterPoint(); };
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    EXPECT_EQ(dc.GetPixel(1, 1), face);                    // the dialog's own background
    EXPECT_EQ(dc.GetPixel(centre(IDC_L_PUSH)), marker);    // a push button paints itself
    EXPECT_EQ(dc.GetPixel(centre(IDCANCEL)), marker);
    EXPECT_EQ(dc.GetPixel(centre(IDC_L_CHECK)), face);     // a check box shows the background
    EXPECT_EQ(dc.GetPixel(centre(IDC_L_GROUP)), face);     // so does a group box
    EXPECT_EQ(dc.GetPixel(centre(IDOK)), face);            // a hidden control is no control
    CRect tabRect = ChildRect(dlg, IDC_L_TAB), page = tabRect;
    // AdjustRect with FALSE shrinks the tab's window rectangle to its display (page) area.
    tab->AdjustRect(FALSE, &page);
    EXPECT_EQ(dc.GetPixel(page.CenterPoint()), face);           // the page area is ours to paint
    EXPECT_EQ(dc.GetPixel(tabRect.left + 2, tabRect.top + 2), marker);  // the strip is the tab's
    dlg.DestroyWindow();
}

namespace {

class LayoutPage : public ETSLayoutPropertyPage {
public:
    LayoutPage() : ETSLayoutPropertyPage(IDD_LAYOUT_PAGE) {}
    BOOL OnInitDialog() override
    {
        ETSLayoutPropertyPage::OnInitDialog();
        // Same tree shape as the dialog's; the sheet test checks that the list ends 5 pixels
        // inside the page's client area.
        LayoutPanePtr root = CreateRootPane(LayoutVertical, 5, 0);
        root.AddItem(NewItem(IDC_L_EDIT, LayoutFixedHeight, 0, 0, 40, -1));
        root.AddItem(NewItem(IDC_L_LIST, LayoutGreedy, 0, 0, 40, 30));
        Relayout();
        return TRUE;
    }
    void ApplyLayout(CRect area) override { ResizeRoot(area); }
};

} // namespace

TEST(LayoutPropertySheet, PageFollowsTheSheet)
{
    LayoutPage page;
    ETSLayoutPropertySheet sheet("Sheet", nullptr, 0, nullptr, true);
    sheet.AddPage(&page);
    // Asked before Create, so the modeless sheet gets the OK button the loop below looks up.
    sheet.ModelessWithButtons();
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    EXPECT_TRUE(sheet.GetStyle() & WS_THICKFRAME);  // a layout sheet can be sized
    EXPECT_TRUE(sheet.GetStyle() & WS_CLIPCHILDREN);
    sheet.ShowWindow(SW_SHOWNA);
    // The first page must already exist once the sheet is shown, since its rectangle is compared
    // below.
    ASSERT_NE(page.m_hWnd, nullptr);
    ASSERT_TRUE(sheet.GetRootPane());

    for (CSize s : {CSize(500, 400), CSize(650, 480)}) {
        sheet.SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        CTabCtrl* tab = sheet.GetTabControl();
        ASSERT_NE(tab, nullptr) << "the sheet has no tab control";
        CRect tr;
        tab->GetWindowRect(&tr);
        sheet.ScreenToClient(&tr);
        CRect display = tr;
        tab->AdjustRect(FALSE, &display);
        // m_rcPage follows the tab's display area in sheet client coordinates at each size.
        EXPECT_EQ(sheet.m_rcPage, display);
        CRect pr;
        page.GetWindowRect(&pr);
        sheet.ScreenToClient(&pr);
        // The page is placed over exactly that display area.
        EXPECT_EQ(pr, display) << s.cx;
        // The page laid its own controls out.
        CRect client;
        page.GetClientRect(&client);
        CRect list = ChildRect(page, IDC_L_LIST);
        EXPECT_EQ(list.right, client.right - 5);
        EXPECT_EQ(list.bottom, client.bottom - 5);
        // Buttons stay at the bottom right, above the status bar's room.
        CRect okr = ChildRect(sheet, IDOK), sheetClient;
        sheet.GetClientRect(&sheetClient);
        EXPECT_GT(okr.top, tr.bottom);
        EXPECT_LT(okr.bottom, sheetClient.bottom);
    }

    MINMAXINFO mmi = {};
    sheet.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    // The sheet's minimum track size is at least its starting size m_rcStart.
    EXPECT_GE(mmi.ptMinTrackSize.x, sheet.m_rcStart.Width());
    EXPECT_GE(mmi.ptMinTrackSize.y, sheet.m_rcStart.Height());
    sheet.DestroyWindow();
    // Destroying the sheet releases its root pane.
    EXPECT_FALSE(sheet.GetRootPane());
}

TEST(LayoutPropertySheet, LockedPageRefusesOutsideMoves)
{
    LayoutPage page;
    // A plain CPropertySheet, so only the page's own lock is being tested.
    CPropertySheet sheet("Plain");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    CRect before;
    page.GetWindowRect(&before);
    // With m_bLockMove set the page refuses the SetWindowPos call and keeps its rectangle;
    // cleared, the same call sets its width to 20.
    page.m_bLockMove = true;
    page.SetWindowPos(nullptr, 3, 3, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect after;
    page.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    page.m_bLockMove = false;
    page.SetWindowPos(nullptr, 3, 3, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    page.GetWindowRect(&after);
    EXPECT_EQ(after.Width(), 20);
    sheet.DestroyWindow();
}

namespace {

class LayoutBar : public ETSLayoutDialogBar {
public:
    bool built = false;
    // Called by the base during Create (built is checked right after); returning true keeps the
    // tree.
    bool InitLayout() override
    {
        built = true;
        // Horizontal root: the edit stretches and the fixed push button ends the row on the right,
        // 5 pixels after the edit.
        LayoutPanePtr root = CreateRootPane(LayoutHorizontal, 5, 0);
        root.AddItem(NewItem(IDC_L_EDIT, LayoutFixedHeight, 0, 0, 40, -1));
        root.AddItem(NewItem(IDC_L_PUSH, LayoutFixedWidth | LayoutFixedHeight));
        return true;
    }
    void ApplyLayout(CRect area) override { ResizeRoot(area); }
};

class LayoutForm : public ETSLayoutFormView {
public:
    LayoutForm() : ETSLayoutFormView(IDD_LAYOUT_FORM) {}
    // The base's initial update runs first, then the tree is built and laid out once.
    void OnInitialUpdate() override
    {
        ETSLayoutFormView::OnInitialUpdate();
        LayoutPanePtr root = CreateRootPane(LayoutVertical, 5, 0);
        root.AddItem(NewItem(IDC_L_EDIT, LayoutFixedHeight, 0, 0, 40, -1));
        root.AddItem(NewItem(IDC_L_LIST, LayoutGreedy, 0, 0, 40, 30));
        Relayout();
    }
    void ApplyLayout(CRect area) override { ResizeRoot(area); }
};

} // namespace

TEST(LayoutDialogBar, BuildsOnInitAndKeepsAMarginWhenFloating)
{
    CWnd frame;
    // A 500 by 300 popup hosts the control bar so AfxRepositionBars has a client area to divide.
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    LayoutBar bar;
    // No root borders on a bar before Create, so docked, its layout area is its whole client area.
    EXPECT_EQ(bar.m_sizeRootBorders, CSize(0, 0));
    ASSERT_TRUE(bar.Create(&frame, IDD_LAYOUT_BAR, CBRS_TOP | WS_VISIBLE, AFX_IDW_CONTROLBAR_FIRST + 1));
    EXPECT_TRUE(bar.built);
    // Docks the top bar and stretches it across the frame's full 500-pixel width.
    AfxRepositionBars(&frame);
    Pump();
    CRect client;
    bar.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 500);  // stretched along the top
    EXPECT_EQ(bar.LayoutArea(), client);
    CRect push = ChildRect(bar, IDC_L_PUSH), edit = ChildRect(bar, IDC_L_EDIT);
    EXPECT_EQ(push.right, client.right);
    EXPECT_EQ(edit.left, 0);
    EXPECT_EQ(edit.right, push.left - 5);

    // Set directly to take the floating branch: the layout area becomes the client less 4 on each
    // side, e.g. (0, 0, 500, 40) becomes (4, 4, 496, 36).
    bar.m_bFloating = TRUE;
    CRect inner = client;
    inner.DeflateRect(4, 4);
    EXPECT_EQ(bar.LayoutArea(), inner);
    // The dynamic size keeps at least what the tree needs.
    CSize dyn = bar.CalcDynamicLayout(-1, LM_HORZ);
    EXPECT_GE(dyn.cx, bar.GetRootPane()->MinWidth());
    bar.DestroyWindow();
    frame.DestroyWindow();
}

TEST(LayoutFormView, LaysOutOnSize)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    LayoutForm form;
    ASSERT_TRUE(form.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 0xE900));
    // The resize to 400 by 250 must lay the form out again, with the list ending 5 inside the new
    // client area.
    form.MoveWindow(0, 0, 400, 250);
    Pump();
    CRect client;
    form.GetClientRect(&client);
    CRect list = ChildRect(form, IDC_L_LIST);
    EXPECT_EQ(list, CRect(5, ChildRect(form, IDC_L_EDIT).bottom + 5, client.right - 5, client.bottom - 5));
    EXPECT_EQ(form.GetTotalSize(), client.Size());  // the form never scrolls
    // The derived class reports its base's runtime class name.
    EXPECT_STREQ(form.GetRuntimeClass()->m_lpszClassName, "ETSLayoutFormView");
    form.DestroyWindow();
    frame.DestroyWindow();
}

namespace {

// Refuses the creation of status bars on this thread while it lives.
class NoStatusBars {
public:
    // The hook is on this thread only and is removed by the destructor; s_hook is static, so only
    // one instance may live at a time.
    NoStatusBars() { s_hook = ::SetWindowsHookExA(WH_CBT, Hook, nullptr, ::GetCurrentThreadId()); }
    ~NoStatusBars() { ::UnhookWindowsHookEx(s_hook); }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // Returning nonzero from a CBT hook on HCBT_CREATEWND stops that window's creation; all
        // other windows go on to the next hook.
        if (code == HCBT_CREATEWND) {
            char cls[64] = {};
            ::GetClassNameA(reinterpret_cast<HWND>(wParam), cls, sizeof cls);
            // Compared without case against the common status bar class name.
            if (lstrcmpiA(cls, STATUSCLASSNAMEA) == 0)
                return 1;
        }
        return ::CallNextHookEx(s_hook, code, wParam, lParam);
    }
    static HHOOK s_hook;
};
HHOOK NoStatusBars::s_hook = nullptr;

} // namespace

TEST(LayoutDialog, MissingStatusBarIsReportedOnceAndTheDialogCarriesOn)
{
    std::vector<std::string> boxes;
    // Catches each message box's text instead of showing it and answers IDOK, so the test never
    // blocks.
    AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, LPCTSTR text, LPCTSTR, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    {
        NoStatusBars refuse;
        LayoutDialog dlg(nullptr, true);
        ASSERT_TRUE(dlg.Create(IDD_LAYOUT));
        // The bar's creation was refused, so the dialog has no status bar window.
        EXPECT_EQ(dlg.m_StatusBar.GetSafeHwnd(), nullptr);
        dlg.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
        CRect client;
        dlg.GetClientRect(&client);
        // Without a bar the layout reaches the normal 5-pixel border, as if no gripper had been
        // asked for.
        EXPECT_EQ(ChildRect(dlg, IDCANCEL).bottom, client.bottom - 5);  // laid out without the bar
        dlg.DestroyWindow();
    }
    // The previous hook is put back before the box count is checked.
    AfxSetMessageBoxHook(std::move(previous));
    // Exactly one box, although the dialog was created, resized and laid out again without its
    // bar.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error - Statusbar");
}

TEST(LayoutPropertySheet, WizardPagesAreLockedAndFinishSitsOnNext)
{
    LayoutPage one, two;
    ETSLayoutPropertySheet sheet("Wizard", nullptr, 0, nullptr, false);
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    // Wizard mode must be set before Create.
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    sheet.ShowWindow(SW_SHOWNA);
    sheet.SetWindowPos(nullptr, 0, 0, 520, 420, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    // Pages of a wizard layout sheet are locked, so only the sheet's layout places them.
    EXPECT_TRUE(one.m_bLockMove);
    CRect page;
    one.GetWindowRect(&page);
    sheet.ScreenToClient(&page);
    EXPECT_EQ(page, sheet.m_rcPage);
    // Only the layout moves a locked page.
    one.SetWindowPos(nullptr, 1, 1, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect still;
    one.GetWindowRect(&still);
    sheet.ScreenToClient(&still);
    EXPECT_EQ(still, page);
    // When both button ids exist, the second must occupy exactly the first's rectangle.
    if (sheet.GetDlgItem(12324) && sheet.GetDlgItem(12325))
        EXPECT_EQ(ChildRect(sheet, 12325), ChildRect(sheet, 12324));
    // The next page is put in the page area when it becomes active.
    sheet.PressButton(PSBTN_NEXT);
    Pump();
    ASSERT_NE(two.m_hWnd, nullptr);
    CRect second;
    two.GetWindowRect(&second);
    sheet.ScreenToClient(&second);
    EXPECT_EQ(second, sheet.m_rcPage);
    EXPECT_TRUE(two.m_bLockMove);
    sheet.DestroyWindow();
}
