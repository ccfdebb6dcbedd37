// Tip of the Day as a real dialog over a tips file in the current folder:
// the start-up box follows StartUp, Close writes it back, the file position
// carries the next showing on to the next tip, and a tips file with another
// time stamp starts again at its first tip.
#include "tip_dlg.h"

#include "resource.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <direct.h>

#include <string>

namespace {

const char kKey[] = "Software\\Vindalex Test\\Tip Dialog Test";

class TipApp : public CWinApp {
public:
    TipApp() : CWinApp("Tip Dialog Test") {}
};

class TipDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        app.SetRegistryKey("Vindalex Test");
        char here[MAX_PATH] = {};
        ASSERT_NE(_getcwd(here, sizeof here), nullptr);
        m_oldDir = here;
        ASSERT_EQ(_chdir(dir.path().c_str()), 0);
    }
    void TearDown() override
    {
        _chdir(m_oldDir.c_str());
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    }
    void WriteTips(const std::string& text) { ASSERT_TRUE(testsupport::WriteFile(dir.file("tips.txt"), text)); }

    // One showing: what it shows, then Close with the box set to tick
    // (-1 leaves it as shown).
    struct Showing {
        std::string tip;
        bool ticked = false;
        bool nextEnabled = false;
    };
    Showing Show(int tick = -1)
    {
        Showing seen;
        CTipDlg dlg;
        if (!dlg.Create(IDD_TIP)) {
            ADD_FAILURE() << "the tip dialog was not made";
            return seen;
        }
        CString text;
        dlg.GetDlgItemText(IDC_TIP_TEXT, text);
        seen.tip = static_cast<const char*>(text);
        seen.ticked = dlg.IsDlgButtonChecked(IDC_TIP_STARTUP) == BST_CHECKED;
        seen.nextEnabled = ::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_TIP_NEXT)) != FALSE;
        if (tick >= 0)
            dlg.CheckDlgButton(IDC_TIP_STARTUP, tick ? BST_CHECKED : BST_UNCHECKED);
        dlg.SendMessage(WM_COMMAND, IDOK);
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        return seen;
    }
    int Stored(const char* name, int missing = -99) { return static_cast<int>(app.GetProfileInt("TipOfTheDay", name, missing)); }

    TipApp app;
    testsupport::TempDir dir;
    std::string m_oldDir;
};

TEST_F(TipDialog, TheStartUpBoxFollowsStartUpAndCloseWritesItBack)
{
    WriteTips("First tip.\n");
    struct Case {
        int stored;  // StartUp before the showing; -1: none yet (the first start)
        int tick;    // the box at Close; -1: as shown
        bool shownTicked;
        int written;
    } cases[] = {
        {-1, -1, true, 0}, {0, -1, true, 0}, {1, -1, false, 1}, {1, 1, false, 0}, {0, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "StartUp " << c.stored << ", box " << c.tick);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        if (c.stored >= 0)
            app.WriteProfileInt("TipOfTheDay", "StartUp", c.stored);
        CTipDlg constructed;
        EXPECT_EQ(constructed.m_bStartup != 0, c.shownTicked);
        Showing seen = Show(c.tick);
        EXPECT_EQ(seen.ticked, c.shownTicked);
        EXPECT_EQ(Stored("StartUp"), c.written);
    }
}

TEST_F(TipDialog, EachShowingGoesOnWithTheNextTipAndStartsAgainAtTheTop)
{
    // Lines ending in a bare line feed (as the delivered file's) or in CR LF.
    for (const std::string end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end.size() == 1 ? "LF" : "CR LF");
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        WriteTips("; a comment" + end + "First tip." + end + end + "  indented, skipped" + end + "Second tip." + end +
                  "\tskipped too" + end + "Third tip." + end);
        const char* const expected[] = {"First tip.", "Second tip.", "Third tip.", "First tip.", "Second tip."};
        for (const char* tip : expected) {
            Showing seen = Show();
            EXPECT_EQ(seen.tip.substr(0, seen.tip.find_first_of("\r\n")), tip);
            EXPECT_TRUE(seen.nextEnabled);
            EXPECT_GT(Stored("FilePos"), 0);
        }
    }
    const CString stamp = app.GetProfileString("TipOfTheDay", "TimeStamp", "");
    EXPECT_FALSE(stamp.IsEmpty());
    EXPECT_EQ(stamp.Right(1).FindOneOf(" \t\r\n"), -1);  // trailing white space removed

    // Another file (its time stamp differs): its first tip, whatever the position.
    app.WriteProfileString("TipOfTheDay", "TimeStamp", "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(Show().tip.substr(0, 10), "First tip.");
    EXPECT_STREQ(app.GetProfileString("TipOfTheDay", "TimeStamp", ""), stamp);
}

TEST_F(TipDialog, WithoutATipsFileItSaysSoAndKeepsThePosition)
{
    app.WriteProfileInt("TipOfTheDay", "FilePos", 17);
    Showing seen = Show();
    CString missing;
    missing.LoadString(IDS_TIP_MISSING);
    EXPECT_EQ(seen.tip, static_cast<const char*>(missing));
    EXPECT_FALSE(seen.nextEnabled);
    EXPECT_EQ(Stored("FilePos"), 17);
}

} // namespace
