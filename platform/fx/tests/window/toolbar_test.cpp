// Tool bars as real windows: buttons from a TOOLBAR resource, their place
// at the top of a frame, clicks reaching the parent's command map, update
// handlers deciding their states, tool tips from the command strings.
#include "fx/fxwin.h"
#include "toolbar_ids.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A top-level window with command and update handlers for some of the bar's ids.
class Frame : public CWnd {
public:
    // Creates a real, visible top-level window of a freshly registered plain class, 400 by 300 at
    // (10, 10), so each bar in these tests has a parent HWND and a client area to lay itself out
    // in.
    Frame()
    {
        CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
                 nullptr, nullptr);
    }
    // Destroys the window only while it still exists, so a test that has already destroyed it does
    // not destroy it a second time.
    ~Frame() override
    {
        if (m_hWnd)
            DestroyWindow();
    }

    // The command ids the handlers received, in arrival order; the click test compares the whole
    // sequence.
    std::vector<UINT> commands;
    // Read by OnUpdateOpen: while FALSE, every update pass greys the Open button.
    BOOL openEnabled = FALSE;
    // Passed straight to SetCheck: 0 leaves Save unchecked, 1 checks it, 2 makes it indeterminate,
    // as the update cases expect.
    int saveCheck = 1;

protected:
    // Each command handler only records its id, so a test sees exactly which buttons reached the
    // command map.
    void OnOpen() { commands.push_back(ID_TB_OPEN); }
    void OnSave() { commands.push_back(ID_TB_SAVE); }
    void OnPrint() { commands.push_back(ID_TB_PRINT); }
    // The update handlers decide Open's enabled state and Save's check state from the two fields
    // above, on every update pass.
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(openEnabled); }
    void OnUpdateSave(CCmdUI* ui) { ui->SetCheck(saveCheck); }
    DECLARE_MESSAGE_MAP()
};

// ID_TB_PRINT has a command handler but no update handler; ID_TB_NOTIP has neither.
BEGIN_MESSAGE_MAP(Frame, CWnd)
    ON_COMMAND(ID_TB_OPEN, OnOpen)
    ON_COMMAND(ID_TB_SAVE, OnSave)
    ON_COMMAND(ID_TB_PRINT, OnPrint)
    ON_UPDATE_COMMAND_UI(ID_TB_OPEN, OnUpdateOpen)
    ON_UPDATE_COMMAND_UI(ID_TB_SAVE, OnUpdateSave)
END_MESSAGE_MAP()

CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Presses and releases the left button at the centre of the item's rectangle, preceded by a move
// there as a real pointer would make, all sent synchronously. The queue is then drained, so
// anything the control posted meanwhile is handled before the test looks at frame.commands.
void Click(CToolBar& bar, int index)
{
    CRect r;
    bar.GetItemRect(index, &r);
    CPoint c = Centre(r);
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    fxtest::DrainQueue();
}

// Four plain buttons without a separator, so index i is kFourIds[i]: Open 0, Save 1, Print 2,
// NoTip 3.
const UINT kFourIds[] = {ID_TB_OPEN, ID_TB_SAVE, ID_TB_PRINT, ID_TB_NOTIP};

} // namespace

