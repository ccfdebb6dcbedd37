// Windows and message maps: creation hook, dispatch, chaining, reflection,
// handle maps, update handlers, translation chain and threads.
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using fxtest::MessageBoxRecorder;
using fxtest::PumpUntil;

namespace {

// ID_DERIVED_CMD has an entry in both the base and the derived map, so the test can see which one
// wins.
constexpr UINT ID_BASE_CMD = 40001;
constexpr UINT ID_DERIVED_CMD = 40002;
// One ON_COMMAND_RANGE entry covers 40100 through 40109, both ends included, which is ten ids; the
// test sends 40105 (inside) and 40110 (one past the end).
constexpr UINT ID_RANGE_FIRST = 40100;
constexpr UINT ID_RANGE_LAST = 40109;
// Both messages are in the WM_APP range, so no system message shares their numbers; WM_TEST_THROW
// drives the handler that throws.
constexpr UINT WM_TEST_APP = WM_APP + 1;
constexpr UINT WM_TEST_THROW = WM_APP + 2;

// The function-local static registers the string on the first call only, so the map entry and the
// test that sends the message use the same number.
UINT RegisteredTestMessage()
{
    static UINT msg = ::RegisterWindowMessageA("FxWindowTestRegistered");
    return msg;
}

// Each handler records what reached it, so tests can check creation, dispatch, timers and
// teardown; log keeps handler names in call order, and the other fields keep the last value one
// handler saw.
class BaseWnd : public CWnd {
public:
    std::vector<std::string> log;
    HWND hWndSeenInCreate = nullptr;
    LPVOID createParam = nullptr;
    bool ncCreateSeen = false;
    // When set, OnCreate returns -1, which makes creation fail.
    bool failCreate = false;
    // The call is counted rather than the object deleted, because every test owns its window
    // objects on the stack; tests expect exactly one call per destroyed or refused window.
    int postNcDestroyCalls = 0;
    UINT_PTR timerSeen = 0;
    UINT rangeId = 0;
    // The ON_REGISTERED_MESSAGE entry reads the id from this static, which is filled at static
    // initialisation by RegisteredTestMessage.
    static UINT s_registered;

protected:
    // Setting this flag shows that the object was already bound before the first creation message
    // arrived.
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT cs)
    {
        ncCreateSeen = true;
        return CWnd::OnNcCreate(cs);
    }
    // m_hWnd already holds the new handle here, and lpCreateParams carries the pointer that was
    // passed to CreateEx.
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        hWndSeenInCreate = m_hWnd;
        createParam = cs->lpCreateParams;
        log.push_back("create");
        // Returning -1 refuses creation; the test then expects m_hWnd back at null and
        // PostNcDestroy called once.
        return failCreate ? -1 : CWnd::OnCreate(cs);
    }
    afx_msg void OnDestroy()
    {
        log.push_back("destroy");
        CWnd::OnDestroy();
    }
    // The timer is killed on its first tick, so it fires only once and timerSeen keeps its id.
    afx_msg void OnTimer(UINT_PTR id)
    {
        timerSeen = id;
        KillTimer(id);
    }
    afx_msg void OnBaseCmd() { log.push_back("base-cmd"); }
    afx_msg void OnDerivedCmdInBase() { log.push_back("base-sees-derived-cmd"); }
    afx_msg void OnRange(UINT id) { rangeId = id; }
    // The result is wParam plus one, so the derived override can show that both handlers ran: 4
    // gives 5 here, and the derived handler turns it into 50.
    afx_msg LRESULT OnTestApp(WPARAM w, LPARAM) { log.push_back("base-app"); return (LRESULT)w + 1; }
    // The result is wParam times lParam; the test sends 6 and 7 and expects 42.
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM l) { return (LRESULT)(w * l); }
    // The test expects the window procedure to stop this exception and to return 0 for the
    // message.
    afx_msg LRESULT OnThrow(WPARAM, LPARAM) { throw new CNotSupportedException; }
    void PostNcDestroy() override { ++postNcDestroyCalls; }

    DECLARE_MESSAGE_MAP()
};

// The id comes from RegisteredTestMessage, so the map and the test's SendMessage use the same
// value.
UINT BaseWnd::s_registered = RegisteredTestMessage();

// Lookups that miss here go on to CWnd's map; the ID_DERIVED_CMD entry is hidden for DerivedWnd by
// its own entry.
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_COMMAND(ID_BASE_CMD, OnBaseCmd)
    ON_COMMAND(ID_DERIVED_CMD, OnDerivedCmdInBase)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
    ON_MESSAGE(WM_TEST_APP, OnTestApp)
    ON_REGISTERED_MESSAGE(s_registered, OnRegistered)
    ON_MESSAGE(WM_TEST_THROW, OnThrow)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
protected:
    // The base map also names ID_DERIVED_CMD; the test expects only this handler to run.
    afx_msg void OnDerivedCmd() { log.push_back("derived-cmd"); }
    // This replaces the base entry for WM_TEST_APP; the base handler runs only because this one
    // calls it, and its result is multiplied by ten.
    afx_msg LRESULT OnTestApp(WPARAM w, LPARAM l)
    {
        log.push_back("derived-app");
        return BaseWnd::OnTestApp(w, l) * 10;
    }
    DECLARE_MESSAGE_MAP()
};

// This map is searched before BaseWnd's; entries it lacks fall through to the base map named as
// the second argument.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_COMMAND(ID_DERIVED_CMD, OnDerivedCmd)
    ON_MESSAGE(WM_TEST_APP, OnTestApp)
