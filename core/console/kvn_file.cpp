#include "kvn_file.h"

void ReadKvnStrings(CArchive& ar, CStringList& list)
{
    BYTE unused[8];
    if (ar.Read(unused, sizeof unused) != sizeof unused)
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    LONG count = 0;
    ar >> count;
    // A file that fails to open changes nothing: its strings join the list
    // only once the whole file was read.
    CStringList read;
    for (LONG i = 0; i < count; ++i) {
        CString text;
        ar >> text;
        read.AddTail(text);
    }
    list.AddTail(&read);
}
