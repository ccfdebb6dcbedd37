// Frames, documents, views and templates in real windows: a multiple-document
// frame with its MDI client, a single-document program, command routing,
// menus and status prompts, opening files.
#include "docview_ids.h"
#include "window_test_support.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

using fxtest::DrainQueue;
using fxtest::MessageBoxRecorder;
using fxtest::PumpUntil;

namespace {

// Who answered the last routed command.
std::string g_answer;
// Cleared together with g_answer before a command; if nothing handles the command they stay "" and
// nullptr.
const void* g_answerObject = nullptr;

// Each command handler calls this with its own name and this pointer, so a test sees which object
// got the command.
void Answer(const char* who, const void* obj)
{
    g_answer = who;
    g_answerObject = obj;
}

// ---- Multiple documents ------------------------------------------------------------------

class PaperDoc : public CDocument {
    // Lets the template create the document from its runtime class.
    DECLARE_DYNCREATE(PaperDoc)
public:
    // Incremented by each constructor and decremented by each destructor; SetUp resets it and
    // TearDown expects 0, which proves the framework deletes every document.
    static int live;
    // Counts loads, to show that a file already open is not read a second time.
    static int reads;
    std::vector<std::string> lines;
    PaperDoc() { ++live; }
    ~PaperDoc() override { --live; }
    // A count, then that many strings.
    void Serialize(CArchive& ar) override
    {
        // Storing writes nothing; these tests only load.
        if (ar.IsStoring())
            return;
        ++reads;
        // Reads a LONG count and then that many strings, the form WritePaper writes; a count
        // larger than the strings stored makes reading run past the data.
        LONG n = 0;
        ar >> n;
        for (LONG i = 0; i < n; ++i) {
            CString s;
            ar >> s;
            lines.push_back((LPCTSTR)s);
        }
    }

protected:
    afx_msg void OnDoc() { Answer("doc", this); }
    DECLARE_MESSAGE_MAP()
};
int PaperDoc::live = 0;
int PaperDoc::reads = 0;
// The maps below give the test commands overlapping handlers: ID_CMD_EVERYONE is handled by the
// view, document, template, child, frame and application alike, so the order of routing decides
// who answers.
IMPLEMENT_DYNCREATE(PaperDoc, CDocument)
BEGIN_MESSAGE_MAP(PaperDoc, CDocument)
    ON_COMMAND(ID_CMD_DOC, OnDoc)
    ON_COMMAND(ID_CMD_EVERYONE, OnDoc)
    ON_COMMAND(ID_CMD_DOC_FRAME_APP, OnDoc)
END_MESSAGE_MAP()

class PaperView : public CView {
    DECLARE_DYNCREATE(PaperView)
public:
    static int live;
    int paints = 0;
    int initialUpdates = 0;
    int updates = 0;
    PaperView() { ++live; }
    ~PaperView() override { --live; }
    // Counts WM_PAINT reaching OnDraw.
    void OnDraw(CDC*) override { ++paints; }
    // Counted so a test can check the framework calls it once for a new view.
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
    // Counted so a test can check that UpdateAllViews skips the sending view.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override
    {
        ++updates;
        CView::OnUpdate(pSender, lHint, pHint);
    }

protected:
    afx_msg void OnView() { Answer("view", this); }
    DECLARE_MESSAGE_MAP()
};
int PaperView::live = 0;
IMPLEMENT_DYNCREATE(PaperView, CView)
BEGIN_MESSAGE_MAP(PaperView, CView)
    ON_COMMAND(ID_CMD_VIEW, OnView)
    ON_COMMAND(ID_CMD_EVERYONE, OnView)
END_MESSAGE_MAP()

class PaperChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(PaperChild)
public:
    static int live;
    PaperChild() { ++live; }
    ~PaperChild() override { --live; }

protected:
    afx_msg void OnChild() { Answer("child", this); }
    DECLARE_MESSAGE_MAP()
};
int PaperChild::live = 0;
IMPLEMENT_DYNCREATE(PaperChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(PaperChild, CMDIChildWnd)
    ON_COMMAND(ID_CMD_CHILD, OnChild)
    ON_COMMAND(ID_CMD_EVERYONE, OnChild)
    ON_COMMAND(ID_CMD_CHILD_APP, OnChild)
END_MESSAGE_MAP()

class PaperTemplate : public CMultiDocTemplate {
public:
    // Ties resource id IDR_PAPER to the document, child frame and view classes made for each new
    // document.
    PaperTemplate()
        : CMultiDocTemplate(IDR_PAPER, RUNTIME_CLASS(PaperDoc), RUNTIME_CLASS(PaperChild), RUNTIME_CLASS(PaperView))
    {
    }

protected:
    // The template is a command target too; it answers only what the document before it does not
    // handle.
    afx_msg void OnTemplate() { Answer("template", this); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PaperTemplate, CMultiDocTemplate)
    ON_COMMAND(ID_CMD_TEMPLATE, OnTemplate)
    ON_COMMAND(ID_CMD_EVERYONE, OnTemplate)
END_MESSAGE_MAP()

// The MDI client subclassed by a member, as a program does to paint its background.
class ClientWnd : public CWnd {
public:
    // Counts background erases, to show the subclassed client gets the system's messages.
    int erases = 0;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        ++erases;
        CRect r;
        GetClientRect(&r);
        pDC->FillSolidRect(&r, RGB(0, 0, 128));
        // TRUE reports the background as erased.
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClientWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class MainFrame : public CMDIFrameWnd {
public:
    static int live;
    // A member, so it lives as long as the frame; it is attached to the client window in
    // OnCreateClient.
    ClientWnd m_client;
    MainFrame() { ++live; }
    ~MainFrame() override { --live; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override
    {
        // The base creates the MDI client; m_hWndMDIClient is set only after it succeeds.
        if (!CMDIFrameWnd::OnCreateClient(lpcs, pContext))
            return FALSE;
        // The subclass result becomes the result, so a failed subclass fails creation of the
        // frame.
        return m_client.SubclassWindow(m_hWndMDIClient);
    }
    afx_msg void OnFrame() { Answer("frame", this); }
    DECLARE_MESSAGE_MAP()
};
int MainFrame::live = 0;
BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
    ON_COMMAND(ID_CMD_FRAME, OnFrame)
    ON_COMMAND(ID_CMD_EVERYONE, OnFrame)
    ON_COMMAND(ID_CMD_DOC_FRAME_APP, OnFrame)
    ON_COMMAND(ID_CMD_FRAME_APP, OnFrame)
END_MESSAGE_MAP()

class DocApp : public CWinApp {
public:
    DocApp() : CWinApp("Fx Documents") {}

protected:
    afx_msg void OnApp() { Answer("app", this); }
    DECLARE_MESSAGE_MAP()
};
// The application is the last target in routing; ID_FILE_NEW goes to the standard handler that
// asks the template for a new document.
BEGIN_MESSAGE_MAP(DocApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_APP_EXIT, CWinApp::OnAppExit)
    ON_COMMAND(ID_CMD_APP, OnApp)
    ON_COMMAND(ID_CMD_EVERYONE, OnApp)
    ON_COMMAND(ID_CMD_DOC_FRAME_APP, OnApp)
    ON_COMMAND(ID_CMD_FRAME_APP, OnApp)
    ON_COMMAND(ID_CMD_CHILD_APP, OnApp)
END_MESSAGE_MAP()

MSG KeyDown(HWND hWnd, UINT vk)
{
    // Builds a WM_KEYDOWN message without sending it, for PreTranslateMessage; lParam 1 is a
    // repeat count of one.
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    msg.lParam = 1;
    return msg;
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> out;
    // Walks the direct children only, from the first child through its siblings.
    for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        out.push_back(h);
    return out;
}

CString TextOf(HWND h)
{
    // Titles longer than 255 characters are cut to fit the buffer.
    char buf[256] = {};
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// One MDI program: the application, its template and the main frame.
class MdiTest : public ::testing::Test {
protected:
    DocApp app;
    PaperTemplate* tmpl = nullptr;
    MainFrame* frame = nullptr;
    HWND hFrame = nullptr;

    // Resets the counters, registers the template, loads the MDI frame from IDR_MDIFRAME and makes
    // it the application's main window, which routing and closing use.
    void SetUp() override
    {
        PaperDoc::live = PaperView::live = PaperChild::live = MainFrame::live = 0;
        PaperDoc::reads = 0;
        g_answer.clear();
        tmpl = new PaperTemplate;
        app.AddDocTemplate(tmpl);
        frame = new MainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MDIFRAME));
        hFrame = frame->m_hWnd;
        app.m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
    }

    void TearDown() override
    {
        // A test may already have destroyed the frame, so it is destroyed only while its handle
        // still exists and still maps to this object; DrainQueue then lets posted deletions run
        // before the counts are checked.
        if (::IsWindow(hFrame) && CWnd::FromHandlePermanent(hFrame) == frame)
            frame->DestroyWindow();
        DrainQueue();
        EXPECT_EQ(MainFrame::live, 0);
        EXPECT_EQ(PaperChild::live, 0);
        EXPECT_EQ(PaperView::live, 0);
        EXPECT_EQ(PaperDoc::live, 0);
    }

    // Sent, not posted, so the command has run by the time this returns.
    void Command(UINT id) { ::SendMessageA(hFrame, WM_COMMAND, id, 0); }

    // Every child here comes from PaperTemplate, which makes the cast valid.
    PaperChild* ActiveChild() { return static_cast<PaperChild*>(frame->MDIGetActive()); }

    // Two new documents: the second one's child frame and view are the active ones.
    void NewTwo(PaperChild** active, CView** view)
    {
        // Each ID_FILE_NEW makes a document, a child frame and a view; the second becomes active.
        Command(ID_FILE_NEW);
        Command(ID_FILE_NEW);
        *active = ActiveChild();
        ASSERT_NE(*active, nullptr);
        *view = (*active)->GetActiveView();
        ASSERT_NE(*view, nullptr);
    }
};

TEST_F(MdiTest, NewTwiceMakesTwoChildrenUnderTheRealClient)
{
    char cls[32] = {};
    ::GetClassNameA(frame->m_hWndMDIClient, cls, sizeof cls);
    EXPECT_STREQ(cls, "MDIClient") << "the system's own MDI client";
    // The client carries the first pane id, the id the frame's layout looks for to find its pane.
    EXPECT_EQ(::GetDlgCtrlID(frame->m_hWndMDIClient), AFX_IDW_PANE_FIRST);
    EXPECT_STREQ(TextOf(hFrame), "Docview MDI");

    Command(ID_FILE_NEW);
    Command(ID_FILE_NEW);
    std::vector<HWND> children = ChildrenOf(frame->m_hWndMDIClient);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(PaperDoc::live, 2);
    EXPECT_EQ(PaperView::live, 2);
    EXPECT_EQ(PaperChild::live, 2);

    // Numbered default titles, the newest child active, each with its own view and document.
    PaperChild* active = ActiveChild();
    ASSERT_NE(active, nullptr);
    // Default titles are numbered in creation order, so the second new document is "Paper2".
    EXPECT_STREQ(TextOf(active->m_hWnd), "Paper2");
    std::vector<std::string> titles;
    for (HWND h : children)
        titles.push_back((LPCTSTR)TextOf(h));
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Paper1"), titles.end());
    PaperView* view = static_cast<PaperView*>(active->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(::GetParent(view->m_hWnd), active->m_hWnd);
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(view->initialUpdates, 1);
    ASSERT_NE(view->GetDocument(), nullptr);
    EXPECT_STREQ(view->GetDocument()->GetTitle(), "Paper2");
    EXPECT_EQ(view->GetDocument()->GetDocTemplate(), tmpl);
    EXPECT_EQ(frame->GetActiveFrame(), active);
    EXPECT_EQ(view->GetParentFrame(), active);
    EXPECT_EQ(view->GetTopLevelFrame(), frame);
    // The frame's caption names the active child's document once the queue is idle.
    app.OnIdle(0);
    EXPECT_STREQ(TextOf(hFrame), "Paper2 - Docview MDI");
}

// ID_CMD_EVERYONE is answered by the view first; ID_CMD_DOC_FRAME_APP by the document ahead of
// frame and application; ID_CMD_CHILD_APP by the child ahead of the application; ID_CMD_NOBODY by
// no one.
TEST_F(MdiTest, CommandsGoToTheActiveViewThenDocumentTemplateChildFrameAndApplication)
{
    PaperChild* active = nullptr;
    CView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewTwo(&active, &view));
    CDocument* doc = view->GetDocument();
    struct Case {
        UINT id;
        const char* who;
        const void* obj;
    };
    const Case cases[] = {
        {ID_CMD_VIEW, "view", view},
        {ID_CMD_EVERYONE, "view", view},
        {ID_CMD_DOC, "doc", doc},
        {ID_CMD_DOC_FRAME_APP, "doc", doc},
        {ID_CMD_TEMPLATE, "template", tmpl},
        {ID_CMD_CHILD, "child", active},
        {ID_CMD_CHILD_APP, "child", active},
        {ID_CMD_FRAME, "frame", frame},
        {ID_CMD_FRAME_APP, "frame", frame},
        {ID_CMD_APP, "app", &app},
        {ID_CMD_NOBODY, "", nullptr},
    };
    for (const Case& c : cases) {
        g_answer.clear();
        g_answerObject = nullptr;
        Command(c.id);
        EXPECT_EQ(g_answer, c.who) << "command " << c.id;
        EXPECT_EQ(g_answerObject, c.obj) << "command " << c.id;
    }
    // With no child active the frame and the application still answer.
    active->MDIDestroy();
    ActiveChild()->MDIDestroy();
    ASSERT_EQ(ActiveChild(), nullptr);
    for (UINT id : {ID_CMD_VIEW, ID_CMD_FRAME_APP, ID_CMD_CHILD_APP}) {
        g_answer.clear();
        Command(id);
        // With no child active the view command goes unanswered, the frame answers
        // ID_CMD_FRAME_APP and the application answers ID_CMD_CHILD_APP.
        EXPECT_EQ(g_answer, id == ID_CMD_VIEW ? "" : id == ID_CMD_FRAME_APP ? "frame" : "app") << id;
    }
}

// Wine's MDI client now and then gives a window that is not one of its
// children an MDI child's id: a view (or the client itself, the main frame's
// pane) renumbered so gets its id back at the next idle pass and is laid out
// and found as the pane again.
TEST_F(MdiTest, APaneRenumberedByAnotherWindowGetsItsIdBack)
{
    PaperChild* active = nullptr;
    CView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewTwo(&active, &view));

    ::SetWindowLongPtrA(view->m_hWnd, GWLP_ID, 0xFF01);
    ::SetWindowLongPtrA(frame->m_hWndMDIClient, GWLP_ID, 0xFF00);
    // A single idle pass gives both the view and the client their pane id back.
    app.OnIdle(0);
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(::GetDlgCtrlID(frame->m_hWndMDIClient), AFX_IDW_PANE_FIRST);

    // Renumbered between idle passes, the view still fills its frame when it is resized.
    ::SetWindowLongPtrA(view->m_hWnd, GWLP_ID, 0xFF01);
    // Resizing the child lays it out again, which restores the view's id and sizes the view to the
    // child's client area.
    active->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    CRect client, pane;
    active->GetClientRect(&client);
    view->GetWindowRect(&pane);
    EXPECT_EQ(pane.Width(), client.Width());
    EXPECT_EQ(pane.Height(), client.Height());
}

TEST_F(MdiTest, FileCloseClosesOnlyTheActiveDocumentAndTheSharedMenuFollowsTheChildren)
{
    HMENU frameMenu = ::GetMenu(hFrame);
    ASSERT_NE(frameMenu, nullptr);
    // The template builds its shared menu from IDR_PAPER.
    ASSERT_NE(tmpl->m_hMenuShared, nullptr);

    Command(ID_FILE_NEW);
    // The frame puts in the template's menu as soon as the first child exists.
    EXPECT_EQ(::GetMenu(hFrame), tmpl->m_hMenuShared);
    Command(ID_FILE_NEW);
    EXPECT_EQ(::GetMenu(hFrame), tmpl->m_hMenuShared);

    PaperChild* active = ActiveChild();
    ASSERT_NE(active, nullptr);
    HWND hClosing = active->m_hWnd;
    CDocument* closing = active->GetActiveDocument();
    // ID_FILE_CLOSE closes only the active child's document, with its child and view.
    Command(ID_FILE_CLOSE);
    EXPECT_FALSE(::IsWindow(hClosing));
    EXPECT_EQ(PaperDoc::live, 1);
    EXPECT_EQ(PaperView::live, 1);
    EXPECT_EQ(PaperChild::live, 1);
    POSITION pos = tmpl->GetFirstDocPosition();
    ASSERT_NE(pos, nullptr);
    CDocument* left = tmpl->GetNextDoc(pos);
    EXPECT_NE(left, closing);
    EXPECT_STREQ(left->GetTitle(), "Paper1");
    // The other child is active now and still shows the template's menu.
    ASSERT_NE(ActiveChild(), nullptr);
    EXPECT_EQ(::GetMenu(hFrame), tmpl->m_hMenuShared);

    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(ChildrenOf(frame->m_hWndMDIClient).empty());
    EXPECT_EQ(PaperDoc::live, 0);
    EXPECT_EQ(PaperView::live, 0);
    EXPECT_EQ(PaperChild::live, 0);
    EXPECT_EQ(::GetMenu(hFrame), frameMenu) << "the frame's own menu returns with the last child";
    EXPECT_EQ(tmpl->GetFirstDocPosition(), nullptr);
}

TEST_F(MdiTest, ASecondWindowOnADocumentIsNumberedSharesUpdatesAndClosesAlone)
{
    Command(ID_FILE_NEW);
    PaperChild* first = ActiveChild();
    ASSERT_NE(first, nullptr);
    // ID_WINDOW_NEW adds a second child and view on the active document without making a new
    // document.
    Command(ID_WINDOW_NEW);
    PaperChild* second = ActiveChild();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(PaperDoc::live, 1);
    EXPECT_EQ(PaperView::live, 2);
    // While two windows show one document each title gets a ":n" suffix; the suffix goes once only
    // one is left.
    EXPECT_STREQ(TextOf(first->m_hWnd), "Paper1:1");
    EXPECT_STREQ(TextOf(second->m_hWnd), "Paper1:2");

    auto* v1 = static_cast<PaperView*>(first->GetActiveView());
    auto* v2 = static_cast<PaperView*>(second->GetActiveView());
    ASSERT_EQ(v1->GetDocument(), v2->GetDocument());
    int before1 = v1->updates, before2 = v2->updates;
    // v1 is passed as the sender, so only the other view is updated.
    v1->GetDocument()->UpdateAllViews(v1);
    EXPECT_EQ(v1->updates, before1) << "the sender is not told";
    EXPECT_EQ(v2->updates, before2 + 1);

    // Closing one of the two windows leaves the document open.
    ::SendMessageA(second->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(PaperChild::live, 1);
    EXPECT_EQ(PaperView::live, 1);
    EXPECT_EQ(PaperDoc::live, 1);
    EXPECT_STREQ(TextOf(first->m_hWnd), "Paper1");
    // Closing the last one closes it.
    ::SendMessageA(first->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(PaperChild::live, 0);
    EXPECT_EQ(PaperDoc::live, 0);
}

// WM_CLOSE on the main frame closes every document, destroys the frame, clears m_pMainWnd and
// posts WM_QUIT.
TEST_F(MdiTest, ClosingTheMainFrameClosesEveryDocument)
{
    Command(ID_FILE_NEW);
    Command(ID_FILE_NEW);
    ::SendMessageA(hFrame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(MainFrame::live, 0);
    EXPECT_EQ(PaperDoc::live, 0);
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the loop is told to end";
}

// Before any child exists F6 is not translated; with a child active the template's accelerators
// turn it into a command that the active view answers.
TEST_F(MdiTest, TheTemplatesAcceleratorsApplyWhileOneOfItsChildrenIsActive)
{
    MSG f6 = KeyDown(hFrame, VK_F6);
    EXPECT_FALSE(app.PreTranslateMessage(&f6));
    Command(ID_FILE_NEW);
    PaperChild* child = ActiveChild();
    ASSERT_NE(child, nullptr);
    g_answer.clear();
    f6 = KeyDown(child->GetActiveView()->m_hWnd, VK_F6);
    EXPECT_TRUE(app.PreTranslateMessage(&f6));
    EXPECT_EQ(g_answer, "view");
    EXPECT_EQ(g_answerObject, child->GetActiveView());
}

TEST_F(MdiTest, TheSubclassedClientStillMakesAndPaintsChildren)
{
    EXPECT_EQ(frame->m_client.m_hWnd, frame->m_hWndMDIClient);
    // RDW_UPDATENOW makes the erase happen before RedrawWindow returns.
    frame->m_client.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_GT(frame->m_client.erases, 0);
    Command(ID_FILE_NEW);
    PaperChild* child = ActiveChild();
    ASSERT_NE(child, nullptr);
    PaperView* view = static_cast<PaperView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(::IsWindowVisible(child->m_hWnd));
    view->Invalidate();
    // The view's paint comes from the message queue, so messages are pumped until it has drawn.
    EXPECT_TRUE(PumpUntil([&] { return view->paints > 0; }));
    // The frame's layout gives the client the whole client area (no bars here).
    CRect frameClient, clientRect;
    frame->GetClientRect(&frameClient);
    ::GetWindowRect(frame->m_hWndMDIClient, &clientRect);
    frame->ScreenToClient(&clientRect);
    EXPECT_EQ(clientRect, frameClient);
}

// A file of count + strings in the archive's own form.
void WritePaper(const std::string& path, LONG count, const std::vector<std::string>& strings)
{
    // count is written as given, independent of strings.size(), so a test can write a file that
    // claims more strings than it holds.
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << count;
    for (const std::string& s : strings)
        ar << CString(s.c_str());
    // The archive is closed first, while the file it writes to is still open.
    ar.Close();
    file.Close();
}

TEST_F(MdiTest, OpenDocumentFileReadsOnceAndActivatesAnOpenDocument)
{
    testsupport::TempDir dir;
    std::string a = dir.path() + "\\first.ppr";
    std::string b = dir.path() + "\\second.ppr";
    WritePaper(a, 2, {"one", "two"});
    WritePaper(b, 1, {"three"});

    // Opening reads the file through Serialize and titles the document with the file name.
    CDocument* docA = app.OpenDocumentFile(a.c_str());
    ASSERT_NE(docA, nullptr);
    EXPECT_EQ(static_cast<PaperDoc*>(docA)->lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_STREQ(docA->GetTitle(), "first.ppr");
    // Compared without case since the stored path may differ from the one given in case.
    EXPECT_EQ(docA->GetPathName().CompareNoCase(a.c_str()), 0);
    EXPECT_FALSE(docA->IsModified());
    CDocument* docB = app.OpenDocumentFile(b.c_str());
    ASSERT_NE(docB, nullptr);
    EXPECT_EQ(PaperDoc::reads, 2);
    EXPECT_EQ(ActiveChild()->GetActiveDocument(), docB);

    // The same path again (written differently): the open document comes forward, unread.
    std::string again = dir.path() + "\\.\\FIRST.PPR";
    CDocTemplate* found = nullptr;
    CDocument* match = nullptr;
    POSITION pos = app.GetFirstDocTemplatePosition();
    // The only template registered.
    found = app.GetNextDocTemplate(pos);
    EXPECT_EQ(found->MatchDocType(again.c_str(), match), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, docA);
    // Returns the open document and activates its child without reading the file again.
    EXPECT_EQ(app.OpenDocumentFile(again.c_str()), docA);
    EXPECT_EQ(PaperDoc::reads, 2);
    EXPECT_EQ(PaperDoc::live, 2);
    EXPECT_EQ(ActiveChild()->GetActiveDocument(), docA);

    // Extensions decide between native and foreign files.
    EXPECT_EQ(found->MatchDocType((dir.path() + "\\x.PPR").c_str(), match), CDocTemplate::yesAttemptNative);
    EXPECT_EQ(found->MatchDocType((dir.path() + "\\x.txt").c_str(), match), CDocTemplate::yesAttemptForeign);
    EXPECT_EQ(found->MatchDocType((dir.path() + "\\dir.ppr\\x").c_str(), match), CDocTemplate::yesAttemptForeign);
}

TEST_F(MdiTest, AFileThatCannotBeReadIsReportedAndLeavesNothingBehind)
{
    testsupport::TempDir dir;
    std::string good = dir.path() + "\\good.ppr";
    std::string truncated = dir.path() + "\\truncated.ppr";
    std::string missing = dir.path() + "\\missing.ppr";
    WritePaper(good, 1, {"kept"});
    // Claims 5 strings but holds one, so loading runs out of data.
    WritePaper(truncated, 5, {"only one"});
    // One good document stays open so the checks below can see that failures leave it alone.
    ASSERT_NE(app.OpenDocumentFile(good.c_str()), nullptr);

    struct Case {
        std::string path;
        std::vector<std::string> expectedInText;
    };
    const Case cases[] = {
        {truncated, {"Unexpected file format."}},
        {missing, {"missing.ppr", "Failed to open document."}},
    };
    for (const Case& c : cases) {
        // Answers any box with IDOK and records its text.
        MessageBoxRecorder boxes(IDOK);
        EXPECT_EQ(app.OpenDocumentFile(c.path.c_str()), nullptr) << c.path;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.path;
        for (const std::string& part : c.expectedInText)
            EXPECT_NE(boxes.boxes[0].text.find(part), std::string::npos) << boxes.boxes[0].text;
        // After each failure only the good document's document, view and child remain.
        EXPECT_EQ(PaperDoc::live, 1) << c.path;
        EXPECT_EQ(PaperView::live, 1) << c.path;
        EXPECT_EQ(PaperChild::live, 1) << c.path;
        EXPECT_EQ(ChildrenOf(frame->m_hWndMDIClient).size(), 1u) << c.path;
    }
}

TEST_F(MdiTest, FilesDroppedOnTheFrameAreOpened)
{
    testsupport::TempDir dir;
    std::string a = dir.path() + "\\dropped one.ppr";
    std::string b = dir.path() + "\\dropped two.ppr";
    WritePaper(a, 1, {"a"});
    WritePaper(b, 1, {"b"});
    // A drop list as the shell makes it: DROPFILES, then the names, then an empty one.
    std::string names = a + '\0' + b + '\0' + '\0';
    // GMEM_ZEROINIT leaves the header's drop point and other fields zero.
    HGLOBAL hDrop = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    ASSERT_NE(hDrop, nullptr);
    auto* df = static_cast<DROPFILES*>(::GlobalLock(hDrop));
    // pFiles is the offset from the start of the header to the first name.
    df->pFiles = sizeof(DROPFILES);
    // FALSE marks the names as single-byte characters.
    df->fWide = FALSE;
    memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), names.data(), names.size());
    ::GlobalUnlock(hDrop);

    ::SendMessageA(hFrame, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0);
    EXPECT_EQ(PaperDoc::live, 2);
    EXPECT_EQ(PaperDoc::reads, 2);
    std::vector<std::string> titles;
    POSITION pos = tmpl->GetFirstDocPosition();
    while (pos)
        titles.push_back((LPCTSTR)tmpl->GetNextDoc(pos)->GetTitle());
    // The documents are opened in the order the names appear in the drop list.
    EXPECT_EQ(titles, (std::vector<std::string>{"dropped one.ppr", "dropped two.ppr"}));
}

TEST_F(MdiTest, ShellCommandOpensANamedFileOnlyWithoutAPresetCommand)
{
    testsupport::TempDir dir;
    std::string path = dir.path() + "\\named.ppr";
    WritePaper(path, 1, {"x"});
    // Quoted so a path with spaces stays one argument.
    std::string line = "\"" + path + "\"";
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    // m_lpCmdLine points into buf, which dies with the test, so it is set back to nullptr at the
    // end.
    app.m_lpCmdLine = buf.data();

    CCommandLineInfo nothing;
    // A command preset before parsing stays as it is, so the file named on the command line is not
    // opened.
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    app.ParseCommandLine(nothing);
    EXPECT_TRUE(app.ProcessShellCommand(nothing));
    EXPECT_EQ(PaperDoc::live, 0);

    CCommandLineInfo standard;
    // Without a preset, a file name on the command line makes the command FileOpen.
    app.ParseCommandLine(standard);
    EXPECT_EQ(standard.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_TRUE(app.ProcessShellCommand(standard));
    EXPECT_EQ(PaperDoc::live, 1);
    EXPECT_EQ(PaperDoc::reads, 1);

    // A file that cannot be opened fails the command (the program then ends).
    MessageBoxRecorder boxes(IDOK);
    CCommandLineInfo bad;
    bad.m_nShellCommand = CCommandLineInfo::FileOpen;
    bad.m_strFileName = (dir.path() + "\\absent.ppr").c_str();
    // A file that cannot be opened makes ProcessShellCommand return FALSE after reporting one box.
    EXPECT_FALSE(app.ProcessShellCommand(bad));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    app.m_lpCmdLine = nullptr;
}

// ---- Single document ------------------------------------------------------------------------

class SheetDoc : public CDocument {
    DECLARE_DYNCREATE(SheetDoc)
public:
    static int live;
    // Counts OnNewDocument calls; a single-document program calls it again on the same document
    // for each New.
    static int news;
    SheetDoc() { ++live; }
    ~SheetDoc() override { --live; }
    BOOL OnNewDocument() override
    {
        ++news;
        return CDocument::OnNewDocument();
    }

protected:
    afx_msg void OnDisabled() {}
    // The update handler disables the item even though a command handler exists.
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
int SheetDoc::live = 0;
int SheetDoc::news = 0;
IMPLEMENT_DYNCREATE(SheetDoc, CDocument)
BEGIN_MESSAGE_MAP(SheetDoc, CDocument)
    ON_COMMAND(ID_TEST_DISABLED, OnDisabled)
    ON_UPDATE_COMMAND_UI(ID_TEST_DISABLED, OnUpdateDisabled)
END_MESSAGE_MAP()

class SheetView : public CView {
    DECLARE_DYNCREATE(SheetView)
public:
    static int live;
    SheetView() { ++live; }
    ~SheetView() override { --live; }

protected:
    afx_msg void OnChecked() {}
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    // Renames the menu item through the update handler.
    afx_msg void OnUpdateRenamed(CCmdUI* pCmdUI) { pCmdUI->SetText("New name"); }
    DECLARE_MESSAGE_MAP()
};
int SheetView::live = 0;
IMPLEMENT_DYNCREATE(SheetView, CView)
BEGIN_MESSAGE_MAP(SheetView, CView)
    ON_COMMAND(ID_TEST_CHECKED, OnChecked)
    ON_UPDATE_COMMAND_UI(ID_TEST_CHECKED, OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_TEST_RENAMED, OnUpdateRenamed)
END_MESSAGE_MAP()

class SheetFrame : public CFrameWnd {
    DECLARE_DYNCREATE(SheetFrame)
public:
    static int live;
    CStatusBar m_status;
    SheetFrame() { ++live; }
    ~SheetFrame() override { --live; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // Pane 0, the separator, is the message pane; ID_INDICATOR_SHEET gets its text from this
        // frame's update handler, and ID_INDICATOR_OFF has no handler, so idle passes disable it.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_SHEET, ID_INDICATOR_OFF};
        // Any failure returns -1, which fails creation of the frame.
        if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 3))
            return -1;
        return 0;
    }
    afx_msg void OnFrameCmd() { Answer("sheet frame", this); }
    afx_msg void OnUpdateSheetPane(CCmdUI* pCmdUI) { pCmdUI->SetText("Pane text"); }
    DECLARE_MESSAGE_MAP()
};
int SheetFrame::live = 0;
IMPLEMENT_DYNCREATE(SheetFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(SheetFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_TEST_FRAME, OnFrameCmd)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SHEET, OnUpdateSheetPane)
END_MESSAGE_MAP()

class SdiTest : public ::testing::Test {
protected:
    DocApp app;
    CSingleDocTemplate* tmpl = nullptr;

    void SetUp() override
    {
        SheetDoc::live = SheetView::live = SheetFrame::live = 0;
        SheetDoc::news = 0;
        tmpl = new CSingleDocTemplate(IDR_SHEET, RUNTIME_CLASS(SheetDoc), RUNTIME_CLASS(SheetFrame),
                                      RUNTIME_CLASS(SheetView));
        app.AddDocTemplate(tmpl);
        // The frame made by OnFileNew is shown with this value; the tests expect it visible.
        app.m_nCmdShow = SW_SHOWNORMAL;
    }

    void TearDown() override
    {
        // Destroys the main frame if a test left one; DrainQueue lets its deletion finish before
        // the counts are checked.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        DrainQueue();
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(SheetFrame::live, 0);
        EXPECT_EQ(SheetView::live, 0);
        EXPECT_EQ(SheetDoc::live, 0);
    }

    SheetFrame* Frame() { return static_cast<SheetFrame*>(app.m_pMainWnd); }
};

TEST_F(SdiTest, NewTwiceReusesTheOneFrameAndDocument)
{
    // The first New makes the frame, document and view and makes the frame the main window.
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HWND hFrame = frame->m_hWnd;
    CDocument* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    // A new document of a single-document program is called "Untitled".
    EXPECT_STREQ(TextOf(hFrame), "Untitled - Docview SDI");

    app.OnFileNew();
    EXPECT_EQ(Frame(), frame);
    EXPECT_EQ(frame->m_hWnd, hFrame);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    EXPECT_EQ(SheetFrame::live, 1);
    EXPECT_EQ(SheetView::live, 1);
    EXPECT_EQ(SheetDoc::live, 1);
    // The second New reuses the frame, view and document but starts the document again.
    EXPECT_EQ(SheetDoc::news, 2);
}

TEST_F(SdiTest, TheDocumentsTitleNamesTheFrameAndTheViewFillsWhatTheBarsLeave)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // Here the caption changes as soon as the title is set.
    frame->GetActiveDocument()->SetTitle("Renamed");
    EXPECT_STREQ(TextOf(frame->m_hWnd), "Renamed - Docview SDI");

    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    // Turns a window's screen rectangle into the frame's client coordinates.
    auto rectIn = [&](CWnd* w) {
        CRect r;
        w->GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    CRect client;
    frame->GetClientRect(&client);
    CRect bar = rectIn(&frame->m_status);
    EXPECT_EQ(bar.bottom, client.bottom);
    // The view ends where the status bar starts.
    EXPECT_EQ(rectIn(view).bottom, bar.top);
    EXPECT_EQ(rectIn(view).top, client.top);
    // Hidden bars leave their room to the view.
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_STATUS_BAR), &frame->m_status);
    frame->ShowControlBar(&frame->m_status, FALSE, FALSE);
    EXPECT_EQ(rectIn(view).bottom, client.bottom);
    // The standard View command toggles it back, and its menu item is checked.
    ::SendMessageA(frame->m_hWnd, WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_TRUE(frame->m_status.IsWindowVisible());
    EXPECT_EQ(rectIn(view).bottom, bar.top);
    // Docked on the top edge, the bar moves there.
    frame->DockControlBar(&frame->m_status, AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(rectIn(&frame->m_status).top, client.top);
    EXPECT_EQ(rectIn(view).top, rectIn(&frame->m_status).bottom);
    EXPECT_EQ(rectIn(view).bottom, client.bottom);
}

// Wine's MDI client now and then renumbers a sibling window as one of its MDI
// children: a bar given another id keeps its command and its edge.
TEST_F(SdiTest, ABarRenumberedByAnotherWindowGetsItsIdBack)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ::SetWindowLongPtrA(frame->m_status.m_hWnd, GWLP_ID, 0xFF00);
    // Lookup by id still finds the bar while it is renumbered and gives it its id back.
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_STATUS_BAR), &frame->m_status);
    EXPECT_EQ(::GetDlgCtrlID(frame->m_status.m_hWnd), AFX_IDW_STATUS_BAR);

    ::SetWindowLongPtrA(frame->m_status.m_hWnd, GWLP_ID, 0xFF01);
    // A layout pass restores the id as well; the View command then finds the bar and hides it.
    frame->RecalcLayout();
    EXPECT_EQ(::GetDlgCtrlID(frame->m_status.m_hWnd), AFX_IDW_STATUS_BAR);
    ::SendMessageA(frame->m_hWnd, WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_FALSE(frame->m_status.IsWindowVisible());
}

// Bars are found as they come and go: one made later, one destroyed, one of
// another window with the same id, two sharing an id, and a message pane that
// is not a bar at all.
TEST_F(SdiTest, TheFrameFindsItsBarsAsTheyAreMadeAndDestroyed)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP;

    // A bar of the view with the toolbar's id is not the frame's.
    CStatusBar foreign;
    // A child of the view, not the frame, so the frame's lookup must ignore it.
    ASSERT_TRUE(foreign.Create(view, style, AFX_IDW_TOOLBAR));
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), nullptr);
    {
        CStatusBar later;
        ASSERT_TRUE(later.Create(frame, style, AFX_IDW_TOOLBAR));
        EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), &later) << "a bar made after the frame";
        ::SetWindowLongPtrA(later.m_hWnd, GWLP_ID, 0xFF02);
        // The idle pass restores a bar made after the frame just as it does the frame's own.
        app.OnIdle(0);
        EXPECT_EQ(::GetDlgCtrlID(later.m_hWnd), AFX_IDW_TOOLBAR) << "a later bar renumbered gets its id back";
        later.DestroyWindow();
        EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), nullptr) << "a destroyed bar";
    }
    // Once later's destructor has run, the lookup still finds nothing.
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), nullptr) << "a deleted bar";

    // Two bars with one id: the first in the window order, as the id lookup gives it.
    CStatusBar first, second;
    ASSERT_TRUE(first.Create(frame, style, AFX_IDW_TOOLBAR));
    ASSERT_TRUE(second.Create(frame, style, AFX_IDW_TOOLBAR));
    // With two bars on one id the lookup returns the one GetDlgItem finds first.
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR),
              CWnd::FromHandlePermanent(::GetDlgItem(frame->m_hWnd, AFX_IDW_TOOLBAR)));
    second.DestroyWindow();
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_TOOLBAR), &first);

    // The message pane: the frame's status bar; without one, none; a plain
    // window with the status bar's id when that is what the frame has.
    EXPECT_EQ(frame->GetMessageBar(), &frame->m_status);
    frame->m_status.DestroyWindow();
    EXPECT_EQ(frame->GetMessageBar(), nullptr);
    // With no pane, setting text and the idle pass must still work.
    frame->SetMessageText("Nowhere to show");
    app.OnIdle(0);
    CWnd pane;
    // A plain STATIC with the status bar's id becomes the message pane.
    ASSERT_TRUE(pane.Create("STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 10), frame, AFX_IDW_STATUS_BAR));
    EXPECT_EQ(frame->GetMessageBar(), &pane);
    frame->SetMessageText("Shown");
    EXPECT_STREQ(TextOf(pane.m_hWnd), "Shown");
    EXPECT_EQ(frame->GetControlBar(AFX_IDW_STATUS_BAR), nullptr) << "a plain window is no bar";
}

// The frame's accelerators turn F5 into the frame's own command; F6 is not mapped in this program.
TEST_F(SdiTest, TheFramesAcceleratorsTurnKeysIntoCommands)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    g_answer.clear();
    MSG f5 = KeyDown(frame->GetActiveView()->m_hWnd, VK_F5);
    EXPECT_TRUE(app.PreTranslateMessage(&f5));
    EXPECT_EQ(g_answer, "sheet frame");
    MSG f6 = KeyDown(frame->GetActiveView()->m_hWnd, VK_F6);
    EXPECT_FALSE(app.PreTranslateMessage(&f6));
}