END_MESSAGE_MAP()

bool CreatePopup(CWnd& wnd, LPVOID param = nullptr)
{
    // The class name is null, so the framework picks the window class; param arrives in OnCreate
    // as lpCreateParams. The result is true only if a window was made.
    return wnd.CreateEx(0, nullptr, "fx test", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, param) != FALSE;
}

} // namespace

// The object must be mapped to its handle from WM_NCCREATE until DestroyWindow, after which the
// mapping and m_hWnd are cleared and PostNcDestroy has run once.
TEST(MessageMap, CreationHookDeliversCreateToTheObject)
{
    DerivedWnd wnd;
    int param = 0;
    ASSERT_TRUE(CreatePopup(wnd, &param));
    EXPECT_TRUE(wnd.ncCreateSeen);
    EXPECT_EQ(wnd.hWndSeenInCreate, wnd.m_hWnd);
    EXPECT_EQ(wnd.createParam, &param);
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    // There is only one entry because OnNcCreate sets a flag instead of logging.
    ASSERT_EQ(wnd.log.size(), 1u);
    EXPECT_EQ(wnd.log[0], "create");

    // The handle is saved first because DestroyWindow clears m_hWnd.
    HWND h = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(wnd.postNcDestroyCalls, 1);
    EXPECT_EQ(wnd.log.back(), "destroy");
    EXPECT_FALSE(::IsWindow(h));
}

// A refusal in OnCreate makes creation fail, leaves m_hWnd null and still runs PostNcDestroy once;
// the same object can then be created again.
TEST(MessageMap, RefusedCreationLeavesTheObjectUnbound)
{
    BaseWnd wnd;
    wnd.failCreate = true;
    EXPECT_FALSE(CreatePopup(wnd));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(wnd.postNcDestroyCalls, 1);
    // The object can be used again.
    wnd.failCreate = false;
    ASSERT_TRUE(CreatePopup(wnd));
    wnd.DestroyWindow();
}

namespace {
// PreCreateWindow can change the CREATESTRUCT before the window exists, or refuse creation by
// returning FALSE.
class PreparingWnd : public BaseWnd {
public:
    bool refuse = false;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (refuse)
            return FALSE;
        // The class is registered with these styles and this cursor, or reused if one already
        // exists; the test then reads the style bits back from the real window.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW, ::LoadCursor(nullptr, IDC_CROSS));
        cs.dwExStyle |= WS_EX_TOOLWINDOW;
        return TRUE;
    }
};
} // namespace

TEST(MessageMap, PreCreateWindowShapesOrRefusesTheWindow)
{
    PreparingWnd wnd;
    ASSERT_TRUE(CreatePopup(wnd));
    EXPECT_NE(wnd.GetExStyle() & WS_EX_TOOLWINDOW, 0u);
    // Both class style bits set in PreCreateWindow must be present on the window's class.
    EXPECT_EQ(::GetClassLongA(wnd.m_hWnd, GCL_STYLE) & (CS_DBLCLKS | CS_HREDRAW), (DWORD)(CS_DBLCLKS | CS_HREDRAW));
    EXPECT_EQ(wnd.log.front(), "create");
    wnd.DestroyWindow();
    // The same class is registered once.
    EXPECT_EQ(AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW, ::LoadCursor(nullptr, IDC_CROSS)),
              AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW, ::LoadCursor(nullptr, IDC_CROSS)));

    // A refusal from PreCreateWindow still runs PostNcDestroy once and leaves no handle.
    PreparingWnd refused;
    refused.refuse = true;
    EXPECT_FALSE(CreatePopup(refused));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    EXPECT_EQ(refused.postNcDestroyCalls, 1);
}

// Lookup goes through the derived map, then the base map; commands match on the low word of
// wParam, ranges are bounded at both ends, and messages with no entry get default processing.
TEST(MessageMap, DispatchFollowsTheDerivedMapThenTheBase)
{
    DerivedWnd wnd;
    ASSERT_TRUE(CreatePopup(wnd));
    // The "create" entry from creation is cleared, so only the messages below are compared.
    wnd.log.clear();

    // Derived entry first; the base's handler for the same message is not called
    // unless the derived one calls it.
    EXPECT_EQ(wnd.SendMessage(WM_TEST_APP, 4, 0), 50);
    // "derived-app" is logged before the base handler is called, so the derived handler comes
    // first.
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived-app", "base-app"}));
    wnd.log.clear();

    // Only "derived-cmd" is expected for this id, so the derived entry hides the base one.
    wnd.SendMessage(WM_COMMAND, ID_DERIVED_CMD, 0);
    wnd.SendMessage(WM_COMMAND, ID_BASE_CMD, 0);                 // only the base has it
    // A high word of 1 marks a command from an accelerator; dispatch still matches on the low
    // word, so "base-cmd" is logged again.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_BASE_CMD, 1), 0);  // from an accelerator
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived-cmd", "base-cmd", "base-cmd"}));

    // 40100 + 5 = 40105, which lies inside 40100..40109, so OnRange gets it.
    wnd.SendMessage(WM_COMMAND, ID_RANGE_FIRST + 5, 0);
    EXPECT_EQ(wnd.rangeId, ID_RANGE_FIRST + 5);
    wnd.rangeId = 0;
    // 40110 is one past the end of the range, so no handler runs and rangeId stays 0.
    wnd.SendMessage(WM_COMMAND, ID_RANGE_LAST + 1, 0);
    EXPECT_EQ(wnd.rangeId, 0u);

    // OnRegistered returns 6 × 7.
    EXPECT_EQ(wnd.SendMessage(RegisteredTestMessage(), 6, 7), 42);

    // Messages without an entry get the default processing.
    wnd.SetWindowText("plain text");
    // The text round trip relies on default processing, since no map here has a WM_SETTEXT or
    // WM_GETTEXT entry.
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ(text, "plain text");

    // Timer 7 fires after 1 ms; PumpUntil runs messages until OnTimer has recorded the id.
    ASSERT_TRUE(wnd.SetTimer(7, 1));
    EXPECT_TRUE(PumpUntil([&] { return wnd.timerSeen == 7; }));
    wnd.DestroyWindow();
}

