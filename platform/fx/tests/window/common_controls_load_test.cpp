// The common controls load with the first dialog that may hold one, not with
// the program: a program whose start makes no control does without them, and
// a dialog made before anything else loaded them still gets its controls.
// Its own test program: whether the library is loaded is the process's state.
#include "common_controls_load_ids.h"

#include "fx/fxwin.h"

#include <gtest/gtest.h>

namespace {

bool CommonControlsLoaded() { return ::GetModuleHandleA("comctl32.dll") != nullptr; }

// One run, in order: each step depends on what the steps before it loaded.
TEST(CommonControlsLoad, LoadedByTheFirstDialogWithControlsOnly)
{
    ASSERT_FALSE(CommonControlsLoaded()) << "the program loads the common controls at its start";

    CDialog owner;
    ASSERT_TRUE(owner.Create(IDD_NO_CONTROLS));
    EXPECT_FALSE(CommonControlsLoaded()) << "a dialog without controls loaded the common controls";
    owner.DestroyWindow();

    struct Case {
        const char* what;
        UINT id;
    };
    const Case cases[] = {
        {"extended template", IDD_PROGRESS},
        {"plain template", IDD_PROGRESS_PLAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDialog dlg;
        ASSERT_TRUE(dlg.Create(c.id)) << "a dialog with a common control was not made";
        HWND bar = ::GetDlgItem(dlg.m_hWnd, IDC_PROGRESS);
        ASSERT_NE(bar, nullptr) << "the dialog lost its common control";
        char cls[64] = {};
        ::GetClassNameA(bar, cls, sizeof cls);
        EXPECT_STREQ(cls, "msctls_progress32");
        EXPECT_TRUE(CommonControlsLoaded());
        dlg.DestroyWindow();
    }
}

} // namespace
