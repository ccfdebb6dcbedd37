// What the mail client has to tell about mail that waits or cannot be
// delivered (the relay refused it, or it still waits after its first
// retries): brought into the log window and the log file, one line each,
// and onto the page of the site user who wrote that mail.
#pragma once

// Takes the client's news, when its DLL offers any, into the running log.
void TakeDeliveryNews();