// The handler throws, but the send still returns 0 and the window survives.
TEST(MessageMap, ExceptionFromAHandlerStopsAtTheWindowProcedure)
{
    MessageBoxRecorder boxes;
    BaseWnd wnd;
    ASSERT_TRUE(CreatePopup(wnd));
    EXPECT_EQ(wnd.SendMessage(WM_TEST_THROW), 0);
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd));
    wnd.DestroyWindow();
}

// When a window object goes out of scope, its window is destroyed and its permanent mapping
// removed.
TEST(MessageMap, ObjectDestructionDestroysItsWindow)
{
    HWND h;
    {
        BaseWnd wnd;
        ASSERT_TRUE(CreatePopup(wnd));
        // The handle is saved because the object, and with it m_hWnd, is gone after the block.
        h = wnd.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

// ---- Messages to descendants -----------------------------------------------------

namespace {

// Notes the order in which the windows of a tree get a message; one may
// destroy another window when it gets it.
class TreeWnd : public CWnd {
public:
    // All windows of one case share this log, so its order shows the order of delivery; it must be
    // set before any message arrives.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // The window named here is destroyed when this one gets WM_TEST_APP, so the walk meets a
    // window that died partway through.
    CWnd* destroyOnMessage = nullptr;
protected:
    afx_msg LRESULT OnTestApp(WPARAM, LPARAM)
    {
        log->push_back(name);
        if (destroyOnMessage)
            destroyOnMessage->DestroyWindow();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TreeWnd, CWnd)
    ON_MESSAGE(WM_TEST_APP, OnTestApp)
END_MESSAGE_MAP()

} // namespace

// deep makes SendMessageToDescendants go below direct children, and onlyPerm limits delivery to
// windows that have a permanent object.
TEST(MessageMap, DescendantsGetAMessageEachAfterItsParent)
{
    struct Case {
        const char* what;
        BOOL deep;
        BOOL onlyPerm;
        bool firstDestroysDeepest;
        // expected is sorted because only which windows were reached is compared; order is checked
        // apart from it.
        std::vector<std::string> expected;  // sorted
    };
    // top never appears because only descendants get the message, and other never appears because
    // it is in another tree. The static logs nothing because it has no TreeWnd, and a2 is missing
    // from the children-only cases because it is not a direct child of top.
    const Case cases[] = {
        {"every window of the tree", TRUE, FALSE, false, {"a", "a2", "b", "c"}},
        {"windows with an object, also below a plain window", TRUE, TRUE, false, {"a", "a2", "b", "c"}},
        {"a window destroyed by an earlier handler", TRUE, TRUE, true, {"a", "b", "c"}},
        {"children only", FALSE, TRUE, false, {"a", "b", "c"}},
        {"children only, plain ones too", FALSE, FALSE, false, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        // top > a > (plain static) > a2; top > b; top > c; and a window of another tree.
        TreeWnd top, a, a2, b, cw, other;
        // all and names are parallel arrays of six entries.
        TreeWnd* all[] = {&top, &a, &a2, &b, &cw, &other};
        const char* names[] = {"top", "a", "a2", "b", "c", "other"};
        // Every window gets the shared log and its name before any of them is created.
        for (int i = 0; i < 6; ++i) {
            all[i]->log = &log;
            all[i]->name = names[i];
        }
        ASSERT_TRUE(CreatePopup(top));
        ASSERT_TRUE(CreatePopup(other));
        const DWORD child = WS_CHILD | WS_VISIBLE;
        ASSERT_TRUE(a.Create(nullptr, "a", child, CRect(0, 0, 40, 40), &top, 1));
        // A plain STATIC with no object sits between a and a2, to show that the walk goes on below
        // windows that have no object.
        HWND plain = ::CreateWindowExA(0, "STATIC", "", child, 0, 0, 30, 30, a.m_hWnd, nullptr, nullptr, nullptr);
        ASSERT_NE(plain, nullptr);
        // FromHandle gives a temporary object for the static so it can serve as a2's parent;
        // AfxDeleteTempMaps at the end of the case frees it.
        ASSERT_TRUE(a2.Create(nullptr, "a2", child, CRect(0, 0, 20, 20), CWnd::FromHandle(plain), 2));
        ASSERT_TRUE(b.Create(nullptr, "b", child, CRect(0, 0, 40, 40), &top, 3));
        ASSERT_TRUE(cw.Create(nullptr, "c", child, CRect(0, 0, 40, 40), &top, 4));
        // With this set, a destroys a2 while handling the message, so a2 is never reached and is
        // absent from the expected list.
        if (c.firstDestroysDeepest)
            a.destroyOnMessage = &a2;

        top.SendMessageToDescendants(WM_TEST_APP, 0, 0, c.deep, c.onlyPerm);
        // at returns the position of a name in log, or log.size() if the name is absent.
        auto at = [&](const char* n) { return std::find(log.begin(), log.end(), n) - log.begin(); };
        // Order is checked only when a2 is both reached and alive; otherwise at("a2") would be the
        // end index.
        if (!c.firstDestroysDeepest && c.deep)
            EXPECT_LT(at("a"), at("a2")) << "a parent before its children";
        std::vector<std::string> got = log;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
        // The temporary object made for the static is freed before the next case.
        AfxDeleteTempMaps();
    }
}

// ---- Handle maps and subclassing ------------------------------------------------

namespace {

// The object takes over an existing STATIC: it answers WM_TEST_APP with 5 and leaves every other
// message to the control's own procedure.
class SubclassedStatic : public CWnd {
public:
    int appMessages = 0;
    bool presubclassed = false;
protected:
    void PreSubclassWindow() override { presubclassed = true; }
    afx_msg LRESULT OnTestApp(WPARAM, LPARAM) { ++appMessages; return 5; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SubclassedStatic, CWnd)
    ON_MESSAGE(WM_TEST_APP, OnTestApp)
END_MESSAGE_MAP()

} // namespace

// FromHandle gives a handle with no object a temporary CWnd, and the same one for the same handle
// until AfxDeleteTempMaps; FromHandlePermanent never sees it.
TEST(HandleMap, ForeignWindowsGetTemporaryObjects)
{
    HWND h = ::CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    // A null handle gives a null pointer, not an object.
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    CString text;
    temp->GetWindowText(text);
    EXPECT_STREQ(text, "foreign");
    // Only the temporary objects are deleted; the window itself survives, as the next check shows.
    AfxDeleteTempMaps();
    EXPECT_TRUE(::IsWindow(h));  // deleting a temporary object leaves its window alone

    // Destroyed through a temporary object: the handle is no longer mapped to it.
    CWnd* again = CWnd::FromHandle(h);
    EXPECT_TRUE(again->DestroyWindow());
    EXPECT_FALSE(::IsWindow(h));
    // The new window may get the handle value of the destroyed one; FromHandle must still return
    // an object bound to the new handle.
    HWND next = ::CreateWindowExA(0, "STATIC", "next", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CWnd::FromHandle(next)->m_hWnd, next);
    ::DestroyWindow(next);
    AfxDeleteTempMaps();
}

// Subclassing makes the object the permanent owner of the handle and routes mapped messages to it;
// UnsubclassWindow puts back the saved procedure.
TEST(HandleMap, SubclassAndUnsubclassAnExistingWindow)
{
    HWND h = ::CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // The original procedure is kept here to compare after unsubclassing.
    LONG_PTR original = ::GetWindowLongPtrA(h, GWLP_WNDPROC);
    SubclassedStatic wnd;
    ASSERT_TRUE(wnd.SubclassWindow(h));
    EXPECT_TRUE(wnd.presubclassed);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &wnd);
    EXPECT_EQ(CWnd::FromHandle(h), &wnd);
    // The message goes straight to the handle rather than through the object, showing that the
    // window procedure now uses the map.
    EXPECT_EQ(::SendMessageA(h, WM_TEST_APP, 0, 0), 5);
    // The control's own procedure still answers the rest.
    ::SetWindowTextA(h, "changed");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ(text, "changed");
    // A second object cannot take the same window.
    SubclassedStatic other;
    // The handle is already mapped to wnd, so a second object is refused.
    EXPECT_FALSE(other.SubclassWindow(h));

    EXPECT_EQ(wnd.UnsubclassWindow(), h);
    EXPECT_EQ(::GetWindowLongPtrA(h, GWLP_WNDPROC), original);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    // After unsubclassing, the STATIC's own procedure returns 0 for WM_TEST_APP, and appMessages
    // stays at 1.
    EXPECT_EQ(::SendMessageA(h, WM_TEST_APP, 0, 0), 0);
    EXPECT_EQ(wnd.appMessages, 1);
    ::DestroyWindow(h);
}

// SubclassDlgItem finds the child by its id under the parent; Attach and Detach map and unmap a
// handle without destroying the window.
TEST(HandleMap, AttachDetachAndSubclassDlgItem)
{
    BaseWnd parent;
    ASSERT_TRUE(CreatePopup(parent));
    // For a child window, the hMenu argument carries the control id, here 77.
    HWND child = ::CreateWindowExA(0, "STATIC", "c", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(77), nullptr, nullptr);
    SubclassedStatic wnd;
    ASSERT_TRUE(wnd.SubclassDlgItem(77, &parent));
    EXPECT_EQ(wnd.m_hWnd, child);
    // GetDlgItem returns the permanent object, not a temporary one.
    EXPECT_EQ(parent.GetDlgItem(77), &wnd);
    EXPECT_FALSE(wnd.SubclassDlgItem(78, &parent));  // no such control
    // The handle is released so that plain can attach it next.
    wnd.UnsubclassWindow();

    CWnd plain;
    ASSERT_TRUE(plain.Attach(child));
    EXPECT_EQ(CWnd::FromHandlePermanent(child), &plain);
    EXPECT_EQ(plain.Detach(), child);
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
    EXPECT_TRUE(::IsWindow(child));
    // Destroying the parent destroys the child window too; plain had already detached it.
    parent.DestroyWindow();
    EXPECT_FALSE(::IsWindow(child));
}

// ---- Reflection and notifications ---------------------------------------------

namespace {

constexpr UINT IDC_REFLECTING = 200;
constexpr UINT IDC_PASSING = 201;
constexpr UINT IDC_PLAIN = 202;
constexpr UINT NM_TEST = (UINT)-1234;

// The reflected entries handle BN_CLICKED and NM_TEST in the button itself, and the parent never
// sees them.
class ReflectingButton : public CButton {
public:
    int clicks = 0;
    int notifies = 0;
    BOOL passOn = FALSE;
protected:
    afx_msg void OnClicked() { ++clicks; }
    // 99 becomes the return value of WM_NOTIFY for the sender.
    afx_msg void OnTestNotify(NMHDR*, LRESULT* result) { ++notifies; *result = 99; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
    ON_NOTIFY_REFLECT(NM_TEST, OnTestNotify)
END_MESSAGE_MAP()

class PassingButton : public CButton {
public:
    int clicks = 0;
protected:
    // With the _EX entry, FALSE lets the parent's handler run after this one.
    afx_msg BOOL OnClicked() { ++clicks; return FALSE; }  // the parent hears it too
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PassingButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class ParentWnd : public CWnd {
public:
    // Both vectors record control ids in the order the parent got them.
    std::vector<UINT> clicked;
    std::vector<UINT> notified;
protected:
    afx_msg void OnReflectingClicked() { clicked.push_back(IDC_REFLECTING); }
    afx_msg void OnPassingClicked() { clicked.push_back(IDC_PASSING); }
    afx_msg void OnPlainClicked() { clicked.push_back(IDC_PLAIN); }
    // The entry covers NM_TEST from ids 200 through 202; 7 becomes the WM_NOTIFY return value when
    // the control does not handle the notification itself.
    afx_msg void OnNotifyAny(UINT id, NMHDR*, LRESULT* result)
    {
        notified.push_back(id);
        *result = 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
    ON_BN_CLICKED(IDC_REFLECTING, OnReflectingClicked)
    ON_BN_CLICKED(IDC_PASSING, OnPassingClicked)
    ON_BN_CLICKED(IDC_PLAIN, OnPlainClicked)
    ON_NOTIFY_RANGE(NM_TEST, IDC_REFLECTING, IDC_PLAIN, OnNotifyAny)
END_MESSAGE_MAP()

LRESULT SendTestNotify(CWnd& parent, HWND from, UINT id)
{
    // The fields in order are hwndFrom, idFrom and code.
    NMHDR hdr = {from, id, NM_TEST};
    // The message goes to the parent as a control would send it, so the parent's reflection path
    // decides who handles it.
    return parent.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
}

} // namespace

// A notification goes to its control first: plain reflected entries stop it there, an _EX entry
// returning FALSE passes it on, and a control with no entries leaves it to the parent.
TEST(MessageMap, ControlNotificationsAreReflectedToTheControlFirst)
{
    ParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    ReflectingButton reflecting;
    PassingButton passing;
    CButton plain;
    ASSERT_TRUE(reflecting.Create("r", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, IDC_REFLECTING));
    ASSERT_TRUE(passing.Create("p", WS_CHILD | WS_VISIBLE, CRect(0, 30, 50, 50), &parent, IDC_PASSING));
    ASSERT_TRUE(plain.Create("n", WS_CHILD | WS_VISIBLE, CRect(0, 60, 50, 80), &parent, IDC_PLAIN));

    // A real click notification from each control (BM_CLICK makes the button send it).
    reflecting.SendMessage(BM_CLICK);
    passing.SendMessage(BM_CLICK);
    plain.SendMessage(BM_CLICK);
    EXPECT_EQ(reflecting.clicks, 1);
    EXPECT_EQ(passing.clicks, 1);
    // IDC_REFLECTING is absent because its reflected handler took the click; the other two reach
    // the parent in the order they were sent.
    EXPECT_EQ(parent.clicked, (std::vector<UINT>{IDC_PASSING, IDC_PLAIN}));

    // The 99 comes from the button's reflected handler, so the parent's range handler does not run
    // and notified ends up holding only IDC_PLAIN.
    EXPECT_EQ(SendTestNotify(parent, reflecting.m_hWnd, IDC_REFLECTING), 99);
    EXPECT_EQ(reflecting.notifies, 1);
    EXPECT_EQ(SendTestNotify(parent, plain.m_hWnd, IDC_PLAIN), 7);
    EXPECT_EQ(parent.notified, (std::vector<UINT>{IDC_PLAIN}));
    parent.DestroyWindow();
    // Destroying the parent also destroyed the child, which cleared the button object's handle.
    EXPECT_EQ(reflecting.m_hWnd, nullptr);
}

// ---- Update handlers ------------------------------------------------------------

namespace {

// There is one item for each outcome: enabled by an update handler, disabled by one, with only a
// command handler, and with no entry at all.
constexpr UINT ID_ITEM_ENABLED = 41001;
constexpr UINT ID_ITEM_DISABLED = 41002;
constexpr UINT ID_ITEM_HANDLED_ONLY = 41003;
constexpr UINT ID_ITEM_UNHANDLED = 41004;

// A plain command target with no window, used only for its map.
class UpdateTarget : public CCmdTarget {
protected:
    // Each call acts on the item that the CCmdUI currently points at.
    afx_msg void OnUpdateEnabled(CCmdUI* ui)
    {
        ui->Enable(TRUE);
        ui->SetCheck(1);
        ui->SetText("Renamed");
    }
    afx_msg void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    // This entry has no update handler; the command entry alone keeps its item enabled.
    afx_msg void OnHandledOnly() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UpdateTarget, CCmdTarget)
    ON_UPDATE_COMMAND_UI(ID_ITEM_ENABLED, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(ID_ITEM_DISABLED, OnUpdateDisabled)
    ON_COMMAND(ID_ITEM_HANDLED_ONLY, OnHandledOnly)
END_MESSAGE_MAP()

} // namespace

// DoUpdate applies the state set by an update handler; an item with only a command handler stays
// enabled, and one with neither is grayed.
TEST(CommandUpdate, MenuItemsFollowTheirHandlers)
{
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuA(menu, MF_STRING, ID_ITEM_ENABLED, "Enabled");
    ::AppendMenuA(menu, MF_STRING, ID_ITEM_DISABLED, "Disabled");
    ::AppendMenuA(menu, MF_STRING, ID_ITEM_HANDLED_ONLY, "Handled");
    ::AppendMenuA(menu, MF_STRING, ID_ITEM_UNHANDLED, "Unhandled");
    UpdateTarget target;
    CCmdUI ui;
    // The CCmdUI is filled by hand with the menu and its item count, and for each item its index
    // and command id.
    ui.m_hMenu = menu;
    ui.m_nIndexMax = 4;
    for (UINT i = 0; i < 4; ++i) {
        ui.m_nIndex = i;
        ui.m_nID = ::GetMenuItemID(menu, (int)i);
        // TRUE grays items that have no handler of either kind.
        ui.DoUpdate(&target, TRUE);
    }
    auto state = [&](UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND); };
    EXPECT_EQ(state(ID_ITEM_ENABLED) & (MF_GRAYED | MF_DISABLED), 0u);
    EXPECT_NE(state(ID_ITEM_ENABLED) & MF_CHECKED, 0u);
    // 32 bytes hold "Renamed" and its terminator.
    char text[32] = {};
    ::GetMenuStringA(menu, ID_ITEM_ENABLED, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Renamed");
    EXPECT_NE(state(ID_ITEM_DISABLED) & MF_GRAYED, 0u);
    EXPECT_EQ(state(ID_ITEM_HANDLED_ONLY) & MF_GRAYED, 0u);
    EXPECT_NE(state(ID_ITEM_UNHANDLED) & MF_GRAYED, 0u);
    ::DestroyMenu(menu);
}

// UpdateDialogControls applies the same rules to child controls with matching ids: a is disabled
// by its handler, and b because nothing handles it.
TEST(CommandUpdate, DialogControlsFollowTheirHandlers)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    CButton a, b;
    ASSERT_TRUE(a.Create("a", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 20, 20), &parent, ID_ITEM_DISABLED));
    ASSERT_TRUE(b.Create("b", WS_CHILD | BS_PUSHBUTTON, CRect(0, 30, 20, 50), &parent, ID_ITEM_UNHANDLED));
    UpdateTarget target;
    parent.UpdateDialogControls(&target, TRUE);
    EXPECT_FALSE(a.IsWindowEnabled());
    EXPECT_FALSE(b.IsWindowEnabled());
    parent.DestroyWindow();
}

// ---- Translation chain -------------------------------------------------------------

namespace {

// Holds the names of the pre-translators that saw each WM_KEYDOWN, in call order; every window and
// the thread share it, and it is cleared before each step.
std::vector<std::string> g_translated;

class TranslatingWnd : public CWnd {
public:
    std::string name;
    bool swallow = false;
    int keyDowns = 0;
    // Only WM_KEYDOWN is logged, so the WM_CHAR made by TranslateMessage stays out of the log;
    // when swallow is set, TRUE stops the message.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            g_translated.push_back(name);
        return swallow && pMsg->message == WM_KEYDOWN;
    }
protected:
    afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keyDowns; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TranslatingWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class TranslatingThread : public CWinThread {
public:
    // The base runs first, and the windows' pre-translators log during that call, so "thread"
    // comes last and only when no window took the message.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (CWinThread::PreTranslateMessage(pMsg))
            return TRUE;
        if (pMsg->message == WM_KEYDOWN)
            g_translated.push_back("thread");
        return FALSE;
    }
};

} // namespace

// Translation goes from the target window up through its parents and then to the thread; a TRUE
// anywhere stops it, and the message is not dispatched.
TEST(MessageLoop, TranslationGoesFromTheWindowUpToItsParentsThenTheThread)
{
    TranslatingWnd parent, child;
    parent.name = "parent";
    child.name = "child";
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
    // This test thread's queue is driven through the object's PumpMessage.
    TranslatingThread thread;  // this thread's loop, driven by hand
    // The object lives on the stack, so it must not delete itself.
    thread.m_bAutoDelete = FALSE;

    // Runs the loop's step over everything queued (TranslateMessage adds WM_CHAR).
    auto pumpAll = [&] {
        // PM_NOREMOVE only checks whether anything is queued; PumpMessage removes and handles each
        // message, including the WM_CHAR that translation adds.
        MSG peek;
        while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE))
            ASSERT_TRUE(thread.PumpMessage());
    };
    g_translated.clear();
    child.PostMessage(WM_KEYDOWN, 'A', 0);
    pumpAll();
    // Nobody took the message, so it was dispatched and keyDowns becomes 1.
    EXPECT_EQ(g_translated, (std::vector<std::string>{"child", "parent", "thread"}));
    EXPECT_EQ(child.keyDowns, 1);

    g_translated.clear();
    parent.swallow = true;
    child.PostMessage(WM_KEYDOWN, 'B', 0);
    pumpAll();
    // parent returns TRUE, so the thread never sees the message and the child's handler does not
    // run.
    EXPECT_EQ(g_translated, (std::vector<std::string>{"child", "parent"}));
    EXPECT_EQ(child.keyDowns, 1);  // translated, so never dispatched
    parent.swallow = false;

    // A popup owned by the thread's main window: the main window translates once.
    TranslatingWnd owned;
    owned.name = "owned";
    // parent is this window's owner, not its parent.
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "o", WS_POPUP, 0, 0, 10, 10, parent.m_hWnd, nullptr));
    thread.m_pMainWnd = &parent;
    g_translated.clear();
    owned.PostMessage(WM_KEYDOWN, 'C', 0);
    pumpAll();
    // The main window is offered the message once, after the owned popup and before the thread.
    EXPECT_EQ(g_translated, (std::vector<std::string>{"owned", "parent", "thread"}));

    // A window outside the main window's family still offers it to the main window.
    TranslatingWnd stranger;
    stranger.name = "stranger";
    // This window has no owner and no parent.
    ASSERT_TRUE(stranger.CreateEx(0, nullptr, "s", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    g_translated.clear();
    stranger.PostMessage(WM_KEYDOWN, 'D', 0);
    pumpAll();
    // Although unrelated, the main window is still offered the message after the target window.
    EXPECT_EQ(g_translated, (std::vector<std::string>{"stranger", "parent", "thread"}));
    // Cleared before the windows are destroyed, so the thread object is not left pointing at a
    // destroyed window.
    thread.m_pMainWnd = nullptr;
    stranger.DestroyWindow();
    parent.DestroyWindow();
}

// ---- Threads ---------------------------------------------------------------------------

namespace {

// Posted to the thread's queue, not to a window.
constexpr UINT WM_THREAD_PING = WM_APP + 20;

// AfxBeginThread builds this class from its run-time class. InitInstance makes the main window, a
// ping adds to a counter and closes that window, which ends the loop, and ExitInstance then
// records the exit.
class UiThread : public CWinThread {
    DECLARE_DYNCREATE(UiThread)
public:
    // The UI thread writes these with interlocked calls, and the test thread reads them after the
    // thread ends.
    static LONG s_pings;
    static LONG s_exited;
    BOOL InitInstance() override
    {
        // The window deletes itself in PostNcDestroy, so closing it leaves nothing for the thread
        // to free.
        auto* wnd = new SelfDeletingWnd;
        if (!wnd->CreateEx(0, nullptr, "ui thread", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = wnd;
        return TRUE;
    }
    int ExitInstance() override
    {
        InterlockedExchange(&s_exited, 1);
        return CWinThread::ExitInstance();
    }
protected:
    // This runs on the UI thread; w is the amount to add, 3 in the test.
    afx_msg void OnPing(WPARAM w, LPARAM)
    {
        InterlockedExchangeAdd(&s_pings, (LONG)w);
        m_pMainWnd->PostMessage(WM_CLOSE);  // closing the main window ends the loop
    }
    struct SelfDeletingWnd : CWnd {
        void PostNcDestroy() override { delete this; }
    };
    DECLARE_MESSAGE_MAP()
};

LONG UiThread::s_pings = 0;
LONG UiThread::s_exited = 0;
IMPLEMENT_DYNCREATE(UiThread, CWinThread)

BEGIN_MESSAGE_MAP(UiThread, CWinThread)
    ON_THREAD_MESSAGE(WM_THREAD_PING, OnPing)
END_MESSAGE_MAP()

UINT WorkerProc(LPVOID param)
{
    // Doubles the value it is given: 21 gives 42, which the test reads back as the exit code.
    return *static_cast<UINT*>(param) * 2;
}

} // namespace

TEST(Threads, WorkerThreadRunsItsFunction)
{
    UINT input = 21;
    // The thread starts suspended so that m_bAutoDelete can be cleared before it runs; the test
    // still needs the object and m_hThread after the thread ends.
    CWinThread* t = AfxBeginThread(WorkerProc, &input, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(t->m_hThread, testsupport::kWindowWaitMs), WAIT_OBJECT_0)
        << "the worker thread did not end";
    DWORD code = 0;
    ::GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 42u);
    // Auto-delete was turned off, so the test frees the object.
    delete t;
}

// The UI thread's loop runs until its main window closes, then ExitInstance runs.
TEST(Threads, ThreadWithMessageLoopEndsWhenItsMainWindowCloses)
{
    UiThread::s_pings = 0;
    UiThread::s_exited = 0;
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(UiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    // The thread's queue exists once it is running its loop; retry until the post lands.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return t->PostThreadMessage(WM_THREAD_PING, 3, 0) != FALSE; }))
        << "the thread never had a queue to post to";
    // The wait ends once the WM_CLOSE posted by OnPing has closed the window and the loop has
    // returned.
    ASSERT_EQ(::WaitForSingleObject(t->m_hThread, testsupport::kWindowWaitMs), WAIT_OBJECT_0)
        << "the thread's loop did not end when its main window closed";
    // 3 is the wParam that was posted.
    EXPECT_EQ(UiThread::s_pings, 3);
    EXPECT_EQ(UiThread::s_exited, 1);
    delete t;
}

// ---- Message cracking ----------------------------------------------------------------

namespace {

// Each handler keeps the cracked arguments it got, so the test can compare them with what it sent.
class CrackingWnd : public CWnd {
public:
    // The brush is compared by handle with what WM_CTLCOLORSTATIC returns.
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    HDC ctlColorDC = nullptr;
    HWND ctlColorWnd = nullptr;
    UINT ctlColorKind = 99;
    bool painted = false;
    bool paintDCValid = false;
    CSize size;
    CPoint click;
    UINT clickFlags = 0;
    ~CrackingWnd() override { ::DeleteObject(brush); }
protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        // Id 2 is the ColouredStatic; deferring to the base lets its reflected CtlColor answer, as
        // the test checks.
        if (pWnd->GetDlgCtrlID() == 2)  // the reflecting child answers for itself
            return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
        ctlColorDC = pDC->GetSafeHdc();
        ctlColorWnd = pWnd->m_hWnd;
        ctlColorKind = nCtlColor;
        return brush;
    }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        paintDCValid = dc.GetSafeHdc() != nullptr;
        painted = true;
    }
    // cx and cy are the client size; the test compares them with GetClientRect.
    afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
    // The x coordinate must arrive signed, so the -5 sent in lParam stays -5.
    afx_msg void OnLButtonDown(UINT flags, CPoint point)
    {
        clickFlags = flags;
        click = point;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CrackingWnd, CWnd)
    ON_WM_CTLCOLOR()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class ColouredStatic : public CStatic {
public:
    HBRUSH brush = ::CreateSolidBrush(RGB(4, 5, 6));
    ~ColouredStatic() override { ::DeleteObject(brush); }
protected:
    // The reflected handler colours the text on the DC the parent got and returns the control's
    // own brush.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT)
    {
        pDC->SetTextColor(RGB(7, 8, 9));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColouredStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// Handler signatures are checked when the map is compiled.
struct SignatureProbe : CWnd {
    void RightTimer(UINT_PTR) {}
    void WrongTimer(int) {}
    int WrongCreate(CREATESTRUCT*) { return 0; }
};
// HasSignature compares types; CREATESTRUCT* and LPCREATESTRUCT are the same type, so WrongCreate
// passes despite its name.
static_assert(fx::detail::HasSignature<&SignatureProbe::RightTimer, void(UINT_PTR)>);
static_assert(!fx::detail::HasSignature<&SignatureProbe::WrongTimer, void(UINT_PTR)>);
static_assert(fx::detail::HasSignature<&SignatureProbe::WrongCreate, int(LPCREATESTRUCT)>);

} // namespace

// wParam and lParam must reach each handler as typed arguments with the values that were sent.
TEST(MessageMap, ParametersAreCrackedForTheHandlers)
{
    CrackingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "c", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr));
    CStatic label;
    ColouredStatic coloured;
    ASSERT_TRUE(label.Create("label", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &wnd, 1));
    ASSERT_TRUE(coloured.Create("coloured", WS_CHILD | WS_VISIBLE, CRect(0, 30, 50, 50), &wnd, 2));

    // A real DC of the window is passed as wParam, as a control would pass it.
    CClientDC dc(&wnd);
    LRESULT r = wnd.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                reinterpret_cast<LPARAM>(label.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(r), wnd.brush);
    EXPECT_EQ(wnd.ctlColorDC, dc.GetSafeHdc());
    EXPECT_EQ(wnd.ctlColorWnd, label.m_hWnd);
    // WM_CTLCOLORSTATIC is cracked to CTLCOLOR_STATIC.
    EXPECT_EQ(wnd.ctlColorKind, (UINT)CTLCOLOR_STATIC);

    r = wnd.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                        reinterpret_cast<LPARAM>(coloured.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(r), coloured.brush);
    // The reflected handler set this text colour on the DC that the parent received.
    EXPECT_EQ(::GetTextColor(dc.GetSafeHdc()), RGB(7, 8, 9));

    // MoveWindow sends WM_SIZE with the new client size.
    wnd.MoveWindow(0, 0, 150, 90);
    CRect client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(wnd.size, client.Size());

    // MAKELPARAM packs -5 into the low word; it must be sign-extended to come back as -5.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, 7));
    EXPECT_EQ(wnd.click, CPoint(-5, 7));
    EXPECT_EQ(wnd.clickFlags, (UINT)MK_LBUTTON);

    // The window is visible, so UpdateWindow sends WM_PAINT at once for the region Invalidate
    // marked.
    wnd.Invalidate();
    wnd.UpdateWindow();
    EXPECT_TRUE(wnd.painted);
    EXPECT_TRUE(wnd.paintDCValid);
    wnd.DestroyWindow();
}

namespace {
// The parent's WM_DRAWITEM reaches this DrawItem, which counts calls, keeps the control id and
// fills the button black.
class OwnerDrawnButton : public CButton {
public:
    int draws = 0;
    UINT lastCtlId = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        lastCtlId = dis->CtlID;
        ::FillRect(dis->hDC, &dis->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    }
};
} // namespace

// The parent is visible, so the button paints; at least one DrawItem call with id 33 is expected.
TEST(MessageMap, OwnerDrawnButtonsPaintThemselves)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    OwnerDrawnButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 20), &parent, 33));
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_GE(button.draws, 1);
    EXPECT_EQ(button.lastCtlId, 33u);
    parent.DestroyWindow();
}
