// A small outside look at a running Vindalex.exe for the program's tests:
// prints the window tree of its main frame, or sends the frame a command.
//   window_tree tree            one line per window: depth, class, id, text, handle
//   window_tree command <id>    sends WM_COMMAND <id> to the frame, waits for it
//   window_tree post <id>       posts WM_COMMAND <id> to the frame (for commands that open a modal window)
//   window_tree cancel <text>   posts IDCANCEL to the program's visible top-level window titled <text>
//   window_tree bar-on          in the open options sheet, ticks the desktop toolbar's switch and
//                               presses OK; then prints the text of the notice shown while the
//                               toolbar is made and waits until the notice has closed
//   window_tree toplevels       the program's visible top-level windows: class, rectangle, text
//   window_tree toolbar         the desktop toolbar's window rectangle, its request line's centre
//                               and the number of requests in its history
//   window_tree drop <file>     drops the file on the toolbar's file-drop icon (a drop block)
//   window_tree paste <file>    puts the file on the clipboard as a drop block and has the
//                               frame paste it ("Paste from Explorer")
//   window_tree move <x> <y>    moves the frame (out of the way of a docked toolbar)
//   window_tree foreground      exits 0 when the toolbar is the foreground window
//   window_tree xwindow         the id of the X window that shows the frame (Wine's display)
//   window_tree close           posts WM_CLOSE to the frame (as closing its window does)
//   window_tree has-toolbar     exits 0 when the desktop toolbar exists now (no wait)
//   window_tree history         the requests in the toolbar's history, newest first, joined by "|"
//   window_tree box             waits for the program's message box, prints its text (line breaks
//                               written as \r and \n) and answers it with OK; with VX_PROGRAM_PATH
//                               set, also a box shown before the program makes its window
//   window_tree answer <id>     the same, answering with the button <id> (6 Yes, 7 No)
//   window_tree menu tray|toolbar  opens the tray icon's menu (as the icon's click reports it) or
//                               the desktop toolbar's (a mouse click on its menu button), and
//                               waits until the menu takes the keyboard
//   window_tree keys <k>...     presses keys as a user does (into the keyboard's input, which goes
//                               to the foreground window's focus): a letter, or esc, up, down, left,
//                               right, return. Before each key it waits until the innermost open
//                               menu is the foreground window, holds its thread's focus and runs
//                               its loop; after it, until a sub-menu opened, the menu closed or
//                               for up and down its hot item moved (a key on a greyed item changes
//                               nothing: then two seconds)
//   window_tree close-menus     closes the open menus, if any, with Escape posted to the menu itself
//   window_tree keyboard        where the keyboard goes now: the foreground window, the program's
//                               active and focus windows, its innermost open menu
//   window_tree menus           the number of menu windows the program shows now (none when it
//                               has no frame: it is ending)
//   window_tree minimize        minimises the frame
//   window_tree iconic          exits 0 when the frame is minimised
//   window_tree taskbar         how the frame shows on the taskbar: "button" (an application
//                               window), "tool" (a tool window: in the tray only) or "none";
//                               then "shown" or "hidden"
//   window_tree boxes           the texts of the program's message boxes showing now, one a line
//   window_tree text <title> <id>  the text of control <id> in the program's window titled <title>
//   window_tree other <text>    exits 0 when a window of any program whose title holds <text> shows,
//                               once it has closed it (a viewer the program started) and the
//                               window is gone
//   window_tree console         exits 0 when the console (an MDI child) is open; prints its title
//   window_tree close-console   closes the console as its close box does (fails when none is open)
//   window_tree request <text>  puts <text> into the desktop toolbar's request line and clicks its
//                               Go! button as the mouse does
//   window_tree tray-double     reports a double click of the left button on the tray icon to the
//                               frame, as the icon does (down, up, double click, up)
//   window_tree hover-toolbar [id]  moves the mouse onto the first button of the frame's toolbar (or
//                               the button of command <id>, coming from outside the bar), as the
//                               mouse does, and waits until a tool tip of the program shows; prints
//                               its rectangle, and on a second line its text
//   window_tree greyed <id>     reports the frame's menu item <id> as selected and greyed (the mouse
//                               resting on it) and prints the status bar's text
//   window_tree plugins-ok <row>  in the open options sheet, on the Plug-ins page, opens the settings
//                               of the plug-in in <row> (a double click on its row), switches it on
//                               or off and closes them with OK; then presses the sheet's OK and
//                               clicks once more where that button was (OK pressed twice), and
//                               waits until the sheet is gone. Prints the plug-in's new state.
//   window_tree console-place   the console's MDI child: width, height, and "max", "min" or "normal"
//   window_tree hover-caption <slot>  moves the mouse onto the caption strip's status icon <slot>
//                               (0 mail, 1 desktop toolbar, 2 web pages) and waits until its tool tip
//                               shows; prints its rectangle, and on a second line its text
//   window_tree console-scroll [home|end|wheel-up|wheel-down|W H]  a digest of the console view's
//                               pixels after the action (a key or a wheel notch sent to the view,
//                               or the console resized to W x H) and a paint
//   window_tree console-ink     how many pixels of the console view's client area differ from its
//                               most common colour (its text shows as ink)
//   window_tree console-shows <hex>  exits 0 once the console view shows the word whose UTF-8 bytes
//                               <hex> spells: the word drawn from UTF-16 in the console's font is
//                               found, ink for ink, among the view's pixels as the screen shows them
//                               (repainted and looked at again until it shows, at most two minutes)
// The frame is the one of the program started from VX_PROGRAM_PATH (its full
// Windows path) when that is set: other test programs on the same display may
// run a Vindalex of their own. Every wait is bounded: it ends after two
// minutes with exit code 1, saying what it waited for.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
const DWORD kWaitMs = 120000;
HWND g_frame = nullptr;

