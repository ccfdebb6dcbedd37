// The frame's side of the settings: the options command (behind the "no mail
// session" gate, whichever way it was asked for), the first-run wizard, and
// the desktop toolbar's questions about the attachment and the clipboard.
#include "main_frame.h"
#include "caption_tips.h"

#include "frame_hooks.h"
#include "options_command.h"

#include "assistant_settings.h"
#include "assistant_site.h"
#include "mapi/zlm_mapi.h"
#include "plugin_table.h"
#include "request_lock.h"
#include "wait_notice.h"
#include "winmgr/winmgr.h"

#include <shellapi.h>

#include <new>

extern CZLMMapi g_MapiSession;

namespace {

std::vector<PluginPageEntry> LoadedPlugins()
{
    std::vector<PluginPageEntry> plugins;
    for (const PluginModule& m : g_PluginTable.GetModules()) {
        auto module = static_cast<HMODULE>(m.m_hModule);
        PluginPageEntry e{};
        if (auto name = reinterpret_cast<GetActionsNameProc>(::GetProcAddress(module, "GetActionsName")))
            e.getActionsName = name;
        if (SetUserInfoProc set = m.m_pfnSetUserInfo) {
            // The plug-in's own dialog changes the settings its actions read:
            // not while a web request runs one of them.
            e.setUserInfo = [set](const void* value, int code) {
                CRequestLock lock(CRequestLock::WAIT_WEB_MS);
                set(value, code);
            };
        }
        plugins.push_back(e);
    }
    return plugins;
}

}  // namespace

OptionsEffects CMainFrame::OptionsEffectsOfFrame()
{
    OptionsEffects e;
    e.setCaptionText = [this](const CString& text) { m_wndCaptionBar.SetText(text); };
    e.setCaptionIcon = [this](UINT id, int slot) {
        m_wndCaptionBar.SetIcon(id, slot);
        m_wndCaptionBar.SetIconTip(slot, CaptionIconTip(id));
    };
    e.shellBarExists = [] { return g_FrameHooks.attachmentPath && g_FrameHooks.attachmentPath() != nullptr; };
    e.destroyShellBar = [] {
        if (g_FrameHooks.destroyShellBar)
            g_FrameHooks.destroyShellBar();
    };
    e.createShellBar = [] {
        if (g_FrameHooks.createShellBar)
            g_FrameHooks.createShellBar();
    };
    e.repaintShellBar = [] {
        if (g_FrameHooks.repaintShellBar)
            g_FrameHooks.repaintShellBar();
    };
    e.windowColoursChanged = [this] {
        g_WindowMgr.Invalidate(TRUE);
        ApplyBackgroundColours();
        if (m_wndMDIClient.m_hWnd)
            m_wndMDIClient.Invalidate();
    };
    e.setHookHotKey = [](char key, int shift, int ctrl, int alt) {
        if (g_FrameHooks.setHookHotKey)
            g_FrameHooks.setHookHotKey(key, shift, ctrl, alt);
    };
    e.rebuildWebServer = [this] { RebuildWebServer(); };
    e.sendSettingsToPlugins = [] {
        // Not while a request runs an action of a plug-in (a web worker).
        CRequestLock lock(CRequestLock::WAIT_WEB_MS);
        g_PluginTable.SendSettings();
    };
    e.saveSettings = [] { g_Settings.Save(); };
    e.plugins = LoadedPlugins;
    e.showNotice = [](UINT textId) {
        CString text;
        text.LoadString(textId);
        return ShowWaitNotice(text);
    };
    return e;
}

namespace {
// Marks the frame's options run for its length.
struct OptionsRun {
    CMainFrame& frame;
    bool& running;
    bool& closeAsked;
    OptionsRun(CMainFrame& f, bool& r, bool& c) : frame(f), running(r), closeAsked(c) { running = true; }
    ~OptionsRun()
    {
        running = false;
        if (closeAsked && frame.m_hWnd) {
            closeAsked = false;
            frame.PostMessage(WM_CLOSE);
        }
    }
};
}  // namespace

void CMainFrame::RebuildWebServer()
{
    // The old server leaves the global before its stop: the stop serves the
    // window's messages, and nothing handled meanwhile may reach a server
    // half torn down. The engine's ticks wait until the new one stands.
    m_Gate.Hold(true);
    CAssistantWebServer* old = g_pWebServer;
    g_pWebServer = nullptr;
    // The web users stay logged in across the restart.
    KeepWebSessionsOnStop(true);
    delete old;
    KeepWebSessionsOnStop(false);
    {
        // A worker of the old server that outlived its stop may still be in
        // the engine; the new server's set-up waits for it to leave.
        CRequestLock lock(CRequestLock::WAIT_WEB_MS);
        g_pWebServer = new (std::nothrow) CAssistantWebServer(&g_Settings);
    }
    m_Gate.Hold(false);
}

void CMainFrame::OnOptions()
{
    // One options run at a time: a command that arrives while one runs or
    // is being applied (a second click, the toolbar's button) waits for it.
    if (m_bInOptions) {
        ::MessageBeep(MB_OK);
        return;
    }
    OptionsRun running(*this, m_bInOptions, m_bCloseAsked);
    // The sheet changes the mail profile and rebuilds what the open session
    // serves: it runs only without a session. Posted commands (the toolbar's
    // button, the "options" word) come here too, not only the menu the update
    // handler greys: they are asked whether to deactivate first.
    if (g_MapiSession.GetSessionHandle() != 0) {
        if (AfxMessageBox(FRAME_TEXT_OPTIONS_NEED_DEACTIVATE, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        OnMailDeactivate();
        if (g_MapiSession.GetSessionHandle() != 0)
            return;
    }
    COptionsCommand command(g_Settings, OptionsEffectsOfFrame(), this);
    command.RunOptions();
}

void CMainFrame::RunQuickSetup()
{
    if (m_bInOptions)
        return;
    OptionsRun running(*this, m_bInOptions, m_bCloseAsked);
    COptionsCommand command(g_Settings, OptionsEffectsOfFrame(), this);
    command.RunQuickSetup();
}

BOOL CMainFrame::HasSelectedFile()
{
    CString* path = g_FrameHooks.attachmentPath ? g_FrameHooks.attachmentPath() : nullptr;
    return path && !path->IsEmpty();
}

BOOL CMainFrame::CanPasteFiles()
{
    if (!::OpenClipboard(m_hWnd))
        return FALSE;
    BOOL files = FALSE;
    if (HDROP drop = static_cast<HDROP>(::GetClipboardData(CF_HDROP)))
        files = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) > 0;
    ::CloseClipboard();
    return files;
}