TEST(ToolBar, LoadToolBarGivesTheResourceButtonsInOrder)
{
    Frame frame;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TB_MAIN));
    // The bar stays permanently attached to its own window, so a lookup by handle returns this
    // object.
    EXPECT_EQ(CWnd::FromHandlePermanent(bar.m_hWnd), &bar);
    // Create with no explicit id gives the bar AFX_IDW_TOOLBAR.
    EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_TOOLBAR);
    // With no CBRS_ side given, the bar is aligned to the top.
    EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_TOP);
    EXPECT_FALSE(bar.GetStyle() & CBRS_GRIPPER) << "bar styles stay out of the window style";

    ASSERT_EQ(bar.GetCount(), 3);
    // The resource holds Open, a separator and Save; Print is absent, so CommandToIndex finds no
    // index for it further down.
    const struct {
        UINT id;
        UINT style;
        int image;
    } expected[] = {{ID_TB_OPEN, TBBS_BUTTON, 0}, {ID_SEPARATOR, TBBS_SEPARATOR, -1}, {ID_TB_SAVE, TBBS_BUTTON, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.GetItemID(i), expected[i].id);
        EXPECT_EQ(bar.GetButtonStyle(i), expected[i].style);
        // Sentinel values, so each comparison proves that GetButtonInfo wrote the field.
        UINT id = 99, style = 99;
        int image = -5;
        bar.GetButtonInfo(i, id, style, image);
        EXPECT_EQ(id, expected[i].id);
        EXPECT_EQ(style, expected[i].style);
        // The separator's image is left unchecked; only the two buttons' image indexes (0 and 1)
        // are compared.
        if (expected[i].image >= 0) {
            EXPECT_EQ(image, expected[i].image);
        }
    }
    EXPECT_EQ(bar.CommandToIndex(ID_TB_OPEN), 0);
    EXPECT_EQ(bar.CommandToIndex(ID_TB_SAVE), 2);
    EXPECT_EQ(bar.CommandToIndex(ID_TB_PRINT), -1);
    // Index 7 lies past the three items; it reads as a separator rather than as a failure.
    EXPECT_EQ(bar.GetItemID(7), (UINT)ID_SEPARATOR) << "out of range";
    // The image size comes from the resource: 16 by 15.
    EXPECT_EQ(bar.m_sizeImage, CSize(16, 15));

    // Buttons lie left to right on one row, the separator between them.
    CRect r0, r1, r2, none;
    bar.GetItemRect(0, &r0);
    bar.GetItemRect(1, &r1);
    bar.GetItemRect(2, &r2);
    // Index 3 is one past the last item, so its rectangle stays empty.
    bar.GetItemRect(3, &none);
    EXPECT_TRUE(none.IsRectEmpty());
    // A button is its image plus padding: at least 16 + 7 = 23 wide and 15 + 6 = 21 high.
    EXPECT_GE(r0.Width(), 16 + 7);
    EXPECT_GE(r0.Height(), 15 + 6);
    EXPECT_EQ(r0.right, r1.left);
    EXPECT_EQ(r1.right, r2.left);
    EXPECT_EQ(r0.top, r2.top);
    EXPECT_EQ(r0.Width(), r2.Width());
    EXPECT_GT(r1.Width(), 0);
    // The separator takes up a gap narrower than a button, but not zero.
    EXPECT_LT(r1.Width(), r0.Width());
}

// After a good load, every kind of bad resource must fail without touching the three buttons
// already there.
TEST(ToolBar, ABrokenOrMissingResourceFailsAndLeavesTheButtons)
{
    Frame frame;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TB_MAIN));
    const struct {
        UINT id;
        const char* what;
    } cases[] = {
        {IDR_TB_MISSING, "no resource at all"},
        {IDR_TB_NOBITMAP, "no bitmap of the same id"},
        {IDR_TB_TRUNCATED, "more ids announced than present"},
        {IDR_TB_VERSION2, "unknown version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(bar.LoadToolBar(c.id));
        EXPECT_EQ(bar.GetCount(), 3);
        EXPECT_EQ(bar.GetItemID(2), (UINT)ID_TB_SAVE);
    }
    // Loading only a bitmap fails the same way when the id has none.
    EXPECT_FALSE(bar.LoadBitmap(IDR_TB_MISSING));

    // A bar whose window was never created cannot load buttons, and creation needs a parent.
    CToolBar notCreated;
    EXPECT_FALSE(notCreated.LoadToolBar(IDR_TB_MAIN));
    EXPECT_FALSE(notCreated.Create(nullptr));
}

