// CWnd: handle maps, creation hook, window procedure and message dispatch.
#include <cstdio>
#include "window_state.h"

#include <algorithm>
#include <string>
#include <set>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

LRESULT CALLBACK FxCbtHook(int code, WPARAM wParam, LPARAM lParam);

namespace fx::win {

namespace {

// One process-wide table behind one critical section: map answers handle lookups for every thread,
// and bars holds the subset of entries whose object is a CControlBar. AddPermanent and
// RemovePermanent change both under the same lock, so a handle appears in bars at most once.
struct PermanentMap {
    CRITICAL_SECTION lock;
    std::unordered_map<HWND, CWnd*> map;
    // The control bars among them, in the order they were attached: a frame's
    // idle pass finds its bars here instead of asking Wine for its children.
    std::vector<std::pair<HWND, CControlBar*>> bars;
    PermanentMap() { InitializeCriticalSection(&lock); }
};

// Never destroyed: windows may still be torn down while modules unload.
PermanentMap& Permanent()
{
    // Built on the first call and never deleted, so lookups stay valid during static destruction;
    // function-local static initialisation makes the construction happen once even when threads
    // race.
    static PermanentMap* map = new PermanentMap;
    return *map;
}

// Window property that holds the procedure a window had before it was subclassed. AfxWndProc reads
// it for a window whose object is gone, and FinishNcDestroy and UnsubclassWindow remove it.
const char kSuperProp[] = "FxSuperProc";

// Called with the map's lock held.
void DropBar(PermanentMap& m, HWND hWnd)
{
    // Removes only the first match. That is enough because AddPermanent drops any earlier entry
    // before appending, so each handle appears at most once.
    for (auto it = m.bars.begin(); it != m.bars.end(); ++it)
        if (it->first == hWnd) {
            m.bars.erase(it);
            return;
        }
}

} // namespace

// Runs when the thread's state is torn down, so temporaries left since the last DeleteTempMap are
// deleted rather than kept.
ThreadState::~ThreadState()
{
    DropTempWnds();
    DropTempDCs();
}

// Each map is taken out of the state before any object in it is deleted: a
// destructor that reaches this thread's maps again (a temporary made or
// dropped meanwhile, also while the thread ends) must not change a map under
// the walk.
void ThreadState::DropTempWnds()
{
    // Clearing after the move puts the member into a known empty state; a moved-from container is
    // only guaranteed to be valid.
    auto temps = std::move(tempWnds);
    tempWnds.clear();
    auto retired = std::move(retiredWnds);
    retiredWnds.clear();
    for (auto& [h, p] : temps) {
        // With m_hWnd cleared, ~CWnd skips its map lookup and can never destroy a window the
        // temporary only wrapped.
        p->m_hWnd = nullptr;
        delete p;
    }
    // Retired objects already lost their handle in DestroyWindow, so they are deleted as they are.
    for (CWnd* p : retired)
        delete p;
}

ThreadState& Thread()
{
    static fx::PerThread<ThreadState> state;
    return state.Get();
}

// A null handle returns null without taking the lock. Only the pointer value is copied out;
// callers compare it with an object they hold before acting on it.
CWnd* LookupPermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    PermanentMap& m = Permanent();
    EnterCriticalSection(&m.lock);
    auto it = m.map.find(hWnd);
    CWnd* p = it == m.map.end() ? nullptr : it->second;
    LeaveCriticalSection(&m.lock);
    return p;
}

void AddPermanent(HWND hWnd, CWnd* pWnd)
{
    PermanentMap& m = Permanent();
    // The cast is done before the lock is taken. A non-bar object yields null and gets no entry in
    // bars.
    CControlBar* bar = dynamic_cast<CControlBar*>(pWnd);
    EnterCriticalSection(&m.lock);
    // Overwrites any entry for the same handle. DropBar then removes a stale bar entry, so a
    // handle rebound to a non-bar object leaves the bar list.
    m.map[hWnd] = pWnd;
    DropBar(m, hWnd);
    if (bar)
        m.bars.emplace_back(hWnd, bar);
    LeaveCriticalSection(&m.lock);
}

void RemovePermanent(HWND hWnd)
{
    PermanentMap& m = Permanent();
    EnterCriticalSection(&m.lock);
    // Erasing a handle that is not there does nothing, so removing twice is harmless.
    m.map.erase(hWnd);
    DropBar(m, hWnd);
    LeaveCriticalSection(&m.lock);
}

