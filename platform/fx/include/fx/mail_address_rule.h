// One rule for telling whether two mail addresses name the same mailbox,
// used wherever a sender is checked against the owner or the accepted list:
// the domain (after the last "@") in any letter case, as it is on the
// Internet; the local part as written, letter for letter, since only the
// receiving host may say whether "Boss" and "boss" are one mailbox.
#pragma once

#include "fx/string.h"

inline bool SameMailAddress(const CString& a, const CString& b)
{
    const int atA = a.ReverseFind('@');
    const int atB = b.ReverseFind('@');
    if (atA < 0 || atB < 0)
        return a == b;
    return atA == atB && a.Left(atA) == b.Left(atB) && a.Mid(atA + 1).CompareNoCase(b.Mid(atB + 1)) == 0;
}
