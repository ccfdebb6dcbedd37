// The program's one top-level window, an MDI frame: the clock that drives the
// request engine, the tray icon, the caption strip, the mail commands, the
// console's life and the web server's.
#pragma once

#include "fx/fxwin.h"

#include <vector>

#include "anim_tray_icon.h"
#include "caption_bar.h"
#include "mdi_client.h"
#include "tick_gate.h"

struct OptionsEffects;

#define IDT_MAIL_TICK 0x3C003FFF
#define IDT_FAST_TICK 0xBAADF00D
#define WM_TRAYNOTIFY 0x8001
// A left click on the tray icon opens its menu once no double click followed.
#define IDT_TRAY_MENU 0x3C004000
// The first mail tick, asked for at start-up instead of a whole period later.
#define IDT_FIRST_MAIL_TICK 0x3C004001
#define WM_ACTIVATE_INSTANCE 0x2490
#define FRAME_TEXT_OPTIONS_NEED_DEACTIVATE                                                         \
    "The options can be changed only while your assistant's mail interface is not active.\r\n" \
    "Deactivate it now and open the options?"

#define FRAME_TEXT_OPTIONS_GREYED \
    "The options can be changed only while the mail interface is not active: Deactivate it first."
#define FRAME_TEXT_NO_PREVIOUS_LOG "There is no log of an earlier run yet: it is kept when the program starts again."
#define FRAME_TEXT_NO_LOG_VIEWER \
    "The previous log file could not be opened: no program to show text files was found.\r\n\r\nThe file is %s"

class CKorvaneView;

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    CAnimTrayIcon m_TrayIcon;
    CTickGate m_Gate;
    CMdiClient m_wndMDIClient;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CCaptionBar m_wndCaptionBar;
    UINT_PTR m_nMailTimer = static_cast<UINT_PTR>(-1);
    UINT_PTR m_nFastTimer = static_cast<UINT_PTR>(-1);
    UINT_PTR m_nThirdTimer = static_cast<UINT_PTR>(-1);
    BOOL m_bOwnerCreated = FALSE;
    CDialog m_wndOwner;
    int m_nTaskbarState = 2;
    CWnd m_wndHiddenPopup;
    // The open console view, or null; the console views keep it up to date.
    CKorvaneView* m_pConsoleView = nullptr;

    BOOL SetTaskbarButton(BOOL on);
    void UpdateCaption();
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The first mail tick as soon as the message loop runs (and the tick
    // gate lets it), not a whole mail period after start-up: mail that
    // waited for the program is looked at at once.
    void TickMailSoon();
    // The first mail tick at once, inside start-up, before the window is
    // made (or, on a first run, before it is first shown): the mail that
    // waited is answered without waiting for the window. Held off by the
    // tick gate, it is asked for the message loop instead (TickMailSoon).
    // Returns whether it ran.
    bool RunFirstMailTick();
    // A mail tick now when a whole mail period has passed since the last one
    // began. Start-up calls it between the steps that build the window, the
    // bars, the tray icon and the web server: the timer's events wait for the
    // message loop, which runs only once start-up ends, and mail that comes
    // meanwhile must not wait for it. Returns whether a tick ran.
    bool ServeMailTickIfDue();
    // A command of the engine, sent to the window. Before the window is
    // made, the mail tick's own commands (log-on, log-off, the mail road)
    // run at once and the others wait for it; after it is gone, none runs.
    void DoCommand(UINT id);
    // A command posted to the window; one posted before the window is made
    // goes to it once it is.
    void PostCommand(UINT id);
    // The tool and status bars, the caption strip and the desktop toolbar.
    // Start-up makes them after the first mail tick: the mail that waited
    // needs none of them, and the common controls load with the first.
    // Returns false when a bar could not be made.
    bool CreateBars();
    // The notification icon and the web server. Start-up makes them after
    // the first mail tick: the mail that waited needs neither.
    void CreateTrayAndWebServer();
    // The commands other modules call.
    afx_msg void OnOptions();
    // The first-run wizard (once; the settings remember it).
    void RunQuickSetup();
    // For the desktop toolbar: an attachment is chosen; the clipboard holds files.
    BOOL HasSelectedFile();
    BOOL CanPasteFiles();
    afx_msg void OnConsole();
    // The previous run's log in a text viewer; a message when there is none.
    void OpenPreviousLog();
    afx_msg void OnMailActivate();
    // The user's Deactivate: automatic activation holds off afterwards.
    afx_msg void OnMailDeactivate();
    // The engine's own (the end of the active hours).
    afx_msg void OnAutoDeactivate();
    // The text of the status pane.
    CString GetStatusText() const;
    // The shared appearance options changed: the console background follows.
    void ApplyBackgroundColours();
    // Stops the web server and builds a new one from the settings. The web
    // users' sessions carry over to the new one.
    void RebuildWebServer();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A greyed command's prompt says why it is greyed.
    void GetMessageString(UINT nID, CString& rMessage) const override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnInitMenuMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnActivateFromOtherInstance(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateMailActivate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTrayActivate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTrayDeactivate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateOptions(CCmdUI* pCmdUI);
    afx_msg void OnUpdateStatusPane(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePreviousLog(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNothing(CCmdUI* pCmdUI);
    afx_msg void OnPreviousLog();
    afx_msg void OnFileNew();
    afx_msg void OnProcess();
    afx_msg void OnClearFile();
    afx_msg void OnChooseFile();
    afx_msg void OnPasteFromExplorer();
    DECLARE_MESSAGE_MAP()

private:
    bool MailWatchingOff(CCmdUI* pCmdUI);
    void DeactivateMail(bool byUser);
    void ShowTrayMenu();
    // What the options command changes besides the settings.
    OptionsEffects OptionsEffectsOfFrame();
    // Set while the options sheet or the first-run wizard runs, and while
    // their outcome is applied (the web server's stop serves the window's
    // messages: a second Options command would otherwise run inside it).
    bool m_bInOptions = false;
    bool m_bCloseAsked = false;  // a close that came during the options run
    bool m_bFirstMailTickSet = false;
    bool m_bTrayAndWebMade = false;
    bool m_bBarsMade = false;
    bool m_bWindowMade = false;
    // Commands posted before the window was made (a few at most: a log-on
    // asks for its console).
    static constexpr size_t kPendingCommandsMax = 16;
    std::vector<UINT> m_PendingCommands;
    void EndFirstMailTick();
    // Every mail tick of the frame runs here, noting when it began.
    void RunMailTick();
    ULONGLONG m_nMailTickBeganMs = 0;
    bool m_bMailTicked = false;
};

extern CMainFrame* g_pMainFrame;