TEST(ToolBar, SitsAtTheTopOfTheFrameAndWrapsWhenNarrow)
{
    Frame frame;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TB_MAIN));

    CRect client;
    frame.GetClientRect(&client);
    // Docked horizontally and stretched: as wide as the frame's client area, and one row tall,
    // between one and two button heights.
    CSize horz = bar.CalcFixedLayout(TRUE, TRUE);
    EXPECT_GT(horz.cy, 0);
    EXPECT_EQ(horz.cx, client.Width()) << "stretched across the frame";
    CRect r0;
    bar.GetItemRect(0, &r0);
    EXPECT_GE(horz.cy, r0.Height());
    EXPECT_LT(horz.cy, 2 * r0.Height()) << "one row";

    // Places the bar across the top of the client area and returns what is left below it: for a
    // client width W and bar height h, the bar gets (0, 0, W, h) and the rest is (0, h, W,
    // bottom).
    CRect rest = AfxRepositionBars(&frame);
    CRect placed;
    bar.GetWindowRect(&placed);
    frame.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(0, 0, client.Width(), horz.cy));
    EXPECT_EQ(rest, CRect(0, horz.cy, client.right, client.bottom));

    // Standing: one button per row.
    CSize vert = bar.CalcFixedLayout(FALSE, FALSE);
    // Vertical fixed layout puts one button on each row, so it is at least two buttons tall and
    // narrower than two buttons.
    EXPECT_GE(vert.cy, 2 * r0.Height());
    EXPECT_LT(vert.cx, 2 * r0.Width());

    // Free length: the natural row, and rows of at most the given width.
    CSize wide = bar.CalcDynamicLayout(-1, LM_HORZ);
    // A width of one button plus 2 fits a single button per row. LM_COMMIT writes those row breaks
    // into the buttons as TBBS_WRAPPED, and the next fixed layout clears them again.
    CSize narrow = bar.CalcDynamicLayout(r0.Width() + 2, LM_HORZ | LM_COMMIT);
    EXPECT_GT(wide.cx, 2 * r0.Width());
    EXPECT_EQ(wide.cy, horz.cy);
    EXPECT_LE(narrow.cx, r0.Width() + 2);
    EXPECT_GE(narrow.cy, 2 * r0.Height());
    EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_WRAPPED) << "committed rows are the control's rows";
    bar.CalcFixedLayout(TRUE, TRUE);
    EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_WRAPPED);

    // SetHeight fixes the docked height.
    bar.SetHeight(40);
    // Once set, the height overrides the computed row height when docked.
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cy, 40);
}

TEST(ToolBar, ClickingAButtonSendsItsCommandToTheParent)
{
    Frame frame;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TB_MAIN));
    // Lays the bar out inside the frame before clicking, so the item rectangles Click aims at are
    // final.
    AfxRepositionBars(&frame);

    Click(bar, 2);
    EXPECT_EQ(frame.commands, std::vector<UINT>{ID_TB_SAVE});
    Click(bar, 0);
    EXPECT_EQ(frame.commands, (std::vector<UINT>{ID_TB_SAVE, ID_TB_OPEN}));

    // A disabled button and the separator send nothing.
    frame.commands.clear();
    // Disabling Open by its bar style; index 1 is the separator, which has no command.
    bar.SetButtonStyle(0, TBBS_BUTTON | TBBS_DISABLED);
    Click(bar, 0);
    Click(bar, 1);
    EXPECT_TRUE(frame.commands.empty());
}

