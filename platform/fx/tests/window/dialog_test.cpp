// Dialogs from templates: data exchange and validation, modeless and modal use.
#include "test_ids.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

using fxtest::DrainQueue;
using fxtest::MessageBoxRecorder;

namespace {

// DoDataExchange is the one list of bindings used in both directions: UpdateData(FALSE), which
// also runs when the dialog starts, copies these members into the controls, and UpdateData(TRUE)
// reads the controls back and validates them.
class DataDialog : public CDialog {
public:
    DataDialog(CWnd* parent = nullptr) : CDialog(IDD_DATA, parent) {}

    CString m_strName = "Alice";
    int m_nCount = 12;
    // Larger than the largest int, so the unsigned exchange must print it as 4000000000 and not as
    // a negative number.
    UINT m_uSize = 4000000000u;
    int m_bCheck = 1;
    // A zero-based index into the radio group that starts at IDC_RADIO1, so 2 checks IDC_RADIO3.
    int m_nRadio = 2;
    CString m_strCombo = "Green";
    int m_nList = 1;
    CEdit m_edit;
    int actions = 0;

protected:
    // The items are added before the base OnInitDialog, which runs the exchange: "Green" and index
    // 1 can only be selected once the combo and list hold their strings.
    BOOL OnInitDialog() override
    {
        CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO));
        for (const char* s : {"Red", "Green", "Blue"})
            combo->AddString(s);
        CListBox* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
        for (const char* s : {"alpha", "beta", "gamma"})
            list->AddString(s);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Binding m_edit comes first, so the member wraps the edit control from the first exchange
        // on and the later DDV_MaxChars can set its limit.
        DDX_Control(pDX, IDC_NAME, m_edit);
        DDX_Text(pDX, IDC_NAME, m_strName);
        // Following the DDX_Text of the same control, this limits the edit control to 10
        // characters when loading and fails any longer text when saving.
        DDV_MaxChars(pDX, m_strName, 10);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        // A failing range check shows one message box and puts the focus on IDC_COUNT; the value
        // may already have been stored.
        DDV_MinMaxInt(pDX, m_nCount, 1, 100);
        DDX_Text(pDX, IDC_AMOUNT, m_uSize);
        DDX_Check(pDX, IDC_CHECK, m_bCheck);
        DDX_Radio(pDX, IDC_RADIO1, m_nRadio);
        DDX_CBString(pDX, IDC_COMBO, m_strCombo);
        DDX_LBIndex(pDX, IDC_LIST, m_nList);
    }
    afx_msg void OnAction() { ++actions; }
    // Counts EN_CHANGE notifications from the name edit.
    afx_msg void OnNameChange() { ++nameChanges; }
    DECLARE_MESSAGE_MAP()
public:
    int nameChanges = 0;
};

BEGIN_MESSAGE_MAP(DataDialog, CDialog)
    ON_BN_CLICKED(IDC_ACTION, OnAction)
    ON_EN_CHANGE(IDC_NAME, OnNameChange)
END_MESSAGE_MAP()

CString ItemText(CWnd& dlg, int id)
{
    // Reads a control's text into a CString so tests can compare it with EXPECT_STREQ.
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
}

} // namespace

TEST(Dialog, ModelessDialogLoadsItsControlsFromTheMembers)
{
    DataDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DATA));
    EXPECT_FALSE(dlg.IsWindowVisible());  // the template is not WS_VISIBLE
    EXPECT_STREQ(ItemText(dlg, IDC_NAME), "Alice");
    EXPECT_STREQ(ItemText(dlg, IDC_COUNT), "12");
    EXPECT_STREQ(ItemText(dlg, IDC_AMOUNT), "4000000000");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), 1u);
    // Returns the id of the checked button between IDC_RADIO1 and IDC_RADIO3.
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_RADIO1, IDC_RADIO3), IDC_RADIO3);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_AFTER_RADIOS), 0u);  // outside the group
    EXPECT_STREQ(ItemText(dlg, IDC_COMBO), "Green");
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_LIST, LB_GETCURSEL), 1);
    // DDX_Control bound the edit control to its member.
    EXPECT_EQ(dlg.m_edit.m_hWnd, dlg.GetDlgItem(IDC_NAME)->m_hWnd);
    // The permanent map yields the member object itself, not a temporary wrapper for the handle.
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_edit.m_hWnd), &dlg.m_edit);
    // Limited by DDV_MaxChars.
    EXPECT_EQ(dlg.m_edit.GetLimitText(), 10u);

    // A button of the template reaches the dialog's message map.
    dlg.SendDlgItemMessage(IDC_ACTION, BM_CLICK);
    EXPECT_EQ(dlg.actions, 1);

    // Controls changed by the exchange do not notify the dialog; the user's changes do.
    EXPECT_EQ(dlg.nameChanges, 0);
    dlg.m_strName = "Carol";
    // Writing "Carol" through the exchange sends no counted change, while the program's own
    // SetDlgItemText afterwards counts once.
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.nameChanges, 0);
    EXPECT_STREQ(ItemText(dlg, IDC_NAME), "Carol");
    dlg.SetDlgItemText(IDC_NAME, "Dave");
    EXPECT_EQ(dlg.nameChanges, 1);
    EXPECT_TRUE(dlg.DestroyWindow());
    // Destroying the dialog also unbinds the member control from its handle.
    EXPECT_EQ(dlg.m_edit.m_hWnd, nullptr);
}

