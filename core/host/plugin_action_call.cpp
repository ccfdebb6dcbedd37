// CPluginActionCall: pushes one request into a plug-in and calls one action row.
#include "plugin_table.h"

#include "assistant_settings.h"

// Returns the text before the first '.', or the whole word when there is none, since Find gives -1
// then. For example, "execute.v.x" becomes "execute" and "show" stays "show".
CString CutTriggerWord(const CString& triggerWord)
{
    int point = triggerWord.Find('.');
    return point < 0 ? triggerWord : triggerWord.Left(point);
}

CPluginActionCall::CPluginActionCall(const CString& triggerWord, const CString& linkLabel, const CString& requester,
                                     const CString& requesterName, const CString& messageText,
                                     const CString& sentenceText, const CString& subject, int directCall,
                                     PluginActionProc pfnAction, SetUserInfoProc pfnSetUserInfo,
                                     CZLMMapiFile* pAttachments, std::vector<WordLinkage>* pLinks,
                                     CStringList* pWordList, int shortReplyLength, int interfaceMode)
    : m_strTriggerWord(triggerWord), m_strLinkLabel(linkLabel), m_strRequester(requester),
      m_strRequesterName(requesterName), m_strMessageText(messageText), m_strSentenceText(sentenceText),
      m_strSubject(subject), m_nDirectCall(directCall), m_pfnAction(pfnAction), m_pfnSetUserInfo(pfnSetUserInfo),
      m_pAttachments(pAttachments), m_pLinks(pLinks), m_pWordList(pWordList),
      m_nShortReplyLength(shortReplyLength), m_nInterfaceMode(interfaceMode)
{
}

// Cuts the link label to the row label's length and, on the tentative pass, puts a '*' in front
// before an exact, case-sensitive compare. With the star the cut text is one longer, so the link
// label must be exactly the row label without its star: row "*Op" matches link "Op", but not
// "Opn", because "*Opn" differs from "*Op". On pass 0, a link label shorter than the row label
// never matches.
bool CPluginActionCall::LabelMatches(const CString& rowLabel, const CString& linkLabel, int passFlag)
{
    CString cut = linkLabel.GetLength() > rowLabel.GetLength() ? linkLabel.Left(rowLabel.GetLength()) : linkLabel;
    if (passFlag)
        cut = "*" + cut;
    return cut == rowLabel;
}

bool CPluginActionCall::WordMatches(const CString& triggerWord, const CString& word)
{
    // The word is cut to the trigger word's length and lower-cased, then compared with the trigger
    // word's leading part of that length. So "sh" and an empty word match "show", "sends.v" fails
    // against "send.v" ("sends." is not "send.v"), and a trigger word with capitals never matches.
    int n = triggerWord.GetLength();
    CString w = word.GetLength() > n ? word.Left(n) : word;
    w.MakeLower();
    return triggerWord.Left(w.GetLength()) == w;
}

void CPluginActionCall::Send(const void* value, int code)
{
    // Without a SetUserInfo export every push is skipped, while Run still calls the action.
    if (m_pfnSetUserInfo)
        m_pfnSetUserInfo(value, code);
}

void CPluginActionCall::SendRequest(bool parsed)
{
    // Settings are read fresh for every call; temporaries live for the call only.
    CString user = g_Settings.GetUNM();
    CString password = g_Settings.GetUPM();
    CString myName = g_Settings.GetMyName();
    CString zip = g_Settings.GetZipPassword();
    CString unzip = g_Settings.GetUnZipPassword();
    CString instDir = g_Settings.GetInstDir();
    CString noSentence;
    // Mode and short reply length go to the plug-in as decimal text, so -1 is pushed as "-1".
    CString mode, shortReply;
    mode.Format("%d", m_nInterfaceMode);
    shortReply.Format("%d", m_nShortReplyLength);

    Send(&user, USERINFO_MAIL_USER);
    Send(&password, USERINFO_MAIL_PASSWORD);
    Send(&myName, USERINFO_MY_NAME);
    Send(&g_strLog, USERINFO_LOG);
    // Without a parse the plug-in gets a null word list and an empty sentence instead of the
    // stored ones.
    Send(parsed ? m_pWordList : nullptr, USERINFO_WORD_LIST);
    Send(&m_strMessageText, USERINFO_REQUEST_TEXT);
    Send(parsed ? &m_strSentenceText : &noSentence, USERINFO_SENTENCE_TEXT);
    Send(&m_strSubject, USERINFO_SUBJECT);
    Send(&zip, USERINFO_ZIP_PASSWORD);
    Send(&unzip, USERINFO_UNZIP_PASSWORD);
    Send(&instDir, USERINFO_INSTALL_DIR);
    Send(m_pAttachments, USERINFO_ATTACHMENTS);
    Send(&m_strRequesterName, USERINFO_SENDER_NAME);
    Send(static_cast<const char*>(mode), USERINFO_INTERFACE_MODE);
    Send(static_cast<const char*>(shortReply), USERINFO_SHORT_REPLY_LENGTH);
    Send("0", USERINFO_ZERO);
}

int CPluginActionCall::Run(int passFlag)
{
    if (!m_pfnAction)
        return 0;
    // Read once per Run and passed unchanged to every action call it makes.
    int fifo = g_Settings.GetCheckFIFO();

    // The path is chosen by whether a word list was given: without one there is no link walk, and
    // the action gets index -1.
    if (!m_pWordList) {
        // The whole request without a parse: only the rows marked for this pass.
        bool qualifies = passFlag ? m_strLinkLabel == ACTION_LABEL_TENTATIVE_PASS
                                  : m_strLinkLabel == ACTION_LABEL_FINAL_PASS;
        if (!qualifies)
            return 0;
        SendRequest(false);
        // The exception goes on to the caller, which ends its pass over the
        // mail; the log says why the mail went unanswered.
        try {
            return m_pfnAction(&m_strRequester, -1, m_pLinks, fifo);
        } catch (...) {
            g_strLog += PLUGIN_CATCH_LOG_LINE;
            throw;
        }
    }

    // On the parse path, with no link vector, nothing is pushed and no action runs.
    if (!m_pLinks)
        return 0;
    for (size_t i = 0; i < m_pLinks->size(); ++i) {
        const WordLinkage& link = (*m_pLinks)[i];
        if (!LabelMatches(m_strLinkLabel, link.m_strLinkLabel, passFlag))
            continue;
        // The full push repeats for every link whose label matches, before its words are tested,
        // so three label matches cost 48 pushes.
        SendRequest(true);
        try {
            int index = static_cast<int>(i);
            // A direct call answers at the first label match, whatever its words, and returns the
            // action's value even when it is 0.
            if (m_nDirectCall)
                return m_pfnAction(&m_strRequester, index, m_pLinks, fifo);
            if (WordMatches(m_strTriggerWord, link.m_strLeftWord) ||
                WordMatches(m_strTriggerWord, link.m_strRightWord)) {
                // Any nonzero result is returned as 1; a zero result goes on to the next link.
                if (m_pfnAction(&m_strRequester, index, m_pLinks, fifo))
                    return 1;
            }
        } catch (...) {
            g_strLog += PLUGIN_CATCH_LOG_LINE;
        }
    }
    return 0;
}