TEST_F(SdiTest, ClosingAsksToSaveAModifiedDocumentAndCancelKeepsEverything)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HWND hFrame = frame->m_hWnd;
    {
        // IDNO would answer a question, but an unmodified document asks none.
        MessageBoxRecorder boxes(IDNO);
        ::SendMessageA(hFrame, WM_CLOSE, 0, 0);  // not modified: no question
        EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_FALSE(::IsWindow(hFrame));
    DrainQueue();

    app.OnFileNew();
    frame = Frame();
    ASSERT_NE(frame, nullptr);
    hFrame = frame->m_hWnd;
    // A modified document makes closing ask whether to save.
    frame->GetActiveDocument()->SetModifiedFlag();
    {
        // Cancel aborts the close: frame and document stay.
        MessageBoxRecorder boxes(IDCANCEL);
        ::SendMessageA(hFrame, WM_CLOSE, 0, 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Save changes to Untitled?");
        EXPECT_EQ(boxes.boxes[0].type & MB_TYPEMASK, (UINT)MB_YESNOCANCEL);
    }
    EXPECT_TRUE(::IsWindow(hFrame));
    EXPECT_EQ(SheetDoc::live, 1);
    {
        // No closes without saving and deletes frame, view and document.
        MessageBoxRecorder boxes(IDNO);
        ::SendMessageA(hFrame, WM_CLOSE, 0, 0);
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(SheetDoc::live, 0);
    EXPECT_EQ(SheetFrame::live, 0);
}

TEST_F(SdiTest, LoadFrameTakesTitleMenuAndIconOfItsResource)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(frame->GetTitle(), "Docview SDI");
    HMENU menu = ::GetMenu(frame->m_hWnd);
    ASSERT_NE(menu, nullptr);
    HMENU popup = ::GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    // The first item of the first popup comes from the IDR_SHEET menu.
    EXPECT_EQ(::GetMenuItemID(popup, 0), (UINT)ID_TEST_CHECKED);
    // The icon is checked both on the window class and through WM_GETICON.
    EXPECT_NE(::GetClassLongPtrA(frame->m_hWnd, GCLP_HICON), 0u);
    EXPECT_NE(::SendMessageA(frame->m_hWnd, WM_GETICON, ICON_BIG, 0), 0);
    // A frame of a resource id without menu or icon is made all the same.
    CFrameWnd* bare = new CFrameWnd;
    ASSERT_TRUE(bare->LoadFrame(IDR_BARE));
    EXPECT_EQ(::GetMenu(bare->m_hWnd), nullptr);
    bare->DestroyWindow();
}

TEST_F(SdiTest, MenuItemsAreUpdatedThroughRouting)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HMENU popup = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    ASSERT_NE(popup, nullptr);
    ::SendMessageA(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, FALSE));

    struct Case {
        UINT id;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {ID_TEST_CHECKED, true, true},     // view's handler checks it
        {ID_TEST_DISABLED, false, false},  // document's update handler disables it
        {ID_TEST_UNHANDLED, false, false}, // nobody handles it
        {ID_TEST_FRAME, true, false},      // the frame has a command handler
    };
    for (const Case& c : cases) {
        UINT state = ::GetMenuState(popup, c.id, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled) << c.id;
        EXPECT_EQ((state & MF_CHECKED) != 0, c.checked) << c.id;
    }
    char text[64] = {};
    ::GetMenuStringA(popup, ID_TEST_RENAMED, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "New name");
    // The popup item itself is left alone.
    UINT popupState = ::GetMenuState(popup, 6, MF_BYPOSITION);
    EXPECT_EQ(popupState & MF_GRAYED, 0u);

    // Without automatic disabling an unhandled item keeps its state.
    ::EnableMenuItem(popup, ID_TEST_UNHANDLED, MF_BYCOMMAND | MF_ENABLED);
    // With automatic disabling off, items with no handler keep whatever state they have.
    frame->m_bAutoMenuEnable = FALSE;
    ::SendMessageA(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, FALSE));
    EXPECT_EQ(::GetMenuState(popup, ID_TEST_UNHANDLED, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(SdiTest, StatusPanesFollowUpdateHandlersAndMenuPrompts)
{
    app.OnFileNew();
    SheetFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    CStatusBar& bar = frame->m_status;
    // The idle pass: handled panes get their text, unhandled ones go blank
    // (disabled), the message pane says "Ready".
    app.OnIdle(0);
    EXPECT_STREQ(bar.GetPaneText(1), "Pane text");
    EXPECT_NE(bar.GetPaneStyle(2) & SBPS_DISABLED, 0u);
    EXPECT_STREQ(bar.GetPaneText(0), "Ready");
    char shown[64] = {};
    ::SendMessageA(bar.m_hWnd, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "");

    HMENU popup = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    struct Case {
        WPARAM wParam;
        LPARAM lParam;
        const char* text;
    };
    // Each prompt comes from the string of the selected command's id; an id with no string shows
    // an empty pane, and flags 0xFFFF with no menu handle mean the menu closed, which brings back
    // "Ready".
    const Case cases[] = {
        {MAKEWPARAM(ID_TEST_CHECKED, MF_STRING), reinterpret_cast<LPARAM>(popup), "Prompt of the checked command"},
        {MAKEWPARAM(ID_TEST_FRAME, MF_STRING), reinterpret_cast<LPARAM>(popup), "Prompt of the frame command"},
        {MAKEWPARAM(ID_TEST_UNHANDLED, MF_STRING), reinterpret_cast<LPARAM>(popup), ""},
        {MAKEWPARAM(0, 0xFFFF), 0, "Ready"},  // the menu closed
    };
    for (const Case& c : cases) {
        ::SendMessageA(frame->m_hWnd, WM_MENUSELECT, c.wParam, c.lParam);
        EXPECT_STREQ(bar.GetPaneText(0), c.text);
    }
    frame->SetMessageText("Custom");
    EXPECT_STREQ(bar.GetPaneText(0), "Custom");
    app.OnIdle(0);
    EXPECT_STREQ(bar.GetPaneText(0), "Custom") << "idle passes keep a text that was set";
    // The number form shows the prompt of that command id.
    frame->SetMessageText(ID_TEST_FRAME);
    EXPECT_STREQ(bar.GetPaneText(0), "Prompt of the frame command");
}

TEST_F(SdiTest, ClosingTheMainFrameEndsTheMessageLoopAndDeletesTheFrame)
{
    app.OnFileNew();
    ASSERT_NE(Frame(), nullptr);
    HWND hFrame = Frame()->m_hWnd;
    // Exit through the application's command, as a menu would.
    ::PostMessageA(hFrame, WM_COMMAND, ID_APP_EXIT, 0);
    // A stuck loop is ended from inside by the watchdog, and the test fails.
    {
        // If the loop hangs, the watchdog posts a quit from inside it so Run returns and the test
        // fails instead of hanging.
        testsupport::ModalWatchdog watchdog("the application's loop to end after Exit", testsupport::kModalLoopMs,
                                            [] { ::PostQuitMessage(1); });
        // Run handles the posted ID_APP_EXIT, which closes the main frame and ends the loop.
        app.Run();
    }
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(SheetFrame::live, 0);
    EXPECT_EQ(SheetView::live, 0);
    EXPECT_EQ(SheetDoc::live, 0);
}

// A form view built from dialog template IDD_SHEET_FORM; its exchange loads m_strText into the
// edit control when the view is first updated.
class SheetForm : public CFormView {
    DECLARE_DYNCREATE(SheetForm)
public:
    static int live;
    CString m_strText = "from the form";
    SheetForm() : CFormView(IDD_SHEET_FORM) { ++live; }
    ~SheetForm() override { --live; }

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_FORM_EDIT, m_strText); }
};
int SheetForm::live = 0;
IMPLEMENT_DYNCREATE(SheetForm, CFormView)

