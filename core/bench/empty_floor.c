/* The floor of the start-up benchmark: a Win32 program that does nothing
 * but what every windowed program must (user32 and gdi32 loaded, one window
 * created, a message loop), then writes the file named on its command line
 * and waits until it is ended. Its start-up to that file and its resident
 * size are what Wine itself costs. */
#include <windows.h>

static LRESULT CALLBACK FloorProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_DESTROY) { PostQuitMessage(0); return 0; }
    return DefWindowProcA(w, m, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR cmd, int show)
{
    (void)prev; (void)show;
    WNDCLASSA wc = {0};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = inst;
    wc.lpszClassName = "VxEmptyFloor";
    if (!RegisterClassA(&wc)) return 1;
    HWND w = CreateWindowA("VxEmptyFloor", "floor", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           NULL, NULL, inst, NULL);
    if (!w) return 1;
    HANDLE f = CreateFileA(cmd, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(f);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) { TranslateMessage(&msg); DispatchMessageA(&msg); }
    return 0;
}
