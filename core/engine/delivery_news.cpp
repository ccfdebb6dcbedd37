/*
 * Takes delivery news from the mail client's DLL, when that DLL is loaded and exports the entry,
 * and passes each non-empty line, time-stamped, to the running log and to the site's news. One
 * call reads at most eight buffers.
 */
#include "delivery_news.h"

#include "engine_rules.h"
#include "running_log.h"
#include "webmsg/web_mail_news.h"

#include <windows.h>

void TakeDeliveryNews()
{
    // Only our own mail client tells; another MAPI provider lacks the entry.
    using NewsProc = ULONG(WINAPI*)(LPSTR, ULONG);
    HMODULE client = ::GetModuleHandleA("VxMail.dll");
    if (!client)
        return;
    auto news = reinterpret_cast<NewsProc>(reinterpret_cast<void*>(::GetProcAddress(client, "VxMailDeliveryNews")));
    if (!news)
        return;
    for (int round = 0; round < 8; ++round) {
        char buffer[4096];
        const ULONG n = news(buffer, sizeof buffer);
        // A result of 0, or of 4096 or more, ends the call.
        if (n == 0 || n >= sizeof buffer)
            return;
        CString text(buffer, static_cast<int>(n));
        int start = 0;
        // Only text ended by '\n' is read; a tail without one is dropped.
        for (int i = 0; i < text.GetLength(); ++i) {
            if (text[i] != '\n')
                continue;
            CString line = text.Mid(start, i - start);
            line.TrimRight();
            start = i + 1;
            if (line.IsEmpty())
                continue;
            runlog::Append(EngineLogTime() + line + "\r\n");
            TellWebMailNews(line);  // and on the site, to whoever wrote it there
        }
    }
}
