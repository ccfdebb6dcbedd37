#include "kept_files.h"

#include "mapi/zlm_mapi.h"
#include "fx/text_cut.h"

#include <windows.h>

#include <cstring>

bool KeepFilesForDesktop(CZLMMapiFile& files, const CString& installDir, bool move)
{
    CString dir = installDir;
    if (!dir.IsEmpty() && (dir.Right(1) == "\\" || dir.Right(1) == "/"))
        dir = dir.Left(dir.GetLength() - 1);
    dir += dir.IsEmpty() ? "Temporary Files" : "\\Temporary Files";
    ::CreateDirectoryA(dir, nullptr);
    static unsigned s_counter = 0;
    bool all = true;
    for (ULONG i = 0; i < files.GetSize(); ++i) {
        files.SetPosition(i);
        const CString from = files.GetPathName();
        if (from.IsEmpty())
            continue;
        // The name comes from the mail: only a plain, bounded file name is used.
        CString name = LeftWholeCharacters(files.GetFileName(), 120);
        for (int c = 0; c < name.GetLength(); ++c)
            if (std::strchr("\\/:*?\"<>|", name[c]) || static_cast<unsigned char>(name[c]) < 32)
                name.SetAt(c, '_');
        if (name.IsEmpty() || name == "." || name == "..")
            name = "attachment";
        CString to;
        to.Format("%s\\FW%lu-%u-%s", (LPCTSTR)dir, ::GetCurrentProcessId(), ++s_counter, (LPCTSTR)name);
        const BOOL kept = move ? ::MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING)
                               : ::CopyFileA(from, to, FALSE);
        if (kept)
            files.SetPathName(to);
        else
            all = false;
    }
    return all;
}