// The handles are copied under the lock and examined after release, so the parent walks below
// never run while other threads wait on the map.
std::vector<HWND> PermanentDescendants(HWND hAncestor)
{
    std::vector<HWND> all;
    if (!hAncestor)
        return all;
    PermanentMap& m = Permanent();
    EnterCriticalSection(&m.lock);
    all.reserve(m.map.size());
    for (auto& entry : m.map)
        all.push_back(entry.first);
    LeaveCriticalSection(&m.lock);
    // Placed by their chains of parents, which Wine answers for this
    // process's windows without a round trip: shallower windows first, and
    // windows of one depth in the order of their handles.
    std::vector<std::pair<int, HWND>> found;
    for (HWND h : all) {
        int depth = 0;
        HWND p = h;
        // depth counts the windows strictly between h and hAncestor: a direct child ends with 0, a
        // grandchild with 1. The loop stops at the top, at hAncestor, or after 1000 steps. Only
        // chains that reached hAncestor are kept, which also leaves out hAncestor itself.
        while ((p = ::GetAncestor(p, GA_PARENT)) != nullptr && p != hAncestor && depth < 1000)
            ++depth;
        if (p == hAncestor)
            found.emplace_back(depth, h);
    }
    // A parent's depth is always one less than its child's, so sorting by depth puts every window
    // after its parent; ties compare handle values. Example: child A (depth 0, handle 0x30), child
    // B (0, 0x20) and grandchild C (1, 0x10) come out as B, A, C.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : (UINT_PTR)a.second < (UINT_PTR)b.second;
    });
    std::vector<HWND> result;
    result.reserve(found.size());
    for (auto& f : found)
        result.push_back(f.second);
    return result;
}

std::vector<CControlBar*> ChildBars(HWND hParent)
{
    std::vector<std::pair<HWND, CControlBar*>> all;
    if (!hParent)
        return {};
    PermanentMap& m = Permanent();
    EnterCriticalSection(&m.lock);
    // The whole list is copied so the lock is held only for the copy.
    all = m.bars;
    LeaveCriticalSection(&m.lock);
    // Wine answers the parent of a window of this process without a round trip.
    std::vector<CControlBar*> mine;
    // The m_hWnd test keeps only bars still bound to the handle recorded with them. The parent
    // test keeps direct children only, not deeper descendants.
    for (auto& [h, bar] : all)
        if (bar->m_hWnd == h && ::GetAncestor(h, GA_PARENT) == hParent)
            mine.push_back(bar);
    return mine;
}

} // namespace fx::win

using namespace fx::win;

// Private steps of the window life cycle used by the window procedure.
struct FxWindowAccess {
    // Wraps private CWnd steps for code outside the class, such as CallWndProc.
    static void FinishNcDestroy(CWnd* p) { p->FinishNcDestroy(); }
    static void SetSuper(CWnd* p, WNDPROC proc) { p->m_pfnSuper = proc; }
};

namespace fx::win {

// The thread's CWinThread decides the result and takes the exception. With no thread object, the
// exception is deleted here and EscapedResult gives the fallback. e is null for throws that are
// not a CException.
static LRESULT ReportEscaped(CException* e, const MSG* msg)
{
    CWinThread* t = AfxGetThread();
    if (t)
        return t->ProcessWndProcException(e, msg);
    if (e)
        e->Delete();
    return EscapedResult(msg);
}

// Any other message, or a null msg, gives 0.
LRESULT EscapedResult(const MSG* msg)
{
    // A window whose creation failed half-way goes away; a failed paint is
    // not asked for again and again.
    if (msg && msg->message == WM_CREATE)
        return -1;
    if (msg && msg->message == WM_PAINT)
        ::ValidateRect(msg->hwnd, nullptr);
    return 0;
}

LRESULT CallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    ThreadState& ts = Thread();
    // The outer message is saved and restored. After a handler sends another message on this
    // thread, Default and GetCurrentMessage point at the outer message again.
    MSG saved = ts.lastSentMsg;
    ts.lastSentMsg.hwnd = hWnd;
    ts.lastSentMsg.message = nMsg;
    ts.lastSentMsg.wParam = wParam;
    ts.lastSentMsg.lParam = lParam;
    LRESULT result = 0;
    // No C++ exception may unwind through the system's message dispatch.
    try {
        result = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // The report receives the message still set as current, so it can see which message
        // failed.
        result = ReportEscaped(e, &ts.lastSentMsg);
    } catch (...) {
        result = ReportEscaped(nullptr, &ts.lastSentMsg);
    }
    // A WM_NCDESTROY handler that did not call the base still ends the binding.
    if (nMsg == WM_NCDESTROY && LookupPermanent(hWnd) == pWnd)
        FxWindowAccess::FinishNcDestroy(pWnd);
    // Restored after the WM_NCDESTROY cleanup, which may have deleted pWnd; nothing below touches
    // pWnd.
    ts.lastSentMsg = saved;
    return result;
}

