/*
 * Builds the help reply's fixed text: a list of the plug-ins that are off, under a heading and
 * closed by a dashed line, then the rules a mail request must keep. Every line ends in "\r\n".
 */
#include "help_facts.h"

CString HelpFactsText(const CString& myName, const std::vector<CString>& switchedOff)
{
    CString text;
    // With an empty list the reply starts straight at the mail rules, with no heading or dashed
    // line.
    if (!switchedOff.empty()) {
        text += "These plugins are switched off, so I do not understand their requests (Options, page Plug-ins, "
                "turns them on):\r\n";
        // Each name keeps the given order, indented by two spaces.
        for (const CString& plugin : switchedOff)
            text += "  " + plugin + "\r\n";
        text += "------------------\r\n\r\n";
    }
    // The name goes in between quotes, as the user must write it in the subject.
    text += "How to write to me by mail:\r\n"
            "- Put my name, \"" + myName + "\", in the subject. A mail without it gets no answer, \"HELP\" alone "
            "included.\r\n"
            "- One request on each line of the body.\r\n"
            "- Put names, files and folders in quotes: Send me the file \"C:\\Documents\\report.txt\".\r\n"
            "- \"Send me ...\" sends you mail that is here now: Send me my new mail. \"my messages\" are the "
            "unread ones; \"my old messages\" all of them, read or not: Send me my old messages from \"Bob\".\r\n"
            "- \"Tell me when ...\" and \"Forward me ... from ...\" set an alert for mail still to come: Tell me "
            "when \"Bob\" writes. To end it: Stop alerting me about messages from \"Bob\".\r\n"
            "- The time and the calendar are answered on the desktop toolbar and the web pages, not by mail.\r\n";
    return text;
}