TEST(ToolBar, UpdateHandlersSetTheButtonStates)
{
    Frame frame;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    // Four buttons with no resource bitmap, so every state comes from the update pass alone.
    ASSERT_TRUE(bar.SetButtons(kFourIds, 4));
    ASSERT_EQ(bar.GetCount(), 4);

    // Open: update handler disables it; Save: handler checks it; Print: a
    // command handler only; NoTip: nothing at all.
    const struct {
        // Each case gives the disable-if-no-handler flag, the check value for Save, and the style
        // each button should end with. For example, with TRUE and 2, Save becomes an indeterminate
        // check box, Print stays 0 because it has a command handler, and NoTip is greyed because
        // it has no handler at all.
        BOOL disableIfNoHandler;
        int saveCheck;
        UINT open, save, print, notip;
    } cases[] = {
        {FALSE, 1, TBBS_DISABLED, TBBS_CHECKBOX | TBBS_CHECKED, 0, 0},
        {TRUE, 1, TBBS_DISABLED, TBBS_CHECKBOX | TBBS_CHECKED, 0, TBBS_DISABLED},
        {TRUE, 2, TBBS_DISABLED, TBBS_CHECKBOX | TBBS_INDETERMINATE, 0, TBBS_DISABLED},
        {TRUE, 0, TBBS_DISABLED, TBBS_CHECKBOX, 0, TBBS_DISABLED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disable " << c.disableIfNoHandler << " check " << c.saveCheck);
        // The buttons are reset for each case, so states from the previous case cannot carry over
        // into this one.
        ASSERT_TRUE(bar.SetButtons(kFourIds, 4));
        frame.saveCheck = c.saveCheck;
        bar.UpdateButtons(&frame, c.disableIfNoHandler);
        EXPECT_EQ(bar.GetButtonStyle(0), c.open);
        EXPECT_EQ(bar.GetButtonStyle(1), c.save);
        EXPECT_EQ(bar.GetButtonStyle(2), c.print);
        EXPECT_EQ(bar.GetButtonStyle(3), c.notip);
        // The control's own state agrees with the bar style: Open is greyed in the control too.
        EXPECT_EQ(bar.GetToolBarCtrl().IsButtonEnabled(ID_TB_OPEN), FALSE);
    }

    // The idle update reaches the bar's parent the same way, and the
    // virtual entry point too; an enabled handler enables again.
    frame.openEnabled = TRUE;
    frame.saveCheck = 0;
    ASSERT_TRUE(bar.SetButtons(kFourIds, 4));
    // Open is greyed first, so its plain style after the idle message proves that the update
    // handler enabled it; NoTip greyed shows that wParam TRUE acts like disableIfNoHandler.
    bar.SetButtonStyle(0, TBBS_BUTTON | TBBS_DISABLED);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(bar.GetButtonStyle(0), (UINT)TBBS_BUTTON);
    EXPECT_EQ(bar.GetButtonStyle(3), (UINT)TBBS_DISABLED);
    frame.openEnabled = FALSE;
    // openEnabled is FALSE here, so any update would grey Open; its unchanged style shows that no
    // update ran.
    bar.OnUpdateCmdUI(nullptr, FALSE);  // no target: nothing changes
    EXPECT_EQ(bar.GetButtonStyle(0), (UINT)TBBS_BUTTON);

    // A hidden bar is not updated when idle.
    bar.ShowWindow(SW_HIDE);
    // openEnabled is still FALSE, so Open staying enabled shows that the idle update skipped the
    // hidden bar.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(bar.GetButtonStyle(0), (UINT)TBBS_BUTTON);
}

TEST(ToolBar, ButtonStylesInfoAndTextRoundTrip)
{
    Frame frame;
    CToolBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.SetButtons(kFourIds, 4));
    // Each style is set on index 1 and must read back unchanged, bit for bit.
    const UINT styles[] = {
        TBBS_CHECKBOX | TBBS_CHECKED, TBBS_CHECKGROUP, TBBS_BUTTON | TBBS_PRESSED,
        TBBS_BUTTON | TBBS_INDETERMINATE, TBBS_BUTTON | TBBS_HIDDEN, TBBS_DROPDOWN, TBBS_BUTTON | TBBS_DISABLED,
    };
    for (UINT style : styles) {
        bar.SetButtonStyle(1, style);
        EXPECT_EQ(bar.GetButtonStyle(1), style) << std::hex << style;
    }
    // The state bits as the control sees them.
    bar.SetButtonStyle(1, TBBS_CHECKBOX | TBBS_CHECKED);
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonChecked(ID_TB_SAVE));
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonEnabled(ID_TB_SAVE));
    // Changing the state through the control shows up in the bar style, since both read the same
    // button.
    bar.GetToolBarCtrl().EnableButton(ID_TB_SAVE, FALSE);
    EXPECT_EQ(bar.GetButtonStyle(1), (UINT)(TBBS_CHECKBOX | TBBS_CHECKED | TBBS_DISABLED));

    // Empty separators filled in afterwards.
    ASSERT_TRUE(bar.SetButtons(nullptr, 2));
    EXPECT_EQ(bar.GetButtonStyle(0), (UINT)TBBS_SEPARATOR);
    // Makes separator 0 the Print button with image 1, after which a lookup by Print's command
    // finds index 0.
    bar.SetButtonInfo(0, ID_TB_PRINT, TBBS_BUTTON, 1);
    UINT id = 0, style = 0;
    int image = 0;
    bar.GetButtonInfo(0, id, style, image);
    EXPECT_EQ(id, (UINT)ID_TB_PRINT);
    EXPECT_EQ(style, (UINT)TBBS_BUTTON);
    EXPECT_EQ(image, 1);
    EXPECT_EQ(bar.CommandToIndex(ID_TB_PRINT), 0);

    EXPECT_TRUE(bar.SetButtonText(0, "&Print"));
    EXPECT_EQ(bar.GetButtonText(0), CString("&Print"));
    // Index 9 is out of range: it reads as an empty string, and setting text there fails.
    EXPECT_EQ(bar.GetButtonText(9), CString());
    EXPECT_FALSE(bar.SetButtonText(9, "x"));
    // 2000 characters are accepted when set, but only the first 1023 come back.
    CString longText('w', 2000);
    EXPECT_TRUE(bar.SetButtonText(0, longText));
    EXPECT_EQ(bar.GetButtonText(0).GetLength(), 1023) << "read back bounded";

    // The control wrapper shares the bar's window.
    CToolBarCtrl& ctrl = bar.GetToolBarCtrl();
    // The control wrapper uses the same handle, yet lookup by handle still yields the bar, not the
    // wrapper.
    EXPECT_EQ(ctrl.m_hWnd, bar.m_hWnd);
    EXPECT_EQ(ctrl.GetButtonCount(), 2);
    EXPECT_EQ(CWnd::FromHandlePermanent(bar.m_hWnd), &bar);
}