// Hooks nest: the previous pWndInit is saved, so a creation started inside another one hands the
// outer target back afterwards. Only the outermost scope installs the CBT hook and only it removes
// it; inner scopes reuse the hook already in place.
CreationHook::CreationHook(CWnd* pWnd) : m_installed(false)
{
    ThreadState& ts = Thread();
    m_prevInit = ts.pWndInit;
    ts.pWndInit = pWnd;
    if (!ts.hHookCbt) {
        ts.hHookCbt = ::SetWindowsHookExA(WH_CBT, FxCbtHook, nullptr, ::GetCurrentThreadId());
        // If installation fails, the field stays null and a later scope tries again.
        m_installed = ts.hHookCbt != nullptr;
    }
}

CreationHook::~CreationHook()
{
    ThreadState& ts = Thread();
    // Restored even when the hook never fired, for example when creation failed before a window
    // existed. That way no object is left waiting to be bound to the next window.
    ts.pWndInit = m_prevInit;
    if (m_installed) {
        ::UnhookWindowsHookEx(ts.hHookCbt);
        ts.hHookCbt = nullptr;
    }
}

} // namespace fx::win

// Binds the first window created after CreateEx (or a dialog creation)
// started to the object being created, before it receives WM_NCCREATE.
LRESULT CALLBACK FxCbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    ThreadState& ts = Thread();
    // Only the first non-IME window created while pWndInit is set is bound. Clearing pWndInit at
    // once keeps windows created during that window's own WM_NCCREATE or WM_CREATE from being
    // taken for it.
    if (code == HCBT_CREATEWND && ts.pWndInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // Longer class names are cut to fit the buffer and simply do not match the short name
        // below.
        char cls[16] = {};
        ::GetClassNameA(hWnd, cls, sizeof cls);
        // The system's input-method window may come first; it is not ours.
        if (lstrcmpiA(cls, "IME") != 0) {
            CWnd* pWnd = ts.pWndInit;
            ts.pWndInit = nullptr;
            // Attach fails if the object already has a handle or the handle is already bound; the
            // window then keeps its class procedure.
            if (pWnd->Attach(hWnd)) {
                pWnd->PreSubclassWindow();
                WNDPROC old = reinterpret_cast<WNDPROC>(
                    ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
                // The earlier procedure is kept on the object for DefWindowProc and as a property
                // for AfxWndProc once the object is gone. If it already is AfxWndProc, nothing is
                // stored and DefWindowProc uses DefWindowProcA, so a message cannot loop back into
                // AfxWndProc.
                if (old != &AfxWndProc) {
                    pWnd->m_pfnSuper = old;
                    ::SetPropA(hWnd, kSuperProp, reinterpret_cast<HANDLE>(old));
                }
            }
        }
    }
    // Passed on for every code, bound or not, so the rest of the hook chain still runs.
    return ::CallNextHookEx(ts.hHookCbt, code, wParam, lParam);
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // Every message for a subclassed window enters here. The object is looked up afresh for each
    // message, so a change of binding takes effect on the next one.
    CWnd* pWnd = LookupPermanent(hWnd);
    if (!pWnd) {
        // Detached without being unsubclassed: keep the window working.
        WNDPROC super = reinterpret_cast<WNDPROC>(::GetPropA(hWnd, kSuperProp));
        if (super)
            return ::CallWindowProcA(super, hWnd, nMsg, wParam, lParam);
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    }
    return CallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// ---- Window classes ---------------------------------------------------------

static HINSTANCE LayerModule()
{
    // Finds the module that contains AfxWndProc without adding a reference, so the classes
    // registered below belong to this module rather than to the executable.
    HMODULE h = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&AfxWndProc), &h);
    return h;
}

