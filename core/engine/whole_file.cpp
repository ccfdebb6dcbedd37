/*
 * Replaces a whole file by writing the text to a sibling ".tmp" file and moving that over the
 * target, so the target holds either its old text or the new one.
 */
#include "whole_file.h"

#include <windows.h>

CString AsideOf(const CString& path) { return path + ".tmp"; }

bool ReplaceWholeFile(const CString& path, const std::string& text, bool flush)
{
    const CString tmp = AsideOf(path);
    HANDLE h = ::CreateFileA(tmp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as failure, and the flush runs only when asked, before the handle
    // closes.
    bool ok = ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size() && (!flush || ::FlushFileBuffers(h));
    ::CloseHandle(h);
    // On any failure the aside copy is deleted.
    if (ok && ::MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING | (flush ? MOVEFILE_WRITE_THROUGH : 0)))
        return true;
    ::DeleteFileA(tmp);
    return false;
}
