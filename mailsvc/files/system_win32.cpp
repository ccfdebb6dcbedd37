// The services of this folder that need Windows itself.
#include "files/fileutil.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <vector>

namespace {

// The shell-link object and its two interfaces.
const CLSID kShellLink = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A handler that keeps re-posting messages (or a window that never validates
// its paint area) must not keep the pump going for ever.
const int kMaxMessagesPerCall = 10000;

} // namespace

CString GetModulePath()
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return CString();
        // A count equal to the buffer size means the path was cut short, so only a smaller count
        // ends the loop.
        if (n < buffer.size()) break;
        // Doubles from MAX_PATH until the whole path fits: 260, 520 and so on up to 33280, after
        // which another truncated result gives up with an empty string.
        if (buffer.size() >= 32768) return CString();
        buffer.resize(buffer.size() * 2);
    }
    CString path = buffer.data();
    int sep = path.ReverseFind('\\');
    // Returns the folder without its trailing backslash, or empty when the path has no backslash.
    return sep < 0 ? CString() : path.Left(sep);
}

CString GetTempZipFile()
{
    char folder[MAX_PATH + 1] = {0};
    DWORD n = GetTempPathA(sizeof(folder), folder);
    // A count at or above the buffer size is the length the folder would need, so it is treated as
    // a failure.
    if (n == 0 || n >= sizeof(folder)) return CString();
    char name[MAX_PATH] = {0};
    if (GetTempFileNameA(folder, "ZLM", 0, name) == 0) return CString();
    // GetTempFileNameA creates an empty placeholder to reserve the name. Deleting it keeps only
    // the unique name, so the .zip path built from it doesn't exist yet.
    DeleteFileA(name);
    CString result;
    result.Format("%s\\%s.zip", static_cast<LPCTSTR>(GetPath(name)), static_cast<LPCTSTR>(GetFileName(name)));
    return result;
}

CString ExpandShortcut(CString& shortcut)
{
    if (shortcut.IsEmpty()) return CString();
    CString result;
    IShellLinkA* link = nullptr;
    // Needs COM initialised on the calling thread; without it creation fails and the result is
    // empty.
    if (FAILED(CoCreateInstance(kShellLink, nullptr, CLSCTX_INPROC_SERVER, kShellLinkA,
                                reinterpret_cast<void**>(&link))) || !link)
        return result;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file))) && file) {
        // The narrow path is read in the ANSI code page, with -1 so the count includes the
        // terminator that Load expects.
        int wide = MultiByteToWideChar(CP_ACP, 0, shortcut, -1, nullptr, 0);
        if (wide > 0) {
            std::vector<WCHAR> path(static_cast<size_t>(wide));
            MultiByteToWideChar(CP_ACP, 0, shortcut, -1, path.data(), wide);
            if (SUCCEEDED(file->Load(path.data(), STGM_READ))) {
                char target[MAX_PATH + 1] = {0};
                if (SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) {
                    // Terminates the buffer at its last byte whatever GetPath wrote; any failure
                    // along the way leaves the result empty.
                    target[MAX_PATH] = '\0';
                    result = target;
                }
            }
        }
        file->Release();
    }
    link->Release();
    return result;
}

void ProcessMessages(int message)
{
    MSG msg;
    // A message of 0 handles one message, a negative value drains the queue, and a positive one
    // stops after that message is handled. Every mode stops after kMaxMessagesPerCall messages.
    for (int n = 0; n < kMaxMessagesPerCall && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        // The program's end belongs to its own message loop: put it back and stop.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (message == 0) break;
        if (message > 0 && msg.message == static_cast<UINT>(message)) break;
    }
}