TEST(Dialog, SavingReadsEveryControlBack)
{
    DataDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DATA));
    dlg.SetDlgItemText(IDC_NAME, "Bob");
    // Spaces around the number and leading zeros are accepted, so this parses as -99 and fails
    // only the 1 to 100 range.
    dlg.SetDlgItemText(IDC_COUNT, "  -0099 ");
    dlg.SetDlgItemText(IDC_AMOUNT, "17");
    dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
    dlg.CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
    dlg.SendDlgItemMessage(IDC_COMBO, CB_SETCURSEL, 2);
    dlg.SendDlgItemMessage(IDC_LIST, LB_SETCURSEL, 0);
    // -99 is an integer but below the minimum.
    {
        MessageBoxRecorder boxes;
        // The failed save is reported by exactly one message box, whose text is checked.
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Please enter an integer between 1 and 100.");
    }
    // The same form with a valid value parses as 99.
    dlg.SetDlgItemText(IDC_COUNT, "  0099 ");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_STREQ(dlg.m_strName, "Bob");
    EXPECT_EQ(dlg.m_nCount, 99);
    EXPECT_EQ(dlg.m_uSize, 17u);
    EXPECT_EQ(dlg.m_bCheck, 0);
    // IDC_RADIO1 is index 0 of the group.
    EXPECT_EQ(dlg.m_nRadio, 0);
    EXPECT_STREQ(dlg.m_strCombo, "Blue");
    EXPECT_EQ(dlg.m_nList, 0);

    // No radio checked reads back as -1.
    dlg.CheckRadioButton(IDC_RADIO1, IDC_RADIO3, 0);
    for (int id : {IDC_RADIO1, IDC_RADIO2, IDC_RADIO3})
        dlg.CheckDlgButton(id, BST_UNCHECKED);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nRadio, -1);
    dlg.DestroyWindow();
}

TEST(Dialog, FailedValidationTellsTheUserAndKeepsTheMembers)
{
    // Text that is not a number, an empty field, "99999999999" (too big for an int), "-1" and
    // "4294967296" (one past the largest 32-bit unsigned value) all fail before anything is
    // stored; only "101" parses and then fails the range.
    struct Case {
        int control;
        const char* text;
        const char* message;
        bool parsed;  // a range check fails after the value was taken
    };
    const Case cases[] = {
        {IDC_COUNT, "12abc", "Please enter an integer.", false},
        {IDC_COUNT, "", "Please enter an integer.", false},
        {IDC_COUNT, "99999999999", "Please enter an integer.", false},
        {IDC_COUNT, "101", "Please enter an integer between 1 and 100.", true},
        {IDC_AMOUNT, "-1", "Please enter a positive integer.", false},
        {IDC_AMOUNT, "4294967296", "Please enter a positive integer.", false},
    };
    DataDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DATA));
    // Shown so the focus can move inside it; the check below needs a real focus change.
    dlg.ShowWindow(SW_SHOW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Members and controls are reset for each case so the previous case's text or value cannot
        // decide this one.
        dlg.m_nCount = 12;
        dlg.m_uSize = 4000000000u;
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        // The focus starts on another control, so finding it on the failing control proves
        // validation moved it there.
        dlg.GetDlgItem(IDC_NAME)->SetFocus();
        dlg.SetDlgItemText(c.control, c.text);
        MessageBoxRecorder boxes;
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(c.control)->m_hWnd);
        if (!c.parsed) {
            EXPECT_EQ(dlg.m_nCount, 12);
            EXPECT_EQ(dlg.m_uSize, 4000000000u);
        }
    }
    dlg.DestroyWindow();
}

TEST(Dialog, TooLongTextFailsValidation)
{
    // The edit control's own limit does not bind text set by the program.
    DataDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_DATA));
    // "Twelve chars" has 12 characters, two over the limit of 10.
    dlg.SetDlgItemText(IDC_NAME, "Twelve chars");
    MessageBoxRecorder boxes;
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Please enter no more than 10 characters.");
    dlg.DestroyWindow();
}