// The same four arguments always give the same name, and each name is registered at most once per
// process. The lock and name set are never freed, and set nodes do not move on insert, so the
// returned c_str stays valid. Example: style 3, cursor 0x10003, brush 6 and no icon give
// "Fx:3:10003:6:0".
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static CRITICAL_SECTION* lock = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    static std::set<std::string>* names = new std::set<std::string>;
    char name[96];
    // Handles are pointer-sized: keep every bit, so two handles never share a name.
    std::snprintf(name, sizeof name, "Fx:%x:%llx:%llx:%llx", nClassStyle,
                  (unsigned long long)(UINT_PTR)hCursor, (unsigned long long)(UINT_PTR)hbrBackground,
                  (unsigned long long)(UINT_PTR)hIcon);
    EnterCriticalSection(lock);
    auto it = names->find(name);
    if (it == names->end()) {
        WNDCLASSA wc = {};
        // CS_GLOBALCLASS lets windows created with any instance handle use the class. CreateEx
        // passes the application's instance, not LayerModule's.
        wc.style = nClassStyle | CS_GLOBALCLASS;
        // The creation hook replaces this procedure with AfxWndProc, so DefWindowProcA becomes the
        // window's m_pfnSuper.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = LayerModule();
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = name;
        // A class already registered under this name is accepted. Any other failure leaves the
        // name out of the set, so a later call tries again.
        if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            LeaveCriticalSection(lock);
            return nullptr;
        }
        it = names->insert(name).first;
    }
    LPCTSTR result = it->c_str();
    LeaveCriticalSection(lock);
    return result;
}

LPCTSTR AfxDefaultWndClass()
{
    // Registered on the first call only. A failed registration stays cached as null.
    static LPCTSTR name = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                              reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return name;
}

// ---- CWnd: handle map ----------------------------------------------------------

const CWnd CWnd::wndTop(HWND_TOP);
// These objects and wndTop above hold special insertion-order handles so they can be passed where
// a CWnd is expected. They are never attached, so their destructors never destroy a window.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

// Stores the pseudo handle without adding it to any map.
CWnd::CWnd(HWND hWndPseudo) : m_hWnd(hWndPseudo), m_pfnSuper(nullptr) {}

// Temporary and unbound objects only forget their handle. Destroying only when the permanent map
// names this object keeps a wrapper from destroying a window it does not own.
CWnd::~CWnd()
{
    // A window still bound to its object dies with it.
    if (m_hWnd && LookupPermanent(m_hWnd) == this)
        DestroyWindow();
}

HWND CWnd::GetSafeHwnd() const
{
    // Callers may hold a null CWnd*; keep the compiler from assuming otherwise.
    const CWnd* self = this;
    asm("" : "+r"(self));
    return self ? self->m_hWnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return LookupPermanent(hWnd); }

// Lookup order: the permanent object, then this thread's temporary, then a new temporary. A
// temporary lasts until DeleteTempMap runs on this thread, and pointers to it dangle after that.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = LookupPermanent(hWnd))
        return p;
    ThreadState& ts = Thread();
    auto it = ts.tempWnds.find(hWnd);
    if (it != ts.tempWnds.end())
        return it->second;
    // The handle is set directly, without Attach, so the temporary never enters the permanent map.
    CWnd* p = new CWnd;
    p->m_hWnd = hWnd;
    ts.tempWnds[hWnd] = p;
    return p;
}

void CWnd::DeleteTempMap() { Thread().DropTempWnds(); }

// Clears every kind of temporary wrapper on this thread in one call.
void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CImageList::DeleteTempMap();
}

namespace fx::detail {
CWnd* WndOf(HWND hWnd) { return CWnd::FromHandle(hWnd); }
CDC* DcOf(HDC hDC) { return CDC::FromHandle(hDC); }
}

// Refuses a null handle, an object already bound, and a handle already bound to any object, this
// one included. So a handle maps to at most one object and an object holds at most one handle.
// Attach does not subclass.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd || LookupPermanent(hWndNew))
        return FALSE;
    AddPermanent(hWndNew, this);
    m_hWnd = hWndNew;
    return TRUE;
}

