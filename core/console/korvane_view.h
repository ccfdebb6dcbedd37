// The console: every two seconds it moves what the running log holds into
// the log file and shows the last ten such chunks word-wrapped to its width,
// its newest line in sight unless the user scrolled back to older ones.
#pragma once

#include "fx/fxwin.h"

#include "console_chunks.h"
#include "log_scroll.h"
#include "paragraph.h"

#define IDT_CONSOLE_REFRESH 0x4201

class CKorvaneDoc;

class CKorvaneView : public CScrollView {
    DECLARE_DYNCREATE(CKorvaneView)
public:
    CKorvaneView();
    ~CKorvaneView() override;

    CKorvaneDoc* GetDocument() const;
    const CConsoleChunks& Chunks() const { return m_Chunks; }
    const CLogScroll& Scroll() const { return m_Scroll; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnConsole();
    afx_msg void OnTrayDeactivate();
    afx_msg void OnExit();
    afx_msg void OnUpdateTrayActivate(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void ScrollTo(int top);
    void ShowScrollBar();

    CParagraph m_Paragraph;
    CLogScroll m_Scroll;
    int m_nLineHeight = 16;
    UINT_PTR m_nTimer = 0;
    int m_nTransferred = 0;
    // Shared by every console: one that opens after a Deactivate and
    // Activate shows what the last one showed.
    CConsoleChunks& m_Chunks;
};

// The last chunks of the log the consoles have shown, for the program's life.
CConsoleChunks& ConsoleHistory();

// The console's MDI child window. Closing the console ends the mail session.
// It opens where and as large as the last console was (also maximised).
class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame() = default;
    void ActivateFrame(int nCmdShow = -1) override;
    // A console made while the frame was minimised (its client had no size)
    // is a bare caption: once the frame has room again it gets a usable size.
    void FitIfTiny();

protected:
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
