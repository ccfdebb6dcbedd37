// The file-drop icon takes files from a real drop block (the shell's
// DROPFILES layout in global memory, released by the icon).
#include "drop_files_icon.h"

#include "fx/msgbox.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a drop block as the shell would: a DROPFILES header, then ANSI names each ended by a NUL,
// with one more NUL ending the list.
HGLOBAL DropBlock(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names)
        list += n + '\0';
    list += '\0';
    // GHND gives moveable, zeroed memory; the icon is expected to release it after WM_DROPFILES.
    HGLOBAL block = ::GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    // The names start right after the header; fWide FALSE marks them as single-byte text.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    ::GlobalUnlock(block);
    return block;
}

class DropFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A visible popup host, so the icon is a real child window that can receive WM_DROPFILES.
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                        nullptr);
        ASSERT_TRUE(m_icon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON | SS_NOTIFY, CRect(5, 5, 37, 37), &m_host, 1054));
        m_file = m_dir.file("report.txt");
        m_second = m_dir.file("second.txt");
        ASSERT_TRUE(testsupport::WriteFile(m_file, "numbers"));
        ASSERT_TRUE(testsupport::WriteFile(m_second, "more"));
        m_folder = m_dir.file("folder");
        ASSERT_TRUE(::CreateDirectoryA(m_folder.c_str(), nullptr));
        // Message boxes are captured instead of shown; TearDown restores the previous hook even
        // when an assertion fails.
        m_old = AfxSetMessageBoxHook([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHook(m_old);
        if (m_icon.m_hWnd)
            m_icon.DestroyWindow();
        if (m_host.m_hWnd)
            m_host.DestroyWindow();
    }
    void Drop(const std::vector<std::string>& names)
    {
        // Sent, not posted, so the icon has handled the drop before the test checks anything.
        m_icon.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock(names)), 0);
    }

    testsupport::TempDir m_dir;
    std::string m_file, m_second, m_folder;
    CWnd m_host;
    CDropFilesIcon m_icon;
    AfxMessageBoxHook m_old;
    std::vector<std::string> m_boxes;
};

TEST_F(DropFixture, DropsAttachTheFirstRegularFile)
{
    struct Case {
        std::vector<std::string> names;
        std::string attached;  // empty: what was attached before stays
        bool message;
    };
    // An empty "attached" expects "before" to survive. Three names give one message, and the first
    // regular file is kept.
    const Case cases[] = {
        {{m_file}, m_file, false},
        {{m_folder}, "", false},                                     // a folder attaches nothing
        {{m_second, m_file, m_folder}, m_second, true},              // the first; one message
        {{m_folder, m_file}, m_file, false},                         // the file after a folder
        {{m_dir.file("missing.txt")}, "", false},
    };
    for (const Case& c : cases) {
        m_icon.m_strPath = "before";
        m_boxes.clear();
        Drop(c.names);
        // Each case is labelled with its first name, so a failing row can be found.
        EXPECT_EQ(std::string(m_icon.m_strPath), c.attached.empty() ? "before" : c.attached) << c.names[0];
        EXPECT_EQ(m_boxes.size(), c.message ? 1u : 0u) << c.names[0];
        if (c.message)
            EXPECT_EQ(m_boxes[0], DROP_TEXT_ONE_FILE);
    }
}

TEST_F(DropFixture, TheIconFollowsTheAttachedFile)
{
    m_icon.m_strPath.Empty();
    m_icon.UpdateIcon();
    // With no path the icon shows its default icon.
    EXPECT_EQ(reinterpret_cast<HICON>(m_icon.SendMessage(STM_GETICON)), m_icon.m_hDefaultIcon);
    Drop({m_file});
    HICON shown = reinterpret_cast<HICON>(m_icon.SendMessage(STM_GETICON));
    EXPECT_NE(shown, nullptr);
    // Cleared: the default icon again.
    m_icon.m_strPath.Empty();
    m_icon.UpdateIcon();
    EXPECT_EQ(reinterpret_cast<HICON>(m_icon.SendMessage(STM_GETICON)), m_icon.m_hDefaultIcon);
    // A nonzero erase result means the icon paints no background of its own.
    EXPECT_TRUE(m_icon.SendMessage(WM_ERASEBKGND, 0, 0)) << "the toolbar's background shows through";
}

// The colours of an icon's opaque pixels.
std::set<COLORREF> OpaqueColours(HICON icon)
{
    std::set<COLORREF> colours;
    ICONINFO info = {};
    // GetIconInfo creates a colour bitmap and a mask that the caller must delete, as done below.
    if (!::GetIconInfo(icon, &info))
        return colours;
    BITMAP bm = {};
    ::GetObjectA(info.hbmColor, sizeof bm, &bm);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for a top-down 32-bit DIB: four bytes per pixel in blue, green, red,
    // alpha order.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<unsigned char> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
    HDC dc = ::GetDC(nullptr);
    ::GetDIBits(dc, info.hbmColor, 0, bm.bmHeight, bits.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    // Pixels with alpha of at least 128 count as opaque; their blue-green-red bytes are turned
    // back into COLORREF values.
    for (size_t i = 0; i + 3 < bits.size(); i += 4)
        if (bits[i + 3] >= 128)
            colours.insert(RGB(bits[i + 2], bits[i + 1], bits[i]));
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return colours;
}

TEST_F(DropFixture, TheEmptyIconIsAPictureNotAFlatShape)
{
    // A sheet of paper with its outline and an arrow into it: a flat disc
    // (one colour) tells the user nothing.
    ASSERT_NE(m_icon.m_hDefaultIcon, nullptr);
    // Three or more distinct colours rule out a single-colour disc.
    EXPECT_GE(OpaqueColours(m_icon.m_hDefaultIcon).size(), 3u);
}
}  // namespace