TEST(ToolBar, ToolTipsComeFromTheCommandStringAfterTheNewline)
{
    Frame frame;
    CToolBar bar;
    // The bar styles passed in come out as the control's TBSTYLE_TOOLTIPS and TBSTYLE_FLAT window
    // styles.
    ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TB_MAIN));
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_TOOLTIPS);
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_FLAT);

    const struct {
        UINT id;
        const char* tip;
    } cases[] = {
        {ID_TB_OPEN, "Open"}, {ID_TB_SAVE, "Save"}, {ID_TB_NOTIP, ""}, {ID_TB_NOSTRING, ""},
    };
    // Notifications are made to come from the control's tooltip window when it has one, otherwise
    // from the bar.
    HWND from = bar.GetToolBarCtrl().GetToolTips() ? bar.GetToolBarCtrl().GetToolTips()->m_hWnd : bar.m_hWnd;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The tip is the part of the command string after its newline; an id with no such part, or
        // with no string at all, gives empty text.
        EXPECT_EQ(CToolBar::GetToolTipText(c.id), CString(c.tip));

        // The ANSI request must get a non-null text pointer holding the same tip.
        NMTTDISPINFOA a = {};
        a.hdr.hwndFrom = from;
        a.hdr.idFrom = c.id;
        a.hdr.code = TTN_NEEDTEXTA;
        bar.SendMessage(WM_NOTIFY, 0, (LPARAM)&a);
        ASSERT_TRUE(a.lpszText);
        EXPECT_STREQ(a.lpszText, c.tip);

        // The wide request is answered too; it is converted with the active code page so it can be
        // compared against the same narrow tip.
        NMTTDISPINFOW w = {};
        w.hdr.hwndFrom = from;
        w.hdr.idFrom = c.id;
        w.hdr.code = TTN_NEEDTEXTW;
        bar.SendMessage(WM_NOTIFY, 0, (LPARAM)&w);
        ASSERT_TRUE(w.lpszText);
        char narrow[100] = {};
        ::WideCharToMultiByte(CP_ACP, 0, w.lpszText, -1, narrow, sizeof narrow, nullptr, nullptr);
        EXPECT_STREQ(narrow, c.tip);
    }
}