// A form view made by a template joins the document and goes with its frame.
TEST(FormViewInAFrame, JoinsTheDocumentAndIsDeletedWithTheFrame)
{
    DocApp app;
    SheetForm::live = SheetDoc::live = 0;
    // A plain CFrameWnd loaded from IDR_BARE, a resource id without menu or icon.
    app.AddDocTemplate(
        new CSingleDocTemplate(IDR_BARE, RUNTIME_CLASS(SheetDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(SheetForm)));
    app.OnFileNew();
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* form = dynamic_cast<SheetForm*>(frame->GetActiveView());
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->GetDocument(), nullptr);
    EXPECT_EQ(form->GetDocument(), frame->GetActiveDocument());
    EXPECT_EQ(form->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    char text[64] = {};
    ::GetDlgItemTextA(form->m_hWnd, IDC_FORM_EDIT, text, sizeof text);
    EXPECT_STREQ(text, "from the form");
    // The caption is only the document's title here, unlike the "- Docview SDI" captions of
    // IDR_SHEET.
    EXPECT_STREQ(TextOf(frame->m_hWnd), "Untitled");
    frame->DestroyWindow();
    // Lets posted deletions of frame, view and document run before the counts are checked.
    DrainQueue();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(SheetForm::live, 0);
    EXPECT_EQ(SheetDoc::live, 0);
}

// A view made without a frame or document works and stays its owner's.
TEST(ViewWithoutDocument, IsNotDeletedByTheFrameworkAndPaints)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                nullptr));
    {
        SheetView::live = 0;
        SheetView view;
        // Created directly as a child with id 1 and no create context, so it has no document and
        // no frame.
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
        EXPECT_EQ(view.GetDocument(), nullptr);
        EXPECT_EQ(view.GetParentFrame(), nullptr);
        // Sent by hand, since no frame is there to send it.
        view.SendMessage(WM_INITIALUPDATE);
        view.DestroyWindow();
        EXPECT_EQ(SheetView::live, 1) << "a member or stack view is its owner's to delete";
    }
    EXPECT_EQ(SheetView::live, 0);
    parent.DestroyWindow();
    DrainQueue();
}

} // namespace