// Removes the map entry only if it names this object, so detaching a temporary or stale object
// cannot unbind another object from the same handle. Subclassing stays in place, and AfxWndProc
// then forwards through the stored property.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && LookupPermanent(h) == this)
        RemovePermanent(h);
    m_hWnd = nullptr;
    return h;
}

// ---- Creation and destruction ---------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxDefaultWndClass();
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // The context travels as the creation parameter (a view adds itself to its document).
    PendingContext pending(pContext);
    // WS_CHILD is always added. A null pParentWnd passes GetSafeHwnd's null check and gives a null
    // parent.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>((UINT_PTR)nID), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>((UINT_PTR)nID), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;  // one window per object
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // PostNcDestroy runs here too, so an object that deletes itself there is already gone when
    // FALSE is returned.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    HWND hWnd;
    ThreadState& ts = Thread();
    // Cleared so that the check after a failed creation reacts only to a teardown from this
    // attempt.
    ts.pLastNcDestroyed = nullptr;
    {
        // The hook scope ends right after CreateWindowExA, so windows created later on this thread
        // are not bound to this object.
        CreationHook hook(this);
        hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx,
                                 cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    }
    if (!hWnd) {
        // The window refused creation (WM_NCCREATE / WM_CREATE); its handle is gone.
        // An object that deletes itself with its window (PostNcDestroy) is gone too.
        if (ts.pLastNcDestroyed == this)
            return FALSE;
        // If the hook bound the handle but creation failed without FinishNcDestroy running, the
        // binding to the dead handle is removed here.
        if (m_hWnd && LookupPermanent(m_hWnd) == this)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    HWND h = m_hWnd;
    if (!h)
        return FALSE;
    // Decided before destroying, because WM_NCDESTROY removes the map entry during
    // ::DestroyWindow.
    bool permanent = LookupPermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // A permanent object was unbound by WM_NCDESTROY (and may be deleted);
    // any other object just forgets the handle. A temporary object leaves the
    // map (the handle may be reused) and is deleted with the other temporaries.
    if (!permanent) {
        ThreadState& ts = Thread();
        auto it = ts.tempWnds.find(h);
        // The caller is running on this temporary, so it cannot be deleted here. It moves to
        // retiredWnds, and DropTempWnds deletes it later.
        if (it != ts.tempWnds.end() && it->second == this) {
            ts.tempWnds.erase(it);
            ts.retiredWnds.push_back(this);
        }
        // The handle is forgotten even if ::DestroyWindow failed.
        m_hWnd = nullptr;
    }
    return ok;
}

void CWnd::PostNcDestroy() {}

// Subclassing is undone only while AfxWndProc is still the window's procedure; if another
// procedure was set on top, the chain is left as it is. The object is then unbound and marked for
// CreateEx's check. PostNcDestroy comes last because it may delete the object. The unbinding also
// keeps CallWndProc from running this step a second time.
void CWnd::FinishNcDestroy()
{
    HWND h = m_hWnd;
    if (h) {
        WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(h, GWLP_WNDPROC));
        if (current == &AfxWndProc && m_pfnSuper)
            ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        ::RemovePropA(h, kSuperProp);
    }
    Detach();
    // Recorded before PostNcDestroy; the pointer is only compared afterwards, never dereferenced.
    Thread().pLastNcDestroyed = this;
    PostNcDestroy();  // may delete this
}

void CWnd::OnNcDestroy()
{
    // The main window of a thread going away ends that thread's message loop.
    CWinThread* pThread = AfxGetThread();
    // The quit message is posted before default processing; the thread's loop ends when it reaches
    // it.
    if (pThread && pThread->m_pMainWnd == this) {
        pThread->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this)
        pApp->m_pMainWnd = nullptr;
    // Default processing runs while the object is still bound, before FinishNcDestroy unbinds it.
    Default();
    FinishNcDestroy();
}

// The same binding steps as the creation hook, for a window that already exists. Attach fails for
// a handle already bound, and the previous procedure is stored in both places.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != &AfxWndProc) {
        m_pfnSuper = old;
        ::SetPropA(hWnd, kSuperProp, reinterpret_cast<HANDLE>(old));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // A missing control or a null parent gives a null handle and FALSE.
    HWND hCtl = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nID);
    return hCtl ? SubclassWindow(hCtl) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // The stored procedure is put back whatever procedure the window has now; the object is then
    // unbound and the handle returned.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    ::RemovePropA(m_hWnd, kSuperProp);
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}