TEST(ToolBar, ImageGreysFollowTheSystemColours)
{
    // A distinctive button face and shadow, so the mapping cannot pass by chance.
    const int which[] = {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT};
    // SetSysColors changes colours for the whole session, so the old ones are saved and restored
    // straight after the load, before any assertion can end the test early.
    COLORREF saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = ::GetSysColor(which[i]);
    const COLORREF fresh[] = {RGB(10, 200, 30), RGB(90, 20, 160), RGB(5, 6, 7), RGB(250, 240, 100)};
    ASSERT_TRUE(::SetSysColors(4, which, fresh));

    HINSTANCE inst = AfxFindResourceHandle(MAKEINTRESOURCE(IDR_TB_MAIN), RT_BITMAP);
    // Loads the bar's bitmap with its fixed greys and black and white replaced by the current
    // button colours.
    HBITMAP hbm = AfxLoadSysColorBitmap(inst, ::FindResourceA(inst, MAKEINTRESOURCE(IDR_TB_MAIN), RT_BITMAP));
    ::SetSysColors(4, which, saved);
    ASSERT_TRUE(hbm);

    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, hbm);
    // Each probed pixel was a fixed colour in the resource; a mapped one must now equal its fresh
    // system colour, while red passes through unchanged.
    const struct {
        int x, y;
        COLORREF expected;
    } pixels[] = {
        {0, 0, fresh[0]},                     // grey background: the button face
        {3, 3, fresh[2]},                     // black frame: the button text
        {6, 6, fresh[3]},                     // white: the button highlight
        {16 + 6, 6, RGB(255, 0, 0)},          // red is no button colour
        {16 + 12, 11, fresh[1]},              // dark grey: the shadow
    };
    for (const auto& p : pixels)
        EXPECT_EQ(::GetPixel(dc, p.x, p.y), p.expected) << p.x << "," << p.y;
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(hbm);

    // A null resource handle yields no bitmap.
    EXPECT_FALSE(AfxLoadSysColorBitmap(inst, nullptr));
}