namespace {

// A private message; OnFinish ends the dialog with its wParam as the result.
constexpr UINT WM_FINISH = WM_APP + 5;

// OnInitDialog posts postOnInit with postWParam to the dialog itself, so the message is handled
// only once the modal loop runs. Setting postOnInit to WM_NULL leaves ending the dialog to someone
// else.
class FinishingDialog : public CDialog {
public:
    explicit FinishingDialog(CWnd* parent = nullptr) : CDialog(IDD_PLAIN, parent) {}
    CString m_strName = "start";
    bool ownerDisabledDuringLoop = false;
    bool visibleDuringLoop = false;
    UINT postOnInit = WM_FINISH;
    WPARAM postWParam = 77;
protected:
    BOOL OnInitDialog() override
    {
        // The base runs first so the dialog is fully set up before the message is posted.
        CDialog::OnInitDialog();
        PostMessage(postOnInit, postWParam, 0);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_NAME, m_strName); }
    afx_msg LRESULT OnFinish(WPARAM w, LPARAM)
    {
        // Records the dialog's state at the moment it ends, while the modal loop still runs.
        visibleDuringLoop = IsWindowVisible() != FALSE;
        if (m_pParentWnd)
            ownerDisabledDuringLoop = !m_pParentWnd->IsWindowEnabled();
        // The value given to EndDialog is what DoModal returns.
        EndDialog((int)w);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FinishingDialog, CDialog)
    ON_MESSAGE(WM_FINISH, OnFinish)
END_MESSAGE_MAP()

} // namespace