// ---- Message dispatch ----------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The message map comes first; only unhandled messages reach DefWindowProc.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Subclassed windows pass on to their previous procedure, others to the system default.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Replays the thread's current message, as set by CallWndProc, on this object's own m_hWnd;
    // the hwnd field of that message is not used.
    const MSG& m = Thread().lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Points at per-thread storage that the next message overwrites and that nested messages restore
// when they return.
const MSG* CWnd::GetCurrentMessage() { return &Thread().lastSentMsg; }

static bool IsCtlColor(UINT message)
{
    // WM_CTLCOLORMSGBOX through WM_CTLCOLORSTATIC form one contiguous range of seven messages.
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    // A null pResult is allowed; the result then goes to a local.
    if (!pResult)
        pResult = &dummy;
    if (message == WM_COMMAND) {
        // A handled WM_COMMAND reports 1.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        // A notification without a header or sender is left unhandled rather than routed.
        if (!pNMHDR || !pNMHDR->hwndFrom)
            return FALSE;
        return OnNotify(wParam, lParam, pResult);
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message);
    // Each of the seven control-colour messages falls back to a WM_CTLCOLOR entry, so one handler
    // covers them all. CWnd's own map has such an entry, which is how OnCtlColor gets to reflect.
    if (!e && IsCtlColor(message))
        e = FindMessageEntry(WM_CTLCOLOR);
    if (!e)
        return FALSE;
    fx::detail::MsgCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    // The entry's function unpacks call and reports whether it handled the message; when it did
    // not, its result is dropped.
    if (!e->pfn(this, call))
        return FALSE;
    *pResult = call.result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // For a menu or accelerator lParam is null, so nCode becomes CN_COMMAND whatever the high word
    // held.
    if (!hWndCtrl) {
        nCode = CN_COMMAND;  // menu or accelerator
    } else {
        // Controls changed by UpdateData do not notify their parent meanwhile.
        if (Thread().hLockoutNotify == m_hWnd)
            return TRUE;
        // The control may handle its own notification (ON_CONTROL_REFLECT).
        CWnd* pChild = LookupPermanent(hWndCtrl);
        // pChild != this stops a window from reflecting a command it sent itself back into itself.
        if (pChild && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    // Then the command takes the normal command route with no extra data.
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    // OnWndMsg has already checked pNMHDR and hwndFrom before this call.
    CWnd* pChild = LookupPermanent(pNMHDR->hwndFrom);
    if (pChild && pChild != this && pChild->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify = {pResult, pNMHDR};
    // The code is packed with WM_NOTIFY in the high word, so routing can tell a notification from
    // a command with the same id. Code 5 becomes MAKELONG(5, WM_NOTIFY).
    return OnCmdMsg((UINT)pNMHDR->idFrom, MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the child and looks up a reflected entry, WM_REFLECT_BASE plus the message, in its own
// map. Commands and notifications match on their notification code, and the colour messages share
// one entry. The owner messages listed go through OnWndMsg under the shifted id, and anything else
// is not reflected.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    fx::detail::MsgCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    switch (message) {
    case WM_COMMAND: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam));
        if (!e)
            return FALSE;
        call.nID = LOWORD(wParam);
        return e->pfn(this, call);
    }
    case WM_NOTIFY: {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_NOTIFY, (WORD)pNMHDR->code);
        if (!e)
            return FALSE;
        call.nID = (UINT)pNMHDR->idFrom;
        call.pExtra = pNMHDR;
        // The parent's current result is passed in so the handler can see it, and whatever the
        // handler leaves is copied back whether it handled the message or not.
        if (pResult)
            call.result = *pResult;
        BOOL handled = e->pfn(this, call);
        if (pResult)
            *pResult = call.result;
        return handled;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR);
        // Unlike WM_NOTIFY, the result is written back only when the handler reports it handled
        // the message.
        if (!e || !e->pfn(this, call))
            return FALSE;
        if (pResult)
            *pResult = call.result;
        return TRUE;
    }
    case WM_DRAWITEM: case WM_MEASUREITEM: case WM_DELETEITEM: case WM_COMPAREITEM:
    case WM_HSCROLL: case WM_VSCROLL: case WM_PARENTNOTIFY: case WM_VKEYTOITEM: case WM_CHARTOITEM:
        // OnWndMsg finds these through the ordinary map search under the shifted id. A child with
        // no matching entry returns FALSE, and the parent falls back to its own processing.
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default:
        return FALSE;
    }
}