TEST(ToolBarCtrl, WrapsTheControlsButtonMessages)
{
    Frame frame;
    CToolBarCtrl ctrl;
    // CCS_NORESIZE keeps the control at the given 300 by 30 rather than letting it size itself to
    // the parent.
    ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, CRect(0, 0, 300, 30), &frame, 7));
    EXPECT_EQ(ctrl.GetDlgCtrlID(), 7);
    // The string list is double-null terminated; the call returns the index of the first string,
    // or a negative value on failure.
    EXPECT_GE(ctrl.AddStrings("One\0Two\0"), 0);
    TBBUTTON buttons[3] = {};
    const int ids[] = {ID_TB_OPEN, ID_TB_SAVE, ID_TB_PRINT};
    for (int i = 0; i < 3; ++i) {
        buttons[i].iBitmap = i;
        buttons[i].idCommand = ids[i];
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = i == 1 ? TBSTYLE_CHECK : TBSTYLE_BUTTON;
        buttons[i].iString = -1;
    }
    // Adds Open and Save, then inserts Print in front, so the order is Print 0, Open 1, Save 2.
    ASSERT_TRUE(ctrl.AddButtons(2, buttons));
    ASSERT_TRUE(ctrl.InsertButton(0, &buttons[2]));
    ASSERT_EQ(ctrl.GetButtonCount(), 3);
    EXPECT_EQ(ctrl.CommandToIndex(ID_TB_PRINT), 0);
    EXPECT_EQ(ctrl.CommandToIndex(ID_TB_SAVE), 2);
    TBBUTTON got = {};
    ASSERT_TRUE(ctrl.GetButton(1, &got));
    EXPECT_EQ(got.idCommand, ID_TB_OPEN);

    // State changes by command id, each seen through its own query.
    EXPECT_TRUE(ctrl.CheckButton(ID_TB_SAVE));
    EXPECT_TRUE(ctrl.IsButtonChecked(ID_TB_SAVE));
    EXPECT_TRUE(ctrl.EnableButton(ID_TB_OPEN, FALSE));
    EXPECT_FALSE(ctrl.IsButtonEnabled(ID_TB_OPEN));
    EXPECT_TRUE(ctrl.PressButton(ID_TB_PRINT));
    EXPECT_TRUE(ctrl.IsButtonPressed(ID_TB_PRINT));
    EXPECT_TRUE(ctrl.HideButton(ID_TB_PRINT));
    EXPECT_TRUE(ctrl.IsButtonHidden(ID_TB_PRINT));
    // SetState replaces the whole state, so only ENABLED and CHECKED remain afterwards.
    EXPECT_TRUE(ctrl.SetState(ID_TB_OPEN, TBSTATE_ENABLED | TBSTATE_CHECKED));
    EXPECT_EQ(ctrl.GetState(ID_TB_OPEN), TBSTATE_ENABLED | TBSTATE_CHECKED);

    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = const_cast<char*>("Saved");
    // Only the text is set, as the mask selects; reading it back needs a buffer and its length in
    // cchText.
    EXPECT_TRUE(ctrl.SetButtonInfo(ID_TB_SAVE, &info));
    char text[32] = {};
    info.pszText = text;
    info.cchText = sizeof text;
    EXPECT_TRUE(ctrl.GetButtonInfo(ID_TB_SAVE, &info));
    EXPECT_STREQ(text, "Saved");

    EXPECT_TRUE(ctrl.SetBitmapSize(CSize(20, 18)));
    // The button size, not the bitmap size, sets the item width: 40.
    EXPECT_TRUE(ctrl.SetButtonSize(CSize(40, 30)));
    EXPECT_EQ(ctrl.GetButtonSize(), CSize(40, 30));
    CRect r;
    EXPECT_TRUE(ctrl.GetItemRect(1, &r));
    EXPECT_EQ(r.Width(), 40);

    // Deleting index 0 removes Print and leaves two buttons.
    EXPECT_TRUE(ctrl.DeleteButton(0));
    EXPECT_EQ(ctrl.GetButtonCount(), 2);
    ctrl.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    EXPECT_TRUE(ctrl.GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS);
    ctrl.SetHotItem(1);
    EXPECT_EQ(ctrl.GetHotItem(), 1);
    ctrl.DestroyWindow();
}

