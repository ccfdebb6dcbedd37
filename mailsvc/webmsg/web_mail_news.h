// What became of mail written on the site after it was queued: the mail
// client's delivery news (refused, or still waiting after its first retries)
// that names such a mail is shown on its writer's page.
#pragma once

#include "fx/fx.h"

// Keeps a mail the site handed to the mail system (its writer's user id, its
// addresses as typed, its subject), so that news of it finds its writer.
void NoteWebMailQueued(const CString& user, const CString& to, const CString& subject);

// One line of delivery news as the mail client words it. When it names a mail
// written on the site, that mail's writer is told on the page (once a mail
// waits, and when it cannot be delivered). True when a writer was told.
bool TellWebMailNews(const CString& line);

// Forgets every kept mail (the server's state is dropped; tests).
void ForgetWebMails();
