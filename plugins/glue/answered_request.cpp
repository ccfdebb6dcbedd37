#include "answered_request.h"

CString RequestIDFromNote(const CString& note)
{
    CString text = note;
    text.TrimLeft();
    int end = text.FindOneOf(" \t\r\n");
    return end < 0 ? text : text.Left(end);
}

CString RequestIDFromTag(const CString& tag)
{
    const int slash = tag.ReverseFind('/');
    return slash <= 0 ? CString() : RequestIDFromNote(tag.Left(slash));
}