// A message to a window of the program, answered within 20 s (0 when not):
// a program that stopped answering fails the probe instead of hanging it.
LRESULT Ask(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(wnd, msg, wParam, lParam, SMTO_NORMAL, 20000, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

std::string ClassOf(HWND wnd)
{
    char cls[128] = {};
    ::GetClassNameA(wnd, cls, sizeof cls);
    return cls;
}

std::string TitleOf(HWND wnd)
{
    char text[256] = {};
    ::GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// A control's text, asked (an edit or a dialog's static keeps it to itself).
std::string ControlText(HWND control)
{
    char text[1024] = {};
    Ask(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Prints a text on one line, its line breaks written as \r and \n.
void PrintOneLine(const std::string& text)
{
    for (char c : text) {
        if (c == '\r')
            std::printf("\\r");
        else if (c == '\n')
            std::printf("\\n");
        else
            std::putchar(c);
    }
    std::printf("\n");
}

// Whether the window belongs to the program under test.
bool OfTheProgram(HWND wnd)
{
    const char* expected = std::getenv("VX_PROGRAM_PATH");
    if (!expected || !*expected)
        return true;
    DWORD process = 0;
    ::GetWindowThreadProcessId(wnd, &process);
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!h)
        return false;
    char image[MAX_PATH] = {};
    DWORD size = sizeof image;
    const BOOL got = ::QueryFullProcessImageNameA(h, 0, image, &size);
    ::CloseHandle(h);
    return got && lstrcmpiA(image, expected) == 0;
}

DWORD ThreadOf(HWND wnd) { return ::GetWindowThreadProcessId(wnd, nullptr); }

// The top-level windows that pass the test, in z-order: every program's, or
// only those of the frame's thread (the program's windows).
template <class Test>
struct Search {
    Test* test;
    DWORD thread;  // 0: any
    std::vector<HWND> found;
};

template <class Test>
BOOL CALLBACK Collect(HWND wnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search<Test>*>(lParam);
    if ((!search->thread || ThreadOf(wnd) == search->thread) && (*search->test)(wnd))
        search->found.push_back(wnd);
    return TRUE;
}

enum class Of { Program, AnyProgram };

template <class Test>
std::vector<HWND> TopLevels(Of of, Test test)
{
    Search<Test> search = {&test, of == Of::Program ? ThreadOf(g_frame) : 0, {}};
    ::EnumWindows(Collect<Test>, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

template <class Test>
HWND FirstTopLevel(Of of, Test test)
{
    const std::vector<HWND> found = TopLevels(of, test);
    return found.empty() ? nullptr : found.front();
}

// Looks again and again, for at most two minutes, until the look finds
// something; says what it waited for when nothing came.
template <class Look>
auto WaitFor(const char* what, Look look) -> decltype(look())
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        auto found = look();
        if (found)
            return found;
        if (::GetTickCount() - start >= kWaitMs) {
            std::printf("no %s within %lu s\n", what, kWaitMs / 1000);
            return found;
        }
        ::Sleep(50);
    }
}

HWND Frame()
{
    return FirstTopLevel(Of::AnyProgram, [](HWND wnd) {
        // The caption is the program's name, after the active document's.
        return TitleOf(wnd).find("Vindalex") != std::string::npos &&
               ::FindWindowExA(wnd, nullptr, "MDICLIENT", nullptr) && OfTheProgram(wnd);
    });
}

HWND Titled(const char* title)
{
    return FirstTopLevel(Of::Program, [title](HWND wnd) { return ::IsWindowVisible(wnd) && TitleOf(wnd) == title; });
}

HWND Toolbar()
{
    return FirstTopLevel(Of::Program, [](HWND wnd) { return ::GetDlgItem(wnd, 1002) && ::GetDlgItem(wnd, 1054); });
}

HWND WaitForToolbar() { return WaitFor("desktop toolbar", Toolbar); }

// The program's message boxes: dialogs whose text is the static control 0xFFFF.
// Without a frame (a box shown before the program makes its window) they are
// the boxes of the program started from VX_PROGRAM_PATH.
std::vector<HWND> MessageBoxes()
{
    auto isBox = [](HWND wnd) {
        return ::IsWindowVisible(wnd) && ClassOf(wnd) == "#32770" && ::GetDlgItem(wnd, 0xFFFF);
    };
    if (!g_frame)
        return TopLevels(Of::AnyProgram, [isBox](HWND wnd) { return isBox(wnd) && OfTheProgram(wnd); });
    return TopLevels(Of::Program, isBox);
}

bool ProgramNamed()
{
    const char* path = std::getenv("VX_PROGRAM_PATH");
    return path && *path;
}

void Print(HWND wnd, int depth)
{
    const LONG style = ::GetWindowLongA(wnd, GWL_STYLE);
    std::printf("%d %s id=%d visible=%d text=%s hwnd=%p\n", depth, ClassOf(wnd).c_str(), ::GetDlgCtrlID(wnd),
                (style & WS_VISIBLE) ? 1 : 0, TitleOf(wnd).c_str(), static_cast<void*>(wnd));
    for (HWND child = ::GetWindow(wnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        Print(child, depth + 1);
}

int ToolbarOnThroughTheSheet()
{
    HWND sheet = Titled("Properties");
    if (!sheet)
        return 1;
    const int keyboardPage = 4;
    Ask(sheet, PSM_SETCURSEL, keyboardPage, 0);
    HWND page = reinterpret_cast<HWND>(Ask(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND create = page ? ::GetDlgItem(page, 1056) : nullptr;
    if (!create)
        return 1;
    Ask(create, BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    // The notice: a dialog of the program's whose text control reads "Please
    // wait...". It lives at least its timer's 3 seconds: a close watch sees it.
    HWND notice = WaitFor("notice", [] {
        return FirstTopLevel(Of::Program, [](HWND wnd) {
            HWND edit = ::GetDlgItem(wnd, 1057);
            return ClassOf(wnd) == "#32770" && edit && ControlText(edit).compare(0, 11, "Please wait") == 0;
        });
    });
    if (!notice)
        return 1;
    std::printf("notice visible=%d text=%s\n", ::IsWindowVisible(notice) ? 1 : 0,
                ControlText(::GetDlgItem(notice, 1057)).c_str());
    if (!WaitFor("end of the notice", [notice] { return !::IsWindow(notice); }))
        return 1;
    std::printf("notice closed\n");
    return 0;
}

bool Click(POINT at);
INPUT MouseAt(POINT at, DWORD flags);

int PluginsThenOkTwice(int row)
{
    HWND sheet = Titled("Properties");
    if (!sheet)
        return 1;
    const int pluginsPage = 3;
    Ask(sheet, PSM_SETCURSEL, pluginsPage, 0);
    HWND page = reinterpret_cast<HWND>(Ask(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = page ? ::GetDlgItem(page, 1009) : nullptr;
    if (!list) {
        std::printf("no plug-in list in the options sheet\n");
        return 1;
    }
    const int rows = static_cast<int>(Ask(list, LVM_GETITEMCOUNT, 0, 0));
    if (rows <= 0) {
        std::printf("the plug-in list is empty\n");
        return 1;
    }
    row %= rows;
    // The row's place from the list's own measures (its rectangles cannot be
    // asked across processes): below the heading, rows of equal height.
    RECT client, header;
    ::GetClientRect(list, &client);
    HWND head = reinterpret_cast<HWND>(Ask(list, LVM_GETHEADER, 0, 0));
    int top = 0;
    if (head && ::GetWindowRect(head, &header))
        top = header.bottom - header.top;
    const int perPage = std::max(1, static_cast<int>(Ask(list, LVM_GETCOUNTPERPAGE, 0, 0)));
    const int rowHeight = std::max(1, static_cast<int>((client.bottom - top) / perPage));
    Ask(list, LVM_ENSUREVISIBLE, row, FALSE);
    const int first = static_cast<int>(Ask(list, LVM_GETTOPINDEX, 0, 0));
    const int y = top + (row - first) * rowHeight + rowHeight / 2;
    ::PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(8, y));
    HWND dialog = WaitFor("the plug-in's settings", [] {
        return FirstTopLevel(Of::Program, [](HWND wnd) {
            return ::IsWindowVisible(wnd) && ClassOf(wnd) == "#32770" && ::GetDlgItem(wnd, 1003);
        });
    });
    if (!dialog)
        return 1;
    HWND active = ::GetDlgItem(dialog, 1003);
    const bool on = Ask(active, BM_GETCHECK, 0, 0) != BST_CHECKED;
    Ask(active, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    if (!WaitFor("end of the plug-in's settings", [dialog] { return !::IsWindowVisible(dialog); }))
        return 1;
    std::printf("%s\n", on ? "on" : "off");
    RECT ok;
    HWND okButton = ::GetDlgItem(sheet, IDOK);
    if (!okButton || !::GetWindowRect(okButton, &ok))
        return 1;
    ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    if (!WaitFor("end of the options sheet", [sheet] { return !::IsWindowVisible(sheet); }))
        return 1;
    // The second press: the window under the button's place takes it now.
    if (!Click({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2}))
        return 1;
    return WaitFor("the options sheet gone", [sheet] { return !::IsWindow(sheet); }) ? 0 : 1;
}

int AnswerMessageBox(WPARAM answer = IDOK)
{
    HWND box = WaitFor("message box", [] {
        const std::vector<HWND> boxes = MessageBoxes();
        return boxes.empty() ? nullptr : boxes.front();
    });
    if (!box)
        return 1;
    PrintOneLine(ControlText(::GetDlgItem(box, 0xFFFF)));
    if (!::PostMessageA(box, WM_COMMAND, answer, 0))
        return 1;
    // Gone before the next look, which would otherwise find this box again.
    return WaitFor("end of the message box after its answer",
                   [box] { return !::IsWindow(box) || !::IsWindowVisible(box); })
               ? 0
               : 1;
}

// ---- menus ------------------------------------------------------------------

// The program's bitmap menu windows (a menu and its open sub-menus).
std::vector<HWND> Menus()
{
    return TopLevels(Of::Program, [](HWND wnd) { return ::IsWindowVisible(wnd) && ClassOf(wnd) == "BitmapMenu"; });
}

// The innermost open menu: the one that owns no other menu.
HWND InnermostMenu()
{
    const std::vector<HWND> menus = Menus();
    for (HWND m : menus) {
        bool owner = false;
        for (HWND other : menus)
            owner = owner || ::GetWindow(other, GW_OWNER) == m;
        if (!owner)
            return m;
    }
    return nullptr;
}

// Where the keyboard goes now, for a failure's message.
std::string KeyboardState(HWND menu)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(ThreadOf(menu ? menu : g_frame), &info);
    HWND fg = ::GetForegroundWindow();
    char text[512];
    std::snprintf(text, sizeof text, "menu %p; foreground %p (%s \"%s\"); the program's active %p, focus %p",
                  static_cast<void*>(menu), static_cast<void*>(fg), ClassOf(fg).c_str(), TitleOf(fg).c_str(),
                  static_cast<void*>(info.hwndActive), static_cast<void*>(info.hwndFocus));
    return text;
}

// A menu takes a user's key when it is the foreground window (the keyboard's
// input goes to the foreground thread), holds its thread's focus and its
// thread runs a message loop (it answers a message).
bool TakesKeys(HWND menu)
{
    if (!menu || ::GetForegroundWindow() != menu)
        return false;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(ThreadOf(menu), &info) || info.hwndActive != menu)
        return false;
    if (info.hwndFocus != menu && !::IsChild(menu, info.hwndFocus))
        return false;
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutA(menu, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result) != 0;
}

// The innermost menu once it takes keys; null (having said why) when the
// menus closed or none took the keyboard within two minutes.
HWND MenuTakingKeys()
{
    HWND menu = nullptr;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < kWaitMs) {
        menu = InnermostMenu();
        if (!menu) {
            std::printf("no open menu\n");
            return nullptr;
        }
        if (TakesKeys(menu))
            return menu;
        ::Sleep(50);
    }
    std::printf("no menu took the keyboard within %lu s: %s\n", kWaitMs / 1000, KeyboardState(menu).c_str());
    return nullptr;
}

// What a key may change: the open menus and the innermost one's hot item.
struct MenuState {
    std::vector<HWND> menus;
    LRESULT hot = -1;
    bool operator==(const MenuState& o) const { return menus == o.menus && hot == o.hot; }
};

MenuState CurrentMenuState()
{
    MenuState state;
    state.menus = Menus();
    if (HWND menu = InnermostMenu())
        if (HWND bar = ::FindWindowExA(menu, nullptr, TOOLBARCLASSNAMEA, nullptr))
            state.hot = Ask(bar, TB_GETHOTITEM, 0, 0);
    return state;
}

// Puts events into the display's input. Wine refuses an injection now and
// then while the foreground changes hands (another program starting or
// ending): such a refusal is tried again for a few seconds and then said.
bool Inject(INPUT* input, UINT count, const char* what)
{
    DWORD error = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        ::SetLastError(0);
        const UINT taken = ::SendInput(count, input, sizeof(INPUT));
        if (taken == count)
            return true;
        error = ::GetLastError();
        // Events already taken are not sent twice.
        input += taken;
        count -= taken;
        ::Sleep(100);
    }
    std::printf("the display's input did not take %s (error %lu)\n", what, static_cast<unsigned long>(error));
    return false;
}

bool PressKey(UINT key)
{
    INPUT input[2] = {};
    for (INPUT& i : input) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = static_cast<WORD>(key);
        i.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return Inject(input, 2, "a key");
}

// A mouse event at a point of the screen (flags added to the absolute position).
INPUT MouseAt(POINT at, DWORD flags)
{
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT i = {};
    i.type = INPUT_MOUSE;
    i.mi.dx = static_cast<LONG>((at.x * 65535LL + w / 2) / (w - 1));
    i.mi.dy = static_cast<LONG>((at.y * 65535LL + h / 2) / (h - 1));
    i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | flags;
    return i;
}

// A left click at a point of the screen, as the mouse makes it.
bool Click(POINT at)
{
    INPUT input[3] = {MouseAt(at, MOUSEEVENTF_MOVE), MouseAt(at, 0), MouseAt(at, 0)};
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    return Inject(input, 3, "a click");
}

UINT KeyCode(const char* name)
{
    static const struct {
        const char* name;
        UINT key;
    } kNamed[] = {{"esc", VK_ESCAPE}, {"up", VK_UP},       {"down", VK_DOWN},
                  {"left", VK_LEFT},  {"right", VK_RIGHT}, {"return", VK_RETURN}};
    for (const auto& k : kNamed)
        if (std::strcmp(name, k.name) == 0)
            return k.key;
    if (std::strlen(name) == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    return 0;
}

HWND ConsoleChild()
{
    HWND client = ::FindWindowExA(g_frame, nullptr, "MDICLIENT", nullptr);
    for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
            return child;
    return nullptr;
}

HWND StatusBar() { return ::GetDlgItem(g_frame, 0xE801); }

// A button's rectangle on the screen. The bar writes it into memory of its
// own process, which is where it is read from.
bool ToolbarButtonRect(HWND bar, UINT id, RECT& out)
{
    const int index = static_cast<int>(Ask(bar, TB_COMMANDTOINDEX, id, 0));
    DWORD pid = 0;
    ::GetWindowThreadProcessId(bar, &pid);
    HANDLE process = index < 0 ? nullptr : ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, pid);
    if (!process)
        return false;
    void* remote = ::VirtualAllocEx(process, nullptr, sizeof out, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool ok = remote && Ask(bar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote)) &&
                    ::ReadProcessMemory(process, remote, &out, sizeof out, nullptr);
    if (remote)
        ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    ::CloseHandle(process);
    if (ok)
        ::MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&out), 2);
    return ok;
}

HWND ShownTip()
{
    return FirstTopLevel(Of::Program, [](HWND wnd) {
        return ::IsWindowVisible(wnd) && ClassOf(wnd) == TOOLTIPS_CLASSA;
    });
}

int ShowTipAt(int x, int y, RECT r, bool fromOutside);

// The mouse onto a status icon at the caption strip's right end (slot 0 the
// rightmost), until its tool tip shows.
int HoverCaptionIcon(int slot)
{
    HWND bar = ::GetDlgItem(g_frame, 59420);  // the caption strip
    if (!bar) {
        std::printf("the frame has no caption strip\n");
        return 1;
    }
    RECT r;
    ::GetClientRect(bar, &r);
    POINT p = {r.right - 4 - 32 * slot - 16, r.bottom / 2};
    ::ClientToScreen(bar, &p);
    RECT onScreen;
    ::GetWindowRect(bar, &onScreen);
    return ShowTipAt(p.x, p.y, onScreen, true);
}

int HoverToolbar(UINT id)
{
    HWND bar = ::GetDlgItem(g_frame, 0xE800);  // the frame's toolbar
    if (!bar) {
        std::printf("the frame has no toolbar\n");
        return 1;
    }
    RECT r;
    ::GetWindowRect(bar, &r);
    const LRESULT size = Ask(bar, TB_GETBUTTONSIZE, 0, 0);
    const int w = LOWORD(size) ? LOWORD(size) : 23, h = HIWORD(size) ? HIWORD(size) : 22;
    // Onto the first button, then a little further: the tip follows a mouse
    // that moved and then rests.
    int x = r.left + 2 + w / 2, y = r.top + 2 + h / 2;
    if (id) {
        RECT button;
        if (!ToolbarButtonRect(bar, id, button)) {
            std::printf("the toolbar has no button %u\n", id);
            return 1;
        }
        x = (button.left + button.right) / 2 + 2;
        y = (button.top + button.bottom) / 2;
    }
    return ShowTipAt(x, y, r, id != 0);
}

// The mouse onto (x, y) of the screen until a tool tip of the program shows
// (coming from below the bar r when asked: a tip shown before goes first).
int ShowTipAt(int x, int y, RECT r, bool fromOutside)
{
    if (fromOutside) {
        INPUT away = MouseAt({r.left + 10, r.bottom + 60}, MOUSEEVENTF_MOVE);
        ::SendInput(1, &away, sizeof away);
        const DWORD start = ::GetTickCount();
        while (ShownTip() && ::GetTickCount() - start < 5000)
            ::Sleep(100);
    }
    // A tip shows only while the frame is the active window and the mouse
    // has come to rest on the button: on a display that other test programs
    // share, another window may have taken the activation or the mouse in
    // between, so both are set again every two seconds until the tip shows.
    DWORD lastTry = 0;
    bool moved = true;
    HWND tip = WaitFor("a tool tip of the program", [&]() -> HWND {
        HWND shown = ShownTip();
        if (shown || (lastTry && ::GetTickCount() - lastTry < 2000))
            return shown;
        lastTry = ::GetTickCount();
        ::SetForegroundWindow(g_frame);
        for (int dx : {-3, 0}) {
            INPUT move = MouseAt({x + dx, y}, MOUSEEVENTF_MOVE);
            moved = ::SendInput(1, &move, sizeof move) && moved;
            ::Sleep(200);
        }
        return nullptr;
    });
    if (!moved)
        std::printf("the mouse could not be moved\n");
    if (!tip)
        return 1;
    ::GetWindowRect(tip, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    char text[1024] = {};
    Ask(tip, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    PrintOneLine(text);
    return 0;
}

// The pixels of a window's client area as the screen shows them (empty when
// it has no area).
std::vector<unsigned> ClientPixels(HWND view)
{
    RECT r;
    ::GetClientRect(view, &r);
    POINT origin = {0, 0};
    ::ClientToScreen(view, &origin);
    const int w = r.right, h = r.bottom;
    if (w <= 0 || h <= 0)
        return {};
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    ::GdiFlush();
    std::vector<unsigned> px(static_cast<const unsigned*>(bits), static_cast<const unsigned*>(bits) + size_t(w) * h);
    ::SelectObject(mem, old);
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    for (unsigned& p : px)
        p &= 0xFFFFFF;
    return px;
}

HWND ConsoleView()
{
    HWND child = ConsoleChild();
    return child ? ::GetDlgItem(child, 0xE900) : nullptr;
}

// The colour most pixels have: the background.
unsigned MostCommon(std::vector<unsigned> px)
{
    std::sort(px.begin(), px.end());
    unsigned common = px.empty() ? 0 : px[0];
    size_t best = 0;
    for (size_t i = 0; i < px.size();) {
        size_t j = i;
        while (j < px.size() && px[j] == px[i])
            ++j;
        if (j - i > best) {
            best = j - i;
            common = px[i];
        }
        i = j;
    }
    return common;
}

// Pixels of the console view unlike its most common colour, read from the screen.
int ConsoleInk()
{
    HWND view = ConsoleView();
    if (!view) {
        std::printf("no console view\n");
        return 1;
    }
    const std::vector<unsigned> px = ClientPixels(view);
    if (px.empty()) {
        std::printf("0\n");
        return 0;
    }
    const unsigned common = MostCommon(px);
    size_t ink = 0;
    for (unsigned p : px)
        ink += p != common;
    std::printf("%zu\n", ink);
    return 0;
}

// Where a pixel differs from the background: a mask, row by row.
struct InkMask {
    int w = 0, h = 0;
    std::vector<char> ink;
    char at(int x, int y) const { return ink[size_t(y) * w + x]; }
};

// The word as the console draws it (the stock GUI font, black on white),
// cut to its ink.
InkMask WordInk(const std::wstring& word)
{
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ oldFont = ::SelectObject(mem, ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(mem, word.c_str(), static_cast<int>(word.size()), &size);
    const int w = size.cx + 8, h = size.cy + 8;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = ::SelectObject(mem, dib);
    RECT all = {0, 0, w, h};
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetBkMode(mem, TRANSPARENT);
    ::TextOutW(mem, 4, 4, word.c_str(), static_cast<int>(word.size()));
    ::GdiFlush();
    const unsigned* px = static_cast<const unsigned*>(bits);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((px[size_t(y) * w + x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    InkMask mask;
    if (right >= 0) {
        mask.w = right - left + 1;
        mask.h = bottom - top + 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                mask.ink.push_back((px[size_t(y) * w + x] & 0xFFFFFF) != 0xFFFFFF);
    }
    ::SelectObject(mem, oldBmp);
    ::SelectObject(mem, oldFont);
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return mask;
}


bool ViewShows(HWND view, const InkMask& word)
{
    RECT r;
    ::GetClientRect(view, &r);
    const std::vector<unsigned> px = ClientPixels(view);
    const int w = r.right, h = r.bottom;
    if (px.empty() || word.w == 0 || word.w > w || word.h > h)
        return false;
    const unsigned background = MostCommon(px);
    for (int y = 0; y + word.h <= h; ++y)
        for (int x = 0; x + word.w <= w; ++x) {
            bool same = true;
            for (int j = 0; same && j < word.h; ++j)
                for (int i = 0; same && i < word.w; ++i)
                    same = (px[size_t(y + j) * w + x + i] != background) == (word.at(i, j) != 0);
            if (same)
                return true;
        }
    return false;
}

int ConsoleShows(const char* hex)
{
    std::string utf8;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        utf8 += static_cast<char>(std::strtoul(std::string(hex + i, 2).c_str(), nullptr, 16));
    std::wstring word(utf8.size(), L'\0');
    word.resize(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                          &word[0], static_cast<int>(word.size()))));
    const InkMask ink = WordInk(word);
    if (ink.w == 0) {
        std::printf("the word draws no ink\n");
        return 1;
    }
    const DWORD start = ::GetTickCount();
    for (;;) {
        HWND view = ConsoleView();
        if (view) {
            // Shown over other windows of the display, and painted now (a
            // paint also takes in the log's newest lines).
            ::SetWindowPos(g_frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            if (ViewShows(view, ink)) {
                std::printf("shown\n");
                return 0;
            }
        }
        if (::GetTickCount() - start >= kWaitMs) {
            std::printf("the console did not show the word within %lu s\n", kWaitMs / 1000);
            return 1;
        }
        ::Sleep(500);
    }
}

int OpenMenu(const char* which)
{
    if (InnermostMenu()) {
        std::printf("a menu is open already\n");
        return 1;
    }
    if (std::strcmp(which, "tray") == 0) {
        // What the tray icon reports to the frame for a click. The frame of a
        // run that just ended can still be listed for a moment and takes no
        // message: post to the live one.
        const DWORD start = ::GetTickCount();
        while (!g_frame || !::PostMessageA(g_frame, 0x8001, 0, WM_RBUTTONDOWN)) {
            if (::GetTickCount() - start >= kWaitMs) {
                std::printf("the main frame took no message within %lu s (error %lu)\n", kWaitMs / 1000,
                            ::GetLastError());
                return 1;
            }
            ::Sleep(50);
            g_frame = Frame();
        }
    } else if (std::strcmp(which, "toolbar") == 0) {
        HWND toolbar = WaitForToolbar();
        HWND button = toolbar ? ::GetDlgItem(toolbar, 25517) : nullptr;
        if (!button) {
            std::printf("no menu button on the desktop toolbar\n");
            return 1;
        }
        RECT r;
        ::GetWindowRect(button, &r);
        if (!Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2}))
            return 1;
    } else {
        return 2;
    }
    if (!WaitFor("menu", InnermostMenu))
        return 1;
    return MenuTakingKeys() ? 0 : 1;
}

int PressKeys(int count, char** names)
{
    for (int i = 0; i < count; ++i) {
        const UINT key = KeyCode(names[i]);
        if (!key) {
            std::printf("no such key: %s\n", names[i]);
            return 1;
        }
        if (!MenuTakingKeys()) {
            std::printf("no open menu for the key %s\n", names[i]);
            return 1;
        }
        // What the key is for shows in the open menus (a sub-menu opened, the
        // menu closed), or for up and down in the hot item; a hot item that
        // moves on the way to a choice is not the end of the key's work.
        const bool steps = key == VK_UP || key == VK_DOWN;
        MenuState before = CurrentMenuState();
        if (!steps)
            before.hot = -1;
        if (!PressKey(key))
            return 1;
        // A key on a greyed item shows nothing: then two seconds.
        for (int t = 0; t < 40; ++t) {
            MenuState now = CurrentMenuState();
            if (!steps)
                now.hot = -1;
            if (!(now == before))
                break;
            ::Sleep(50);
        }
    }
    return 0;
}

// Escape into the menu window itself: a menu that closes meanwhile leaves
// no key behind for whatever window comes next.
int CloseMenus()
{
    for (HWND menu = InnermostMenu(); menu; menu = InnermostMenu()) {
        ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        if (!WaitFor("end of the menu after Escape", [menu] { return !::IsWindowVisible(menu); }))
            return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    // Counting or closing the menus waits for nothing: a program that is
    // ending shows none.
    if (command == "menus" || command == "close-menus") {
        g_frame = Frame();
        if (command == "menus")
            std::printf("%d\n", g_frame ? static_cast<int>(Menus().size()) : 0);
        return g_frame && command == "close-menus" ? CloseMenus() : 0;
    }
    // The boxes of a named program are found with or without its frame: it
    // may show one before it makes its window.
    const bool boxes = ProgramNamed() && (command == "box" || command == "answer" || command == "boxes");
    g_frame = boxes ? Frame() : WaitFor("main frame", Frame);
    if (!g_frame && !boxes)
        return 1;
    if (command == "tree") {
        Print(g_frame, 0);
        return 0;
    }
    if (command == "command" && argc > 2) {
        const WPARAM id = static_cast<WPARAM>(std::strtoul(argv[2], nullptr, 10));
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutA(g_frame, WM_COMMAND, id, 0, SMTO_NORMAL, 20000, &result) ? 0 : 1;
    }
    if (command == "post" && argc > 2) {
        const WPARAM id = static_cast<WPARAM>(std::strtoul(argv[2], nullptr, 10));
        return ::PostMessageA(g_frame, WM_COMMAND, id, 0) ? 0 : 1;
    }
    if (command == "cancel" && argc > 2) {
        HWND wnd = Titled(argv[2]);
        return wnd && ::PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0) ? 0 : 1;
    }
    if (command == "bar-on")
        return ToolbarOnThroughTheSheet();
    if (command == "toplevels") {
        for (HWND wnd : TopLevels(Of::Program, ::IsWindowVisible)) {
            RECT r;
            ::GetWindowRect(wnd, &r);
            std::printf("%s %ld %ld %ld %ld text=%s\n", ClassOf(wnd).c_str(), r.left, r.top, r.right, r.bottom,
                        TitleOf(wnd).c_str());
        }
        return 0;
    }
    if (command == "toolbar") {
        HWND toolbar = WaitForToolbar();
        if (!toolbar)
            return 1;
        RECT r, line;
        ::GetWindowRect(toolbar, &r);
        ::GetWindowRect(::GetDlgItem(toolbar, 1002), &line);
        const LRESULT items = Ask(::GetDlgItem(toolbar, 1002), CB_GETCOUNT, 0, 0);
        std::printf("%ld %ld %ld %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom, (line.left + line.right) / 2,
                    (line.top + line.bottom) / 2, static_cast<long>(items));
        return 0;
    }
    if (command == "history") {
        HWND toolbar = WaitForToolbar();
        if (!toolbar)
            return 1;
        HWND line = ::GetDlgItem(toolbar, 1002);
        const LRESULT items = Ask(line, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < items; ++i) {
            // Asked in UTF-16: an item's text is marshalled to another
            // process that way whatever the call's character set.
            wchar_t wide[512] = {};
            DWORD_PTR length = 0;
            if (::SendMessageTimeoutW(line, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0, SMTO_NORMAL, 20000,
                                      &length) &&
                length < sizeof wide / sizeof wide[0]) {
                DWORD_PTR got = 0;
                ::SendMessageTimeoutW(line, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide),
                                      SMTO_NORMAL, 20000, &got);
            }
            char text[1024] = {};
            ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
            std::printf("%s%s", i ? "|" : "", text);
        }
        std::printf("\n");
        return 0;
    }
    if (command == "has-toolbar")
        return Toolbar() ? 0 : 1;
    if (command == "box")
        return AnswerMessageBox();
    if (command == "answer" && argc > 2)
        return AnswerMessageBox(static_cast<WPARAM>(std::strtoul(argv[2], nullptr, 10)));
    if (command == "keyboard") {
        std::printf("%s\n", KeyboardState(InnermostMenu()).c_str());
        return 0;
    }
    if (command == "menu" && argc > 2)
        return OpenMenu(argv[2]);
    if (command == "keys")
        return PressKeys(argc - 2, argv + 2);
    if (command == "boxes") {
        for (HWND box : MessageBoxes())
            PrintOneLine(ControlText(::GetDlgItem(box, 0xFFFF)));
        return 0;
    }
    if (command == "text" && argc > 3) {
        HWND wnd = Titled(argv[2]);
        HWND control = wnd ? ::GetDlgItem(wnd, std::atoi(argv[3])) : nullptr;
        if (!control)
            return 1;
        PrintOneLine(ControlText(control));
        return 0;
    }
    if (command == "other" && argc > 2) {
        const std::string part = argv[2];
        HWND other = FirstTopLevel(Of::AnyProgram, [&part](HWND wnd) {
            return ::IsWindowVisible(wnd) && TitleOf(wnd).find(part) != std::string::npos;
        });
        if (!other || !::PostMessageA(other, WM_CLOSE, 0, 0))
            return 1;
        // Gone before the test goes on: a viewer that closes later takes the
        // keyboard's focus away from whatever the test does next.
        return WaitFor("end of the viewer after its close", [other] { return !::IsWindow(other); }) ? 0 : 1;
    }
    if (command == "minimize")
        return ::PostMessageA(g_frame, WM_SYSCOMMAND, SC_MINIMIZE, 0) ? 0 : 1;
    if (command == "iconic")
        return ::IsIconic(g_frame) ? 0 : 1;
    if (command == "taskbar") {
        const LONG ex = ::GetWindowLongA(g_frame, GWL_EXSTYLE);
        const char* kind = (ex & WS_EX_APPWINDOW) && !(ex & WS_EX_TOOLWINDOW) ? "button"
                           : (ex & WS_EX_TOOLWINDOW) && !(ex & WS_EX_APPWINDOW) ? "tool"
                                                                                : "none";
        std::printf("%s %s\n", kind, ::IsWindowVisible(g_frame) ? "shown" : "hidden");
        return 0;
    }
    if (command == "console" || command == "close-console") {
        HWND client = ::FindWindowExA(g_frame, nullptr, "MDICLIENT", nullptr);
        for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(child))
                continue;
            if (command == "console") {
                std::printf("%s\n", TitleOf(child).c_str());
                return 0;
            }
            return ::PostMessageA(child, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
        }
        return 1;
    }
    if (command == "xwindow") {
        // Wine keeps the X window that shows a top-level window in this property.
        const auto id = reinterpret_cast<ULONG_PTR>(::GetPropA(g_frame, "__wine_x11_whole_window"));
        if (!id)
            return 1;
        std::printf("0x%lx\n", static_cast<unsigned long>(id));
        return 0;
    }
    if (command == "close")
        return ::PostMessageA(g_frame, WM_CLOSE, 0, 0) ? 0 : 1;
    if (command == "tray-double") {
        for (LPARAM event : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
            if (!::PostMessageA(g_frame, 0x8001, 0, event))
                return 1;
        return 0;
    }
    if (command == "hover-caption" && argc > 2)
        return HoverCaptionIcon(std::atoi(argv[2]));
    if (command == "hover-toolbar")
        return HoverToolbar(argc > 2 ? static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)) : 0);
    if (command == "greyed" && argc > 2) {
        const UINT id = static_cast<UINT>(std::strtoul(argv[2], nullptr, 10));
        HMENU menu = ::GetMenu(g_frame);
        Ask(g_frame, WM_MENUSELECT, MAKEWPARAM(id, MF_GRAYED | MF_DISABLED), reinterpret_cast<LPARAM>(menu));
        HWND status = StatusBar();
        if (!status)
            return 1;
        char text[512] = {};
        DWORD_PTR got = 0;
        ::SendMessageTimeoutA(status, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 20000,
                              &got);
        PrintOneLine(text);
        // The menu "closes": the status bar goes back to its idle text.
        Ask(g_frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        return 0;
    }
    if (command == "plugins-ok" && argc > 2)
        return PluginsThenOkTwice(std::atoi(argv[2]));
    if (command == "console-place") {
        HWND child = ConsoleChild();
        if (!child)
            return 1;
        RECT r;
        ::GetWindowRect(child, &r);
        std::printf("%ld %ld %s\n", r.right - r.left, r.bottom - r.top,
                    ::IsZoomed(child) ? "max" : ::IsIconic(child) ? "min" : "normal");
        return 0;
    }
    if (command == "console-ink")
        return ConsoleInk();
    if (command == "console-shows" && argc > 2)
        return ConsoleShows(argv[2]);
    if (command == "console-scroll") {
        HWND child = ConsoleChild();
        HWND view = ConsoleView();
        if (!view) {
            std::printf("no console view\n");
            return 1;
        }
        const std::string what = argc > 2 ? argv[2] : "";
        if (what == "home" || what == "end") {
            Ask(view, WM_KEYDOWN, what == "home" ? VK_HOME : VK_END, 1);
        } else if (what == "wheel-up" || what == "wheel-down") {
            RECT r;
            ::GetWindowRect(view, &r);
            Ask(view, WM_MOUSEWHEEL, MAKEWPARAM(0, what == "wheel-up" ? WHEEL_DELTA : -WHEEL_DELTA),
                MAKELPARAM(r.left + 5, r.top + 5));
        } else if (argc > 3) {
            ::ShowWindow(child, SW_RESTORE);
            ::SetWindowPos(child, HWND_TOP, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]), SWP_NOACTIVATE);
        }
        // Painted now (a paint also takes in the log's newest lines), then
        // read from the screen.
        ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const std::vector<unsigned> px = ClientPixels(view);
        unsigned long long digest = 1469598103934665603ull;
        for (unsigned p : px)
            digest = (digest ^ p) * 1099511628211ull;
        std::printf("%016llx\n", digest);
        return 0;
    }
    if (command == "request" && argc > 2) {
        HWND toolbar = WaitForToolbar();
        HWND line = toolbar ? ::GetDlgItem(toolbar, 1002) : nullptr;
        HWND go = toolbar ? ::GetDlgItem(toolbar, 25468) : nullptr;
        if (!line || !go) {
            std::printf("no request line or Go! button on the desktop toolbar\n");
            return 1;
        }
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutA(line, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]), SMTO_NORMAL, 20000,
                                   &result)) {
            std::printf("the request line did not take the text\n");
            return 1;
        }
        RECT r;
        ::GetWindowRect(go, &r);
        return Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2}) ? 0 : 1;
    }
    if (command == "foreground") {
        HWND toolbar = WaitForToolbar();
        return toolbar && ::GetForegroundWindow() == toolbar ? 0 : 1;
    }
    if (command == "move" && argc > 3) {
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
        return ::SetWindowPos(g_frame, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
    }
    if ((command == "paste" || command == "drop") && argc > 2) {
        HWND toolbar = command == "drop" ? WaitForToolbar() : nullptr;
        if (command == "drop" && !toolbar)
            return 1;
        const size_t length = std::strlen(argv[2]);
        HGLOBAL block = ::GlobalAlloc(GHND, sizeof(DROPFILES) + length + 2);
        auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
        drop->pFiles = sizeof(DROPFILES);
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), argv[2], length);
        ::GlobalUnlock(block);
        if (toolbar)
            return ::PostMessageA(::GetDlgItem(toolbar, 1054), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0) ? 0
                                                                                                                 : 1;
        if (!::OpenClipboard(nullptr))
            return 1;
        ::EmptyClipboard();
        const bool put = ::SetClipboardData(CF_HDROP, block) != nullptr;
        ::CloseClipboard();
        DWORD_PTR result = 0;
        return put && ::SendMessageTimeoutA(g_frame, WM_COMMAND, 32792, 0, SMTO_NORMAL, 20000, &result) ? 0 : 1;
    }
    return 2;
}