namespace {
// Ends the modal dialog it owns once the dialog's loop goes idle.
class IdleOwner : public CWnd {
public:
    // The value posted as WM_FINISH's wParam, and so the dialog's result.
    WPARAM result = 77;
    int idles = 0;
protected:
    afx_msg LRESULT OnEnterIdle(WPARAM, LPARAM lParam)
    {
        // Only the first idle posts: the loop reports idle again and again, and for a dialog
        // lParam carries the dialog's handle.
        if (idles++ == 0)
            ::PostMessageA(reinterpret_cast<HWND>(lParam), WM_FINISH, result, 0);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(IdleOwner, CWnd)
    ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()
} // namespace

TEST(Dialog, ModalDialogEndsWithTheResultOfAPostedMessage)
{
    IdleOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    FinishingDialog dlg(&owner);
    // WM_NULL so the dialog does not end itself; the owner's idle handler ends it instead.
    dlg.postOnInit = WM_NULL;
    testsupport::ModalWatchdog watchdog("the dialogs ended by posted messages to end");
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_TRUE(dlg.visibleDuringLoop);
    EXPECT_TRUE(dlg.ownerDisabledDuringLoop);
    // The owner is disabled during the loop and enabled again once DoModal returns.
    EXPECT_TRUE(owner.IsWindowEnabled());
    // DoModal destroys the window before it returns.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // The same object runs again; this time it ends itself.
    dlg.postOnInit = WM_FINISH;
    dlg.postWParam = 5;
    EXPECT_EQ(dlg.DoModal(), 5);
    EXPECT_FALSE(dlg.visibleDuringLoop);  // shown only when the loop first goes idle
    owner.DestroyWindow();
}

// Posting WM_COMMAND with IDOK runs the OK path, which saves the data; "kept" survives being
// written to the control and read back. The second dialog is closed, which gives Cancel.
TEST(Dialog, OkSavesTheDataAndCancelDoesNot)
{
    {
        FinishingDialog dlg;
        dlg.postOnInit = WM_COMMAND;
        dlg.postWParam = IDOK;
        dlg.m_strName = "kept";
        testsupport::ModalWatchdog watchdog("the dialog to end with a posted OK");
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_STREQ(dlg.m_strName, "kept");
    }
    {
        FinishingDialog dlg;
        dlg.postOnInit = WM_CLOSE;  // the dialog manager turns it into Cancel
        testsupport::ModalWatchdog watchdog("the dialog to end with a posted close");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// DoModal returns -1 on WM_QUIT and posts the quit again for the outer loop, so the message is
// still waiting once it returns.
TEST(Dialog, ModalLoopLeavesOnQuitAndPassesItOn)
{
    // Quit arrives while the dialog runs.
    struct QuitLater : FinishingDialog {
        BOOL OnInitDialog() override
        {
            FinishingDialog::OnInitDialog();
            ::PostQuitMessage(3);
            return TRUE;
        }
    } quitting;
    quitting.postOnInit = WM_NULL;
    {
        testsupport::ModalWatchdog watchdog("the dialog to leave its loop on WM_QUIT");
        EXPECT_EQ(quitting.DoModal(), -1);
    }
    MSG msg;
    // Removing the reposted quit keeps it from ending a later test's loop.
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    DrainQueue();
}

namespace {
constexpr UINT WM_RUN_INNER = WM_APP + 6;

// On init it posts WM_RUN_INNER, whose handler runs an inner FinishingDialog modally with this
// dialog as parent; the inner one ends itself with 9 and the outer then ends with 9 + 1 = 10.
class OuterDialog : public FinishingDialog {
public:
    INT_PTR innerResult = 0;
    bool disabledDuringInner = false;
    OuterDialog() { postOnInit = WM_RUN_INNER; }
protected:
    afx_msg LRESULT OnRunInner(WPARAM, LPARAM)
    {
        struct Inner : FinishingDialog {
            OuterDialog* outer = nullptr;
            BOOL OnInitDialog() override
            {
                // The inner dialog's parent is the outer one, so by the time the inner starts the
                // outer must already be disabled.
                outer->disabledDuringInner = !outer->IsWindowEnabled();
                return FinishingDialog::OnInitDialog();
            }
        } inner;
        inner.outer = this;
        // Set directly because Inner has no constructor taking a parent.
        inner.m_pParentWnd = this;
        inner.postWParam = 9;
        innerResult = inner.DoModal();
        EndDialog((int)innerResult + 1);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OuterDialog, FinishingDialog)
    ON_MESSAGE(WM_RUN_INNER, OnRunInner)
END_MESSAGE_MAP()
} // namespace

TEST(Dialog, ModalDialogsNest)
{
    OuterDialog outer;
    testsupport::ModalWatchdog watchdog("the nested dialogs to end with their posted results");
    EXPECT_EQ(outer.DoModal(), 10);
    EXPECT_EQ(outer.innerResult, 9);
    EXPECT_TRUE(outer.disabledDuringInner);
}

TEST(Dialog, MissingTemplateFailsCleanly)
{
    // No template with id 4242 exists: DoModal returns -1, Create returns FALSE and no window is
    // left behind.
    CDialog dlg(4242);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(4242));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

namespace {
// Notes where its modal dialog stands once the dialog's loop goes idle, then
// cancels it.
class PlacementOwner : public CWnd {
public:
    // Stays empty until the first idle pass that finds the dialog visible.
    CRect dialogRect;
protected:
    afx_msg LRESULT OnEnterIdle(WPARAM, LPARAM lParam)
    {
        HWND dlg = reinterpret_cast<HWND>(lParam);
        // The first idle may come before the dialog is shown, so the rect is taken only once it is
        // visible, and only once.
        if (dialogRect.IsRectEmpty() && ::IsWindowVisible(dlg)) {
            ::GetWindowRect(dlg, &dialogRect);
            ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PlacementOwner, CWnd)
    ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

class PlacedDialog : public CDialog {
public:
    PlacedDialog(CWnd* parent, CPoint placeAt) : CDialog(IDD_PLAIN, parent), m_placeAt(placeAt) {}
protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // An x below 0 means the dialog does not move itself and keeps the framework's placement.
        if (m_placeAt.x >= 0)
            SetWindowPos(nullptr, m_placeAt.x, m_placeAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    CPoint m_placeAt;
};
} // namespace

// The owner spans 300 to 800 across and 200 to 600 down, so its centre is (550, 400); a centred
// dialog's centre may be one pixel off from halving an odd size.
TEST(Dialog, OpensCentredOnItsOwnerUnlessItPlacesItself)
{
    const struct {
        const char* what;
        CPoint placeAt;  // where the dialog puts itself while it starts; x < 0: nowhere
        bool centred;
    } cases[] = {
        {"a dialog that does not place itself", CPoint(-1, -1), true},
        {"a dialog that places itself", CPoint(40, 30), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlacementOwner owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 300, 200, 500, 400, nullptr, nullptr));
        PlacedDialog dlg(&owner, c.placeAt);
        testsupport::ModalWatchdog watchdog("the placed dialog to end with a posted Cancel");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_FALSE(owner.dialogRect.IsRectEmpty());
        const CRect& r = owner.dialogRect;
        if (c.centred) {
            EXPECT_NEAR((r.left + r.right) / 2, 550, 1);
            EXPECT_NEAR((r.top + r.bottom) / 2, 400, 1);
        } else {
            EXPECT_EQ(r.left, c.placeAt.x);
            EXPECT_EQ(r.top, c.placeAt.y);
        }
        owner.DestroyWindow();
    }
}