// Sends the parent's current message to the child's object. A child without a permanent object
// cannot reflect, which gives FALSE.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pChild = LookupPermanent(hWndChild);
    if (!pChild)
        return FALSE;
    const MSG& m = Thread().lastSentMsg;
    return pChild->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // Walks from the message's window up through its parents and asks each permanent object;
    // hWndStop itself is still asked before the loop ends. If hWndStop is not on the chain, the
    // walk runs to the top.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* pWnd = LookupPermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

// ---- Default handlers: the window's default processing ---------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// Like OnCreate above, each default handler replays the current message through DefWindowProc. An
// override that calls the base therefore gets the window's normal processing for that same
// message.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return (BOOL)Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
BOOL CWnd::OnQueryEndSession() { return (BOOL)Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
BOOL CWnd::OnQueryNewPalette() { return (BOOL)Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) { Default(); }

BOOL fx::detail::MdiActivateIsOwn(CCmdTarget* t, LPARAM lParam)
{
    // t is treated as a CWnd. The result is true when lParam, the window being activated, is this
    // window's handle.
    CWnd* pWnd = static_cast<CWnd*>(t);
    return reinterpret_cast<HWND>(lParam) == pWnd->m_hWnd;
}

// The messages below go to the child control first (reflection), so that
// controls can paint, measure and scroll themselves.
HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // pWnd may be a temporary from FromHandle, so the child is looked up again to reach its
    // permanent object, if it has one.
    CWnd* pChild = pWnd ? LookupPermanent(pWnd->m_hWnd) : nullptr;
    LRESULT result = 0;
    // nCtlColor is the offset from WM_CTLCOLORMSGBOX, which turns the CTLCOLOR_ code back into its
    // message; CTLCOLOR_MSGBOX gives WM_CTLCOLORMSGBOX itself.
    if (pChild && pChild != this &&
        pChild->OnChildNotify(WM_CTLCOLORMSGBOX + nCtlColor, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()),
                              reinterpret_cast<LPARAM>(pWnd->m_hWnd), &result))
        return reinterpret_cast<HBRUSH>(result);
    // Without a reflecting child, the brush comes from default processing of the current message.
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS)
{
    // Menu items have no control window, so they skip reflection.
    if (lpDIS && lpDIS->CtlType != ODT_MENU) {
        CWnd* pChild = LookupPermanent(lpDIS->hwndItem);
        if (pChild && pChild != this &&
            pChild->OnChildNotify(WM_DRAWITEM, (WPARAM)nIDCtl, reinterpret_cast<LPARAM>(lpDIS), nullptr))
            return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS)
{
    if (lpMIS && lpMIS->CtlType != ODT_MENU) {
        // MEASUREITEMSTRUCT carries no window handle, so the control is found by its id among this
        // window's children.
        CWnd* pChild = LookupPermanent(::GetDlgItem(m_hWnd, nIDCtl));
        if (pChild && pChild != this &&
            pChild->OnChildNotify(WM_MEASUREITEM, (WPARAM)nIDCtl, reinterpret_cast<LPARAM>(lpMIS), nullptr))
            return;
    }
    Default();
}

void CWnd::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // Only scroll-bar controls reflect. A message from the window's own scroll bars has a null
    // pScrollBar and goes straight to default processing.
    CWnd* pChild = pScrollBar ? LookupPermanent(pScrollBar->m_hWnd) : nullptr;
    if (pChild && pChild != this &&
        pChild->OnChildNotify(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), reinterpret_cast<LPARAM>(pChild->m_hWnd), nullptr))
        return;
    Default();
}

void CWnd::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // Same as OnHScroll, for the vertical direction.
    CWnd* pChild = pScrollBar ? LookupPermanent(pScrollBar->m_hWnd) : nullptr;
    if (pChild && pChild != this &&
        pChild->OnChildNotify(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), reinterpret_cast<LPARAM>(pChild->m_hWnd), nullptr))
        return;
    Default();
}