namespace {
// A frame whose status prompt says why Open is greyed (as a program says why
// a command cannot be used now); Print's prompt is the ordinary one.
class ExplainingFrame : public CFrameWnd {
public:
    // Read both by the update handlers and by GetMessageString, so a button's grey state and its
    // prompt change together.
    BOOL openEnabled = FALSE;
    BOOL printEnabled = FALSE;

protected:
    // Gives the reason only while Open is disabled; every other id, and Open once it is enabled,
    // gets the base class's prompt.
    void GetMessageString(UINT nID, CString& rMessage) const override
    {
        if (nID == ID_TB_OPEN && !openEnabled) {
            rMessage = "Nothing can be opened while the document is being printed: wait until it is done, "
                       "then open the next one.";
            return;
        }
        CFrameWnd::GetMessageString(nID, rMessage);
    }
    void OnOpen() {}
    void OnPrint() {}
    void OnUpdateOpen(CCmdUI* ui) { ui->Enable(openEnabled); }
    void OnUpdatePrint(CCmdUI* ui) { ui->Enable(printEnabled); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExplainingFrame, CFrameWnd)
    ON_COMMAND(ID_TB_OPEN, OnOpen)
    ON_COMMAND(ID_TB_PRINT, OnPrint)
    ON_UPDATE_COMMAND_UI(ID_TB_OPEN, OnUpdateOpen)
    ON_UPDATE_COMMAND_UI(ID_TB_PRINT, OnUpdatePrint)
END_MESSAGE_MAP()

std::string TipOf(CToolBar& bar, UINT id, UINT code)
{
    // Sends one tooltip request of the given kind and returns its text; a null text pointer comes
    // back as "(null)", so the test fails with a visible mismatch instead of reading through null.
    HWND from = bar.GetToolBarCtrl().GetToolTips() ? bar.GetToolBarCtrl().GetToolTips()->m_hWnd : bar.m_hWnd;
    if (code == TTN_NEEDTEXTA) {
        NMTTDISPINFOA a = {};
        a.hdr.hwndFrom = from;
        a.hdr.idFrom = id;
        a.hdr.code = TTN_NEEDTEXTA;
        bar.SendMessage(WM_NOTIFY, 0, (LPARAM)&a);
        return a.lpszText ? a.lpszText : "(null)";
    }
    NMTTDISPINFOW w = {};
    w.hdr.hwndFrom = from;
    w.hdr.idFrom = id;
    w.hdr.code = TTN_NEEDTEXTW;
    bar.SendMessage(WM_NOTIFY, 0, (LPARAM)&w);
    if (!w.lpszText)
        return "(null)";
    // 600 bytes hold the converted reason, which is longer than 80 characters.
    char narrow[600] = {};
    ::WideCharToMultiByte(CP_ACP, 0, w.lpszText, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}
} // namespace

// A greyed button's tip says why it is greyed, as the frame's status prompt
// for it does; an enabled one, or one greyed for no reason the frame gives,
// shows its ordinary tip.
TEST(ToolBar, AGreyedButtonsTipSaysWhyWhenTheFrameKnows)
{
    // No delete follows; the DestroyWindow at the end frees the frame.
    auto* frame = new ExplainingFrame;  // frames delete themselves with their window
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 400, 300)));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(bar.SetButtons(kFourIds, 4));
    const std::string why = "Nothing can be opened while the document is being printed: wait until it is done, "
                            "then open the next one.";
    const struct {
        BOOL open, print;
        UINT id;
        std::string tip;
    } cases[] = {
        {FALSE, FALSE, ID_TB_OPEN, why},       // greyed, and the frame says why (longer than 80 characters)
        {TRUE, FALSE, ID_TB_OPEN, "Open"},     // enabled: the ordinary tip
        {FALSE, FALSE, ID_TB_PRINT, "Print"},  // greyed, the frame gives only the ordinary prompt
        {FALSE, TRUE, ID_TB_PRINT, "Print"},
        {FALSE, FALSE, ID_TB_NOTIP, ""},       // greyed (no handler), no tip at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " open " << c.open << " print " << c.print);
        frame->openEnabled = c.open;
        frame->printEnabled = c.print;
        // TRUE greys NoTip, which has no handler, so its empty tip is checked while it is greyed.
        bar.UpdateButtons(frame, TRUE);
        // Both ANSI and wide requests must give the same tip.
        for (UINT code : {(UINT)TTN_NEEDTEXTA, (UINT)TTN_NEEDTEXTW})
            EXPECT_EQ(TipOf(bar, c.id, code), c.tip) << (code == TTN_NEEDTEXTA ? "ANSI" : "wide");
    }
    // The bar's window goes first, while its parent still exists; destroying the frame then
    // deletes the frame object as well.
    bar.DestroyWindow();
    frame->DestroyWindow();
}
