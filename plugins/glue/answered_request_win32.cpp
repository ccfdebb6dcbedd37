#include "answered_request.h"

#include "files/fileutil.h"
#include "plugin_interface.h"

#include <windows.h>

namespace {

// Identifier, subject and sender: a note longer than this is not the host's.
const DWORD kMaxNote = 4096;
// The request's tag in the environment: identifier and round.
const DWORD kMaxTag = 512;

} // namespace

CString AnsweredRequestID(int interfaceMode)
{
    if (interfaceMode != MODE_EMAIL)
        return CString();
    // In the host's own process the request's tag says it without a file:
    // "<request>/<round>", set for as long as the note is there.
    char tag[kMaxTag];
    const DWORD length = ::GetEnvironmentVariableA("VXMAIL_ANSWERING", tag, sizeof tag);
    if (length > 0 && length < sizeof tag) {
        const CString id = RequestIDFromTag(tag);
        if (!id.IsEmpty())
            return id;
    }
    CString path = GetModulePath() + "\\Answering.txt";
    HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return CString();
    char text[kMaxNote + 1] = {};
    DWORD read = 0;
    BOOL ok = ::ReadFile(h, text, kMaxNote, &read, nullptr);
    ::CloseHandle(h);
    if (!ok)
        return CString();
    text[read] = 0;
    return RequestIDFromNote(text);
}
