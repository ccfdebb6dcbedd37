#include "place_request.h"

#include "request_words.h"

namespace {

const char* const kPlaces[] = {"house", "door", "office", "room", "hall", "corridor"};

} // namespace

bool ReadPlaceRequest(const std::vector<WordLinkage>* links, const WordList& senseVerbs, const WordList& sendVerbs,
                      const WordList& mediaWords, CString& recipient)
{
    recipient.Empty();
    if (!links)
        return false;
    const WordList places = MakeWordList(kPlaces);
    if (requestwords::FindAskingLink(links, "O", senseVerbs.m_pWords, senseVerbs.m_nCount, places.m_pWords,
                                     places.m_nCount) < 0 &&
        requestwords::FindAskingLink(links, "O", sendVerbs.m_pWords, sendVerbs.m_nCount, mediaWords.m_pWords,
                                     mediaWords.m_nCount) < 0 &&
        !MediaAskedAlone(links, mediaWords))
        return false;
    recipient = requestwords::RecipientName(links);
    return true;
}

bool MediaAskedAlone(const std::vector<WordLinkage>* links, const WordList& mediaWords)
{
    if (!links || !requestwords::EveryWordLinked(links))
        return false;
    for (const WordLinkage& head : *links)
        if (head.m_nLeftIndex == 0 && requestwords::BeginsWith(head.m_strLinkLabel, "Wi") &&
            CompareLinkWord(&head, mediaWords.m_pWords, mediaWords.m_nCount, 0, 1) >= 0)
            return true;
    return false;
}
