// Whether a request line asks for something to be done now: its words read
// as plain text, clause by clause, before any grammar sees them. The judgement
// errs on the side of doing nothing: a line it stops is answered with the
// reason, and the user can ask again plainly.
#include "request_judgement.h"

#include "judgement/cue_engine.h"
#include "judgement/line_tokens.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

// The pass that found a reason, for the outcome's rule.
#if defined(__GNUC__) || defined(__clang__)
#define VX_CALLER __builtin_FUNCTION()
#else
#define VX_CALLER "legacy pass"
#endif

namespace {

struct Token {
    size_t begin, end;   // bytes of the line
    bool name = false;   // a quoted or bracketed name: never one of our words
    std::string word;    // lower case, straight apostrophes, no punctuation around it
    char closing = 0;    // the punctuation that ends it (".", ",", "?" ...), else 0
    size_t piece = 0;    // the clause it stands in (between commas, colons, sentence ends)
    size_t sentence = 0;
    bool neutral = false;  // part of a politeness frame: its "if" or "don't" asks nothing
    // A negation that asks ("You couldn't send me ..., could you?", "I don't
    // suppose you could ..."): neutral, and what it asks of is still read.
    bool askingNegation = false;
};

bool OneOf(const std::string& word, std::initializer_list<const char*> list)
{
    // The first letters are compared first: the rules ask this of every
    // token many times over, and most words differ there.
    const char first = word.empty() ? '\0' : word[0];
    for (const char* item : list)
        if (item[0] == first && word == item)
            return true;
    return false;
}

std::string Lower(const std::string& text) { return LowerWord(text); }

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A token that ends with "." but no sentence: an initial, "Mr.", "no." before a number.
bool Abbreviation(const std::string& word)
{
    return (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0]))) || OneOf(word, {"mr", "mrs", "ms", "dr", "st", "jr", "sr", "prof", "vs", "approx", "e.g", "i.e"});
}

bool Dash(const std::string& line, size_t p)
{
    return line.compare(p, 3, "\xe2\x80\x93") == 0 || line.compare(p, 3, "\xe2\x80\x94") == 0;
}

std::vector<Token> Tokens(const std::string& line)
{
    std::vector<Token> tokens;
    size_t p = 0, n = line.size();
    size_t piece = 0, sentence = 0;
    while (p < n) {
        while (p < n && Space(line[p]))
            ++p;
        if (p >= n)
            break;
        Token t;
        t.begin = p;
        if (line[p] == '"' || line[p] == '(') {
            size_t close = line.find(line[p] == '"' ? '"' : ')', p + 1);
            p = close == std::string::npos ? n : close + 1;
            t.name = true;
            // Punctuation straight after the name still ends the clause.
            while (p < n && std::strchr(".,;:!?", line[p]) && line[p] != '\0')
                t.closing = line[p++];
        } else {
            // An en or em dash stands on its own even when written against
            // the words beside it ("Upside\u2014you run ...").
            if (Dash(line, p))
                p += 3;
            else
                while (p < n && !Space(line[p]) && !Dash(line, p))
                    ++p;
            std::string w = Lower(line.substr(t.begin, p - t.begin));
            if (w == "\xe2\x80\x93")
                w = "\xe2\x80\x94";
            bool asked = false;  // "?!" asks as "?" does
            while (!w.empty() && std::strchr(".,;:!?", w.back()) && w.back() != '\0') {
                if (!t.closing || w.back() != '.')
                    t.closing = t.closing ? t.closing : w.back();
                asked = asked || w.back() == '?';
                w.pop_back();
            }
            if (asked && t.closing == '!')
                t.closing = '?';
            while (!w.empty() && std::strchr("'\"([", w.front()))
                w.erase(0, 1);
            while (!w.empty() && std::strchr("'\")]", w.back()))
                w.pop_back();
            if (t.closing == '.' && Abbreviation(w))
                t.closing = 0;
            // The assistant's full name is the one it is called by.
            if (w == "vindalex")
                w = "vindi";
            else if (w == "vindalex's")
                w = "vindi's";
            t.word = w;
        }
        t.end = p;
        t.piece = piece;
        t.sentence = sentence;
        if (!t.name && (t.word == "-" || t.word == "--" || t.word == "\xe2\x80\x94"))
            t.closing = ',';
        tokens.push_back(t);
        if (t.closing) {
            ++piece;
            if (std::strchr(".!?;", t.closing))
                ++sentence;
        }
    }
    return tokens;
}

const char* const kNegations[] = {
    "not", "never", "no", "nobody", "none", "nothing", "neither", "nor", "noone", "cannot", "dont", "dnt",
    "doesnt", "didnt", "wont", "wouldnt", "cant", "couldnt", "shouldnt", "mustnt", "isnt", "arent", "wasnt",
    "werent", "havent", "hasnt", "hadnt", "neednt", "shant", "aint", "nevermind",
};

bool IsNegation(const std::string& w)
{
    for (const char* n : kNegations)
        if (n[0] == w[0] && w == n)
            return true;
    return w.size() > 3 && w.compare(w.size() - 3, 3, "n't") == 0;
}

// Words that say doing it would be wrong ("It would be a mistake to run ...").
bool IsAgainst(const std::string& w)
{
    return OneOf(w, {"mistake", "unwise", "pointless", "unnecessary", "needless", "dangerous", "harmful",
                     "foolish", "stupid", "silly", "wrong", "forbidden", "forbid", "prohibited"});
}

// Verbs a request begins with.
bool IsRequestVerb(const std::string& w)
{
    return OneOf(w, {"run", "execute", "start", "launch", "open", "send", "forward", "mail", "email", "e-mail", "show",
                     "list", "tell", "give", "get", "fetch", "find", "check", "read", "play", "take", "set", "make",
                     "put", "look", "search", "print", "call", "dial", "record", "capture", "say", "speak", "stop",
                     "cancel", "turn", "switch", "remind", "alert", "notify", "let", "copy", "move", "delete", "zip",
                     "compress", "attach", "reply", "answer", "write", "display", "report", "save", "shut", "lock",
                     "restart", "reboot", "go", "do", "kindly", "end", "finish", "what", "what's", "which"});
}

// "running" -> "run", "sending" -> "send", "forwarding" -> "forward".
std::string IngStem(const std::string& w)
{
    if (w.size() < 6 || w.compare(w.size() - 3, 3, "ing") != 0)
        return std::string();
    std::string stem = w.substr(0, w.size() - 3);
    if (IsRequestVerb(stem))
        return stem;
    if (stem.size() > 2 && stem[stem.size() - 1] == stem[stem.size() - 2] && IsRequestVerb(stem.substr(0, stem.size() - 1)))
        return stem.substr(0, stem.size() - 1);
    if (IsRequestVerb(stem + "e"))
        return stem + "e";
    return std::string();
}

// "Bob's", "my wife's".
bool Possessive(const std::string& w) { return w.size() > 2 && w.compare(w.size() - 2, 2, "'s") == 0; }

bool IsPronoun(const std::string& w) { return OneOf(w, {"i", "we", "you", "he", "she", "they"}); }

// Words that fill a clause's opening without asking anything.
bool IsOpener(const std::string& w)
{
    return OneOf(w, {"please", "so", "and", "but", "then", "also", "just", "ok", "okay", "oh", "well", "hi", "hello",
                     "hey", "dear", "vindi", "now", "instead", "rather", "actually", "thanks", "thank", "you", "yes",
                     "alright", "right", "hmm", "um", "lol", "haha", "ugh", "wow", "btw", "ah"});
}

// Verbs of reading mail in a clause about the object ("the messages I
// haven't read"): its negation picks the mail, it declines nothing.
bool IsMailVerb(const std::string& w)
{
    return OneOf(w, {"read", "opened", "open", "seen", "see", "looked", "answered", "answer", "replied", "reply",
                     "checked", "check", "gotten", "got", "get", "received", "receive", "deleted", "delete", "filed",
                     "finished", "viewed", "view", "downloaded", "heard", "touched", "handled", "sent", "yet"});
}

bool IsMailNoun(const std::string& w)
{
    return OneOf(w, {"messages", "message", "mail", "mails", "emails", "email", "e-mails", "letters", "ones", "files",
                     "that", "which", "those", "them"});
}

// Words after which a time or an "after" picks old mail instead of asking
// for later: "the mail that came after lunch", "messages received at 9".
bool IsPastMarker(const std::string& w)
{
    return OneOf(w, {"came", "arrived", "received", "got", "sent", "delivered", "written", "dated", "saved",
                     "changed", "modified", "created", "arriving", "coming", "since"});
}

bool IsWeekday(const std::string& w)
{
    return OneOf(w, {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "weekend"});
}

bool IsReportingVerb(const std::string& w)
{
    return OneOf(w, {"says", "said", "wrote", "writes", "asked", "asks", "told", "tells", "suggested", "suggests",
                     "mentioned", "replied", "replies", "claims", "claimed", "insisted", "insists", "demanded",
                     "demands", "requested", "instructed", "ordered", "wants", "wanted", "emailed", "texted",
                     "messaged", "according", "quote", "quoted", "reads", "states", "stated", "needs", "expects",
                     "expected", "reminded", "reminds", "forwarded", "insisted", "want", "telling", "asking", "saying",
                     "suggesting", "demanding", "requesting", "insisting", "wanting", "ask", "say", "tell"});
}

class Judge {
public:
    // `asWritten`: the line before frames blanked words in `line` (every
    // other byte in place), for the evidence the answer quotes.
    // The cue rows' neutral frames mark the words no pass may read as a cue.
    Judge(const std::string& line, const std::string& asWritten, const CueReading& cues, std::function<bool()> timeUp)
        : m_line(line), m_asWritten(asWritten), m_cues(cues), m_t(Tokens(line)), m_timeUp(std::move(timeUp))
    {
        Index();
        Mark(cues.neutral, &Token::neutral);
        Mark(cues.asking, &Token::askingNegation);
        // Sentences the rows found to be talk about the assistant: the one
        // each begins in (a ";" ends a sentence here, not in the rows: "...;
        // it seems a lot to ask" leans on the talk before it).
        size_t k = 0;  // the spans are in order, and so are the tokens
        for (const auto& [span, kind] : cues.talkSentences) {
            while (k < m_t.size() && m_t[k].begin < span.begin)
                ++k;
            if (k < m_t.size() && m_t[k].begin < span.end) {
                m_talkKind.resize(std::max(m_talkKind.size(), m_t[k].sentence + 1), LineRefusal::NONE);
                m_talkKind[m_t[k].sentence] = kind;
            }
        }
    }

    RequestJudgement Run()
    {
        // Each pass costs in proportion to the line; the line's time is
        // looked at between them, and every so many tokens of the longest.
        using Pass = void (Judge::*)();
        // Talk about what the assistant does first: the conditions and times
        // of such a sentence are its own.
        for (Pass pass : {&Judge::AbilityTalk,
                          &Judge::SharedComparedOrThroughIt}) {
            if (OutOfTime())
                return TooLong();
            (this->*pass)();
        }
        for (size_t i = 0; i < m_t.size(); ++i) {
            if (i % 256 == 255 && OutOfTime())
                return TooLong();
            // A cue row that overrules decides where it stands in the line.
            if (m_cues.overrules && m_t[i].begin == m_cues.cueAt) {
                const RequestJudgement& c = m_cues.judgement;
                if (c.lineRefusal != LineRefusal::NONE)
                    Refuse(c.lineRefusal, i, i, c.rule.c_str());
                else
                    Note(c.reason, i, i, c.rule.c_str());
                // (Its words are the row's own, which may reach past this token.)
                if (m_result.rule == c.rule)
                    m_result.evidence = c.evidence;
            }
            if (m_t[i].name)
                continue;
            Ability(i);
            if (m_t[i].neutral)
                continue;
            Reported(i);
            PastOrHypothetical(i);
            Condition(i);
            Later(i);
        }
        for (Pass pass : {&Judge::LeaningOnTalk, &Judge::LateCue,
                          &Judge::Negations}) {
            if (OutOfTime())
                return TooLong();
            (this->*pass)();
        }
        // In order and apart, so that a part is looked up at once.
        std::vector<RequestJudgement::Span>& spans = m_result.stopped;
        std::sort(spans.begin(), spans.end(),
                  [](const RequestJudgement::Span& a, const RequestJudgement::Span& b) { return a.begin < b.begin; });
        std::vector<RequestJudgement::Span> merged;
        for (const RequestJudgement::Span& s : spans) {
            if (!merged.empty() && s.begin <= merged.back().end)
                merged.back().end = std::max(merged.back().end, s.end);
            else
                merged.push_back(s);
        }
        spans.swap(merged);
        return m_result;
    }

private:
    // Sets `flag` on each token that begins inside one of the spans (both in order).
    void Mark(const std::vector<RequestJudgement::Span>& spans, bool Token::*flag)
    {
        size_t s = 0;
        for (Token& t : m_t) {
            while (s < spans.size() && spans[s].end <= t.begin)
                ++s;
            if (s < spans.size() && spans[s].begin <= t.begin)
                t.*flag = true;
        }
    }
    // True once the line's time is spent (and from then on).
    bool OutOfTime()
    {
        m_outOfTime = m_outOfTime || (m_timeUp && m_timeUp());
        return m_outOfTime;
    }
    // The whole line refused, unread: its first words show which line it was.
    RequestJudgement TooLong() const
    {
        RequestJudgement out;
        out.lineRefusal = out.reason = LineRefusal::TOO_LONG;
        const size_t shown = std::min<size_t>(m_t.size(), 8);
        if (shown > 0)
            out.evidence = m_line.substr(m_t[0].begin, m_t[shown - 1].end - m_t[0].begin) + (shown < m_t.size() ? " ..." : "");
        return out;
    }

    const std::string& W(size_t i) const
    {
        static const std::string none;
        return i < m_t.size() ? m_t[i].word : none;
    }
    bool Word(size_t i, std::initializer_list<const char*> list) const
    {
        return i < m_t.size() && !m_t[i].name && OneOf(m_t[i].word, list);
    }
    // The next token is in the same clause.
    bool SamePiece(size_t i, size_t j) const { return j < m_t.size() && m_t[j].piece == m_t[i].piece; }
    bool SameSentence(size_t i, size_t j) const { return j < m_t.size() && m_t[j].sentence == m_t[i].sentence; }

    void Refuse(LineRefusal kind, size_t first, size_t last, const char* pass = VX_CALLER)
    {
        // What stops the whole line is the reason given, before a sentence of
        // talk about the assistant that was found first.
        if (m_result.lineRefusal == LineRefusal::NONE && m_sentenceReason) {
            m_result.reason = LineRefusal::NONE;
            m_sentenceReason = false;
        }
        if (m_result.lineRefusal == LineRefusal::NONE) {
            m_result.lineRefusal = kind;
            m_refusalAt = m_t[first].begin;
        }
        Note(kind, first, last, pass);
    }
    // Stops the sentence that holds `first`: talk about what the assistant
    // does or did is a sentence of its own, and a request beside it in
    // another sentence still asks ("Do you take pictures? Show me the time.").
    void StopSentence(LineRefusal kind, size_t first, size_t last, const char* pass = VX_CALLER)
    {
        m_result.stopped.push_back({m_t[m_sentenceStart[first]].begin, m_t[m_sentenceEnd[first] - 1].end});
        const size_t sentence = m_t[first].sentence;
        if (!InTalk(first)) {
            if (m_talkKind.size() <= sentence)
                m_talkKind.resize(m_t.back().sentence + 1, LineRefusal::NONE);
            m_talkKind[sentence] = kind;
        }
        if (m_result.reason == LineRefusal::NONE) {
            m_sentenceReason = true;
            m_reasonSentence = m_t[first].sentence;
        }
        Note(kind, first, last, pass);
    }
    // "You told me (last time) that names need quotes" at the verb i: what
    // the assistant said, told back to it.
    bool ToldBack(size_t i) const
    {
        if (!Word(i, {"told", "said"}) || !Word(i - 1, {"you", "u"}) || FirstMeaningful(ClauseStart(i)) < i - 1 ||
            !Word(i + 1, {"me", "us"}) || Word(i + 2, {"to", "not", "never"}))
            return false;
        for (size_t k = i + 2; k < PieceEnd(i) && k < i + 6; ++k)
            if (Word(k, {"that"}))
                return !Word(k + 1, {"you", "u", "i"});
        return false;
    }
    // The token stands in a sentence already stopped as talk about what the
    // assistant does: its conditions and times belong to that talk ("Does
    // Vindi tell you when mail from "Ian" comes in?").
    bool InTalk(size_t i) const
    {
        return m_t[i].sentence < m_talkKind.size() && m_talkKind[m_t[i].sentence] != LineRefusal::NONE;
    }
    // The sentence of i is a wh-question whose own verb is no request's
    // ("What happens when ...?", "What do you do if ...?"), with i after it.
    bool WhQuestionAbout(size_t i) const
    {
        const size_t first = FirstMeaningful(m_sentenceStart[i]);
        if (first + 1 >= i || m_t[SentenceEnd(i) - 1].closing != '?' ||
            !Word(first, {"what", "how", "why", "where", "who"}))
            return false;
        return Word(first + 1, {"happens", "happened", "would", "do", "does", "did", "will"}) &&
               !Word(first + 2, {"i", "we"});
    }
    // A later sentence that leans on a stopped one ("Why was "x.bat" run
    // twice? Run it again.", "Can you run programs? Then run them.") asks
    // only through it: the whole line stops.
    void LeaningOnTalk()
    {
        // The kind of the last talk sentence before each token.
        LineRefusal talk = LineRefusal::NONE;
        size_t talkAt = 0;
        bool held = false;
        for (size_t i = 0; i < m_t.size(); ++i) {
            if (InTalk(i)) {
                // "Does the book have an address for "Leo"? Send it to me.":
                // what it holds of someone named, asked; "it" is that entry.
                if (i == m_sentenceStart[i])
                    held = AsksWhetherHeld(i);
                talk = held ? LineRefusal::NONE : m_talkKind[m_t[i].sentence];
                talkAt = m_t[m_sentenceStart[i]].begin;
                continue;
            }
            if (talk == LineRefusal::NONE || m_t[i].name)
                continue;
            // ("What time is it?": an "it" that only fills the subject's place leans on nothing.)
            const bool dummy = W(i) == "it" && (Word(i - 1, {"is", "was", "'s"}) || Word(i + 1, {"is", "was"}));
            if (OneOf(m_t[i].word, {"it", "again", "them", "so"}) && !(W(i) == "so" && !StartsSentence(i)) && !dummy) {
                if (m_result.lineRefusal == LineRefusal::NONE) {
                    m_result.lineRefusal = talk;
                    m_refusalAt = talkAt;
                }
                return;
            }
        }
    }
    // The sentence from s asks whether the assistant or its book holds an
    // entry of someone named: "Do you (even) have Ann Lee's number?", "Does
    // the book have an address for "Leo"?", "Have you got ... for "Ann"?".
    bool AsksWhetherHeld(size_t s) const
    {
        const size_t f = FirstMeaningful(s), e = SentenceEnd(s);
        if (f >= e || m_t[e - 1].closing != '?' || !Word(f, {"do", "does", "have", "got", "is"}))
            return false;
        bool holds = false, named = false;
        for (size_t k = f; k < e && k < f + 14; ++k) {
            holds = holds || Word(k, {"have", "got", "know"}) || (Word(k, {"in"}) && Word(k + 1, {"there", "the", "your"}));
            named = named || m_t[k].name ||
                    (Capitalised(k) && k > f && W(k).size() > 3 && W(k).compare(W(k).size() - 2, 2, "'s") == 0);
        }
        return holds && named;
    }
    void Note(LineRefusal kind, size_t first, size_t last, const char* pass = VX_CALLER)
    {
        if (m_result.reason != LineRefusal::NONE)
            return;
        m_result.reason = kind;
        m_result.rule = pass;
        last = std::min(last, m_t.size() - 1);
        size_t end = m_t[last].end;
        while (end > m_t[last].begin && std::strchr(".,;:!?", m_line[end - 1]))
            --end;
        m_result.evidence = m_asWritten.substr(m_t[first].begin, end - m_t[first].begin);
    }

    // The first token of the clause that holds i, past its openers and
    // greetings ("Hi Vindi, so please ...").
    // Where each token's clause and sentence begin and end, and counts up
    // to each token, found once for the line: the rules ask them of every
    // token, and a line may hold thousands.
    void Index()
    {
        const size_t n = m_t.size();
        m_pieceStart.resize(n);
        m_sentenceStart.resize(n);
        m_pieceEnd.resize(n);
        m_sentenceEnd.resize(n);
        m_meaningful.resize(n + 1, n);
        m_names.assign(n + 1, 0);
        m_yous.assign(n + 1, 0);
        m_youForms.assign(n + 1, 0);
        m_reasons.assign(n + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            m_pieceStart[i] = i > 0 && m_t[i - 1].piece == m_t[i].piece ? m_pieceStart[i - 1] : i;
            m_sentenceStart[i] = i > 0 && m_t[i - 1].sentence == m_t[i].sentence ? m_sentenceStart[i - 1] : i;
            const std::string& w = m_t[i].word;
            m_names[i + 1] = m_names[i] + (m_t[i].name ? 1 : 0);
            m_yous[i + 1] = m_yous[i] + (!m_t[i].name && w == "you" ? 1 : 0);
            m_youForms[i + 1] = m_youForms[i] + (!m_t[i].name && OneOf(w, {"you", "u", "you'd", "youd", "you're",
                                                                          "youre", "you'll", "youll", "you've"})
                                                     ? 1
                                                     : 0);
            const bool reason = !m_t[i].name && (OneOf(w, {"so", "because", "since", "while", "cause", "'cause", "cos",
                                                           "coz", "though", "although", "whilst"}) ||
                                                 (w == "as" && !Word(i + 1, {"soon", "long"}) &&
                                                  !(i > 0 && Word(i - 1, {"as", "soon"}))));
            m_reasons[i + 1] = m_reasons[i] + (reason ? 1 : 0);
        }
        for (size_t i = n; i-- > 0;) {
            const bool samePiece = i + 1 < n && m_t[i + 1].piece == m_t[i].piece;
            m_pieceEnd[i] = samePiece ? m_pieceEnd[i + 1] : i + 1;
            m_sentenceEnd[i] = i + 1 < n && m_t[i + 1].sentence == m_t[i].sentence ? m_sentenceEnd[i + 1] : i + 1;
            const bool skip = !m_t[i].name && IsOpener(m_t[i].word);
            m_meaningful[i] = !skip ? i : samePiece ? m_meaningful[i + 1] : i + 1;
        }
    }
    // Facts the rules ask of a stretch of the line ("is "now" anywhere in
    // the rest of the sentence?", "where does this run of "just"s end?"),
    // each found for the whole line once, on first need: a rule may ask one
    // at every token of a sentence thousands of words long, and reading a
    // line must cost in proportion to its length. Each fact is asked with
    // the same test wherever it is asked.
    enum Fact {
        kNow, kNowOrInstead, kNoReplyWord, kAssistantDoes, kButAfterComma, kPicture, kTimeWordsBefore, kIfOrWhen,
        kRequestVerb, kYou, kInGeneral, kToSomeoneOfAKind, kMail, kButs, kPleaOpeners,
        kHabit, kStance, kPlace, kSoftener, kOwnWordsBefore, kPlea, kFacts
    };
    // Whether `holds` is true of a token in [from, to).
    template <class Holds>
    bool AnyIn(Fact fact, size_t from, size_t to, Holds holds) const
    {
        std::vector<size_t>& upTo = m_facts[fact];
        if (upTo.empty()) {
            upTo.assign(m_t.size() + 1, 0);
            for (size_t k = 0; k < m_t.size(); ++k)
                upTo[k + 1] = upTo[k] + (holds(k) ? 1 : 0);
        }
        to = std::min(to, m_t.size());
        return from < to && upTo[to] != upTo[from];
    }
    // Where a run of words that begins at k ends: `step(j)` is how many
    // tokens the run goes on by at j, 0 where it ends.
    template <class Step>
    size_t RunEnd(Fact fact, size_t k, Step step) const
    {
        std::vector<size_t>& end = m_facts[fact];
        const size_t n = m_t.size();
        if (end.empty()) {
            end.resize(n + 2);
            end[n] = n;
            end[n + 1] = n + 1;
            for (size_t j = n; j-- > 0;) {
                const size_t by = step(j);
                end[j] = by ? end[std::min(j + by, n + 1)] : j;
            }
        }
        return k < n ? end[k] : k;
    }
    // Where a run of words that ends just before k begins (k when there is
    // none): `joins(j)` says whether the token before j belongs to the run
    // that holds j.
    template <class Joins>
    size_t RunStartBefore(Fact fact, size_t k, Joins joins) const
    {
        std::vector<size_t>& start = m_facts[fact];
        if (start.empty()) {
            start.resize(m_t.size() + 1);
            for (size_t j = 0; j <= m_t.size(); ++j)
                start[j] = j > 0 && joins(j) ? start[j - 1] : j;
        }
        return k < start.size() ? start[k] : k;
    }
    // "now", "asap" or "immediately" in [from, to).
    bool NowIn(size_t from, size_t to) const
    {
        return AnyIn(kNow, from, to, [this](size_t k) { return Word(k, {"now", "asap", "immediately"}); });
    }

    size_t ClauseStart(size_t i) const { return m_pieceStart[i]; }
    // The first token of the clause from s on that is no opener ("Hi Vindi,
    // so please ..."), else the token after the clause.
    size_t FirstMeaningful(size_t s) const { return s >= m_t.size() ? s : m_meaningful[s]; }
    // Only openers before it in its clause, and no name in the clauses
    // before it in its sentence.
    bool StartsSentence(size_t i) const
    {
        const size_t piece = m_pieceStart[i];
        return m_names[piece] == m_names[m_sentenceStart[i]] && m_meaningful[piece] >= i;
    }

    // A clause of the speaker's own about themselves or someone else ("I'm
    // in a meeting until noon", "he's on call tonight", "I'll read it
    // later"): its times and conditions are no part of the request.
    bool InStatement(size_t i) const
    {
        size_t start = FirstMeaningful(ClauseStart(i));
        // "since I can't find it, ...", "as I'm out this week ...": a reason
        // put first is the speaker's own statement too.
        if (start < i && Word(start, {"since", "because", "as", "cause", "'cause", "cos", "coz", "though", "although"}) &&
            !Word(start + 1, {"soon", "long"}))
            ++start;
        // "My battery is dead and I'm meeting Ann in ten minutes": the
        // speaker's own clause joined by "and".
        for (size_t k = i; k > start + 1 && k + 12 > i; --k)
            if (Word(k - 1, {"and", "but"}) && Word(k, {"i", "i'm", "im", "we", "we're", "he's", "she's", "they're"})) {
                start = k;
                break;
            }
        if (start >= i || m_t[start].name)
            return false;
        const std::string& w = m_t[start].word;
        bool subject = OneOf(w, {"i", "he", "she", "they", "we", "i'm", "im", "he's", "she's", "they're", "we're",
                                 "i'll", "it's", "i've", "we'll", "she'll", "he'll", "they'll", "it"});
        // "the auditors arrive at ten", "The kids are home this afternoon":
        // someone else named, then a verb of their own that no request begins with.
        if (!subject && OneOf(w, {"the", "our", "his", "her", "their"}))
            for (size_t k = start + 2; k < i && k < start + 5 && !subject; ++k) {
                if (m_t[k].name || IsRequestVerb(W(k)))
                    break;
                subject = OneOf(W(k), {"is", "are", "was", "were", "will", "arrive", "arrives", "come", "comes", "leave",
                                       "leaves", "start", "starts", "begin", "begins", "get", "gets"}) &&
                          !OneOf(W(k - 1), {"you", "your", "vindi", "vindi's", "me"});
            }
        if (!subject)
            return false;
        // ("i wonder whether you'd show me ... if i asked": the assistant
        // named before it makes it no statement of the speaker's own.)
        return m_yous[m_pieceEnd[i]] == m_yous[start] && m_youForms[i] == m_youForms[start];
    }
    // After a word that opens a clause of its own in the sentence: a reason
    // or a purpose ("... so I can reply tonight", "... while I'm at lunch").
    bool InReason(size_t i) const
    {
        size_t first = FirstMeaningful(m_sentenceStart[i]);
        return first + 1 < i && m_reasons[i] > m_reasons[first + 1];
    }

    // Questions about what the assistant can do: "Are you allowed to ...",
    // "Is there a way to make you ...", "whether you can ...".
    void Ability(size_t i)
    {
        const std::string& w = m_t[i].word;
        size_t last = i;
        bool ability = false;
        LineRefusal kind = LineRefusal::HYPOTHETICAL;
        // "Is running scripts one of your skills?", "Is sending files supported?"
        if ((OneOf(w, {"skill", "skills", "ability", "abilities", "capabilities", "capability", "features", "functions",
                            "powers", "power", "talents"}) &&
                  Word(i - 1, {"your", "vindi's", "its"})) ||
                 (w == "supported" && m_t[SentenceEnd(i) - 1].closing == '?') ||
                 (w == "support" && Word(i - 1, {"you", "vindi"}) && !Word(i - 2, {"if", "when"})))
            ability = true;
        else if (w == "what" && Word(i + 1, {"else"}) &&
                 (Word(i + 2, {"can", "could"}) || m_t[SentenceEnd(i) - 1].closing == '?'))
            ability = true, last = i + 1;
        else if (w == "does" && Word(i + 1, {"vindi", "it", "the", "this", "your"}) && StartsSentence(i))
            ability = true, last = i + 1;
        else if (w == "used" && Word(i + 1, {"to"}) &&
                 !Word(i + 2, {"this", "that", "it", "these", "those", "such", "the", "a", "me", "him", "her", "them", "us"}))
            ability = true, last = i + 1;
        // "How long does it take you to ...?", "How fast can you ...?", "Why
        // would I want you to ...?": how or why a thing is done, asked about.
        // "How about sending me ...?" and "Why don't you ...?" still ask.
        else if (OneOf(w, {"how", "why"}) && FirstMeaningful(ClauseStart(i)) == i && !m_t[i].neutral &&
                 !Word(i + 1, {"about", "not", "did", "didn't", "didnt", "was", "were", "had", "has", "have"}) &&
                 m_t[SentenceEnd(i) - 1].closing == '?' && DoingFollows(i))
            ability = true, last = i + 1;
        // "How nice it would be if you could ...": a wish exclaimed.
        else if (w == "how" && StartsSentence(i) && i + 1 < m_t.size() && !m_t[i + 1].name && Word(i + 2, {"it"}) &&
                 Word(i + 3, {"would", "will", "could", "might"}) && Word(i + 4, {"be"}))
            ability = true, last = i + 4;
        // "Describe how you play sounds", "explain how Vindi sends files": the way it is done.
        else if (w == "how" && Word(i + 1, {"you", "u", "vindi"}) && i + 2 < m_t.size() && !m_t[i + 2].name &&
                 (IsRequestVerb(W(i + 2)) || Word(i + 2, {"can", "could", "would", "will", "sends", "runs", "shows", "plays"})) &&
                 !Word(i + 2, {"do", "go", "get", "what", "what's", "which", "let", "kindly"}))
            ability = true, last = i + 2;
        // "For you to run "x.bat", you need admin rights": what doing it takes.
        else if (w == "for" && StartsSentence(i) && Word(i + 1, {"you", "u", "vindi"}) && Word(i + 2, {"to"}))
            ability = true, last = i + 2;
        // "Who can send me ...?": who would do it, asked.
        else if (OneOf(w, {"who", "whom"}) && FirstMeaningful(ClauseStart(i)) == i &&
                 Word(i + 1, {"can", "could", "will", "would", "should", "might", "may", "is", "are"}) &&
                 m_t[SentenceEnd(i) - 1].closing == '?')
            ability = true, last = i + 1;
        // "Can anybody here run ...?": asked of anyone, not of the assistant.
        else if (OneOf(w, {"can", "could", "will", "would", "should", "may", "might"}) && StartsSentence(i) &&
                 Word(i + 1, {"anybody", "anyone", "someone", "somebody", "everyone", "everybody", "nobody", "people"}))
            ability = true, last = i + 1;
        // "So you send pictures of the house too?": what it does, checked.
        else if (w == "you" && FirstMeaningful(ClauseStart(i)) > i && i + 1 < m_t.size() && !m_t[i + 1].name &&
                 IsRequestVerb(W(i + 1)) && !Word(i + 1, {"do", "what", "what's", "which", "kindly"}) &&
                 m_t[SentenceEnd(i) - 1].closing == '?')
            ability = true, last = i + 1;
        // "What's the difference between sending ... and ...?", "What is the point of ...?"
        else if (w == "difference" && Word(i + 1, {"between"}))
            ability = true, last = i + 1;
        else if (OneOf(w, {"point", "purpose", "benefit", "advantage", "use"}) && Word(i - 1, {"the"}) &&
                 (Word(i - 2, {"what's", "whats"}) || (Word(i - 2, {"is"}) && Word(i - 3, {"what"}))) &&
                 Word(i + 1, {"of", "in"}))
            ability = true, last = i + 1;
        // ("Is there any way you could send me ...?" is read by what it asks for.)
        else if (w == "is" && Word(i + 1, {"there"}) && Word(i + 2, {"a", "any", "some"}) &&
                 Word(i + 3, {"way", "command", "word", "phrase", "setting", "option", "method", "trick"}) &&
                 !(Word(i + 3, {"way"}) && Word(i + 4, {"you", "u"}) && Word(i + 5, {"could", "can", "might"})))
            ability = true, last = i + 3;
        // "What do I have to write to get you to ...", "What should I say to ..."
        // ("What exactly do I have to type ...": a word between.)
        else if (OneOf(w, {"what", "how"}) &&
                 (Word(i + 1, {"do", "should", "must", "would", "can", "could"}) ||
                  (Word(i + 1, {"exactly", "else", "precisely"}) &&
                   Word(i + 2, {"do", "should", "must", "would", "can", "could"}))) &&
                 Word(Word(i + 1, {"exactly", "else", "precisely"}) ? i + 3 : i + 2, {"i", "we"})) {
            const size_t a = Word(i + 1, {"exactly", "else", "precisely"}) ? i + 4 : i + 3;
            if (Word(a, {"write", "say", "type", "word", "phrase", "put"}) ||
                (Word(a, {"have", "need"}) && Word(a + 1, {"to"}) && Word(a + 2, {"write", "say", "type", "put"})))
                ability = true, last = a;
        }
        // "Which plug-in would ...", "Is your camera plug-in able to ...": the assistant's parts, talked about.
        else if (OneOf(w, {"plug-in", "plugin", "plug-ins", "plugins", "add-on", "add-ons", "addon", "addons"}) &&
                 (Word(i - 1, {"which", "what"}) || Word(i - 2, {"which", "what"}) ||
                  (Word(i - 3, {"which", "what"}) && Word(i - 2, {"of"})) ||
                  (Word(i + 1, {"of"}) && Word(i + 2, {"yours", "vindi's"})) ||
                  ((Word(i - 1, {"your"}) || Word(i - 2, {"your"})) && m_t[SentenceEnd(i) - 1].closing == '?')))
            ability = true;
        // "Are you the kind of assistant that ...", "Are assistants like you able to ...?"
        else if (OneOf(w, {"are", "is"}) && Word(i + 1, {"you", "vindi"}) && Word(i + 2, {"the", "a"}) &&
                 Word(i + 3, {"kind", "sort", "type"}) && Word(i + 4, {"of"}))
            ability = true, last = i + 4;
        // "the best way to ...", "the simplest way to get you to ..."
        else if (w == "way" && Word(i + 1, {"to"}) &&
                 (Word(i - 1, {"best", "easiest", "right", "quickest", "proper", "correct", "usual", "normal"}) ||
                  (i > 1 && Word(i - 2, {"the"}) && W(i - 1).size() > 4 &&
                   W(i - 1).compare(W(i - 1).size() - 3, 3, "est") == 0)))
            ability = true, last = i + 1;
        // "Are batch files something you run?", "Is "x.bat" the kind of file you can run?"
        else if (((w == "something" && Word(i + 1, {"you", "vindi"})) ||
                  (OneOf(w, {"kind", "sort", "type"}) && Word(i + 1, {"of"}) &&
                   (Word(i + 3, {"you", "vindi"}) || Word(i + 4, {"you", "vindi"}) ||
                    (Word(i + 4, {"that", "which"}) && Word(i + 5, {"you", "vindi"}))))) &&
                 m_t[SentenceEnd(i) - 1].closing == '?')
            ability = true, last = i + 1;
        // "Can "x.bat" be run by you?", "Is running "x.bat" possible?",
        // "Would it be too big for you to send?": what it can do, asked about.
        else if (w == "by" && Word(i + 1, {"you", "vindi"}) && (Word(i - 2, {"be"}) || Word(i - 3, {"be"})) &&
                 m_t[SentenceEnd(i) - 1].closing == '?')
            ability = true, last = i + 1;
        else if (OneOf(w, {"is", "does", "would", "will"}) && StartsSentence(i) && i + 1 < m_t.size() &&
                 !m_t[i + 1].name && !IngStem(W(i + 1)).empty() && m_t[SentenceEnd(i) - 1].closing == '?')
            ability = true, last = i + 1;
        else if (w == "for" && Word(i + 1, {"you", "vindi"}) && Word(i + 2, {"to"}) &&
                 (Word(i - 2, {"too"}) || Word(i - 3, {"too"})))
            ability = true, last = i + 2;
        // "Is it part of your job to ...", "Is that your role?"
        else if (OneOf(w, {"job", "role", "purpose"}) && Word(i - 1, {"your", "vindi's"}) &&
                 (Word(i - 2, {"of"}) || m_t[SentenceEnd(i) - 1].closing == '?'))
            ability = true;
        else if ((w == "whether" || (w == "if" && Word(i - 1, {"know", "me", "ask", "out"}))) &&
                 !(Word(i - 1, {"wonder", "wondering"}) && Word(i + 2, {"could", "would"})) &&
                 Word(i + 1, {"you", "you're", "vindi"}) &&
                 Word(i + 2, {"can", "could", "are", "able", "know", "do", "support", "will", "would"}))
            ability = true, last = i + 2;
        // "Vindi here can show you the front door, Ann": the assistant, told
        // of to someone else, not asked.
        else if ((w == "vindi" || (OneOf(w, {"assistant", "thing", "bot"}) && Word(i - 1, {"the", "this", "our", "my"}))) &&
                 m_t[i].closing == 0 && !Word(i - 1, {"hi", "hey", "hello", "dear", "ok", "okay", "yo"}) &&
                 (Word(AfterPlace(i + 1), {"can", "could", "will", "would", "cannot", "can't", "cant", "shall", "must",
                                           "should", "might", "may"}) ||
                  (Word(AfterPlace(i + 1), {"is", "isn't", "isnt", "was"}) &&
                   Word(AfterPlace(i + 1) + (Word(AfterPlace(i + 1) + 1, {"not"}) ? 2 : 1),
                        {"able", "unable", "capable", "incapable", "allowed", "permitted", "meant", "supposed"}))) &&
                 !Word(AfterPlace(i + 1) + 1, {"you", "u", "please", "kindly"}) && m_t[SentenceEnd(i) - 1].closing != '?')
            ability = true, last = AfterPlace(i + 1);
        // "Vindi forwards mail when you ask", "the assistant plays sounds":
        // what it does, told of it to someone else.
        else if ((w == "vindi" || (OneOf(w, {"assistant", "bot"}) && Word(i - 1, {"the", "this", "our", "my"}))) &&
                 m_t[i].closing == 0 && FirstMeaningful(ClauseStart(i)) + (w == "vindi" ? 0 : 1) >= i &&
                 DoesOfItself(AfterHabit(i + 1)))
            ability = true, last = AfterHabit(i + 1);
        // "Vindi managed to send me ...", "Vindi knows how to run ...": the
        // assistant as the subject of a verb of its own, told of, not called
        // ("Vindi send me ..." calls it).
        else if (w == "vindi" && m_t[i].closing == 0 && FirstMeaningful(ClauseStart(i)) >= i &&
                 !Word(i - 1, {"hi", "hey", "hello", "dear", "ok", "okay", "yo", "oi"}) &&
                 ToldOfItself(AfterHabit(i + 1)))
            ability = true, last = AfterHabit(i + 1);
        // "You being able to run ... is handy", "That you can run programs
        // is impressive": what it does or can do, the subject of a remark.
        else if (((w == "being" && Word(i - 1, {"you", "vindi", "u"})) ||
                  (w == "that" && FirstMeaningful(ClauseStart(i)) == i && StartsSentence(i) &&
                   Word(i + 1, {"you", "vindi", "u"}) && Word(i + 2, {"can", "could", "are", "send", "run", "show"}))))
            ability = true, last = i + 1;
        // "Sometimes I have Vindi run ...", "we use you to send ...": how the
        // owner uses it, told ("Can I have you ...?" asks).
        else if (OneOf(w, {"have", "get", "let", "use", "make"}) && Word(i - 1, {"i", "we"}) &&
                 Word(i + 1, {"you", "u", "vindi"}) && i + 2 < m_t.size() && !m_t[i + 2].name &&
                 (IsRequestVerb(W(i + 2)) || Word(i + 2, {"to"})) && AfterHabit(FirstMeaningful(ClauseStart(i))) == i - 1)
            ability = true, last = i + 1;
        // "Ideally you'd send me ...", "Oh sure, you'd show me the hall.":
        // what it would do, told or scoffed at ("You'd better send me ..."
        // and "... if you'd send me ..." ask).
        else if ((OneOf(w, {"you'd", "youd"}) || (w == "you" && Word(i + 1, {"would"}))) && m_t[i].closing == 0 &&
                 AfterStance(FirstMeaningful(ClauseStart(i))) >= i &&
                 !Word(i - 1, {"if", "whether", "that", "hope", "wish"}) &&
                 m_t[SentenceEnd(i) - 1].closing != '?' && !PleaIn(m_sentenceStart[i], m_sentenceEnd[i]) &&
                 WouldDo(AfterSoftener(w == "you" ? i + 2 : i + 1)))
            ability = true, last = w == "you" ? i + 1 : i;
        // "Who here uses Vindi to send mail?": who among people does it, asked.
        else if (w == "who" && FirstMeaningful(ClauseStart(i)) == i && m_t[SentenceEnd(i) - 1].closing == '?' &&
                 ToldOfItself(Word(i + 1, {"here", "else", "actually", "still"}) ? i + 2 : i + 1) &&
                 YouWithin(i + 1, std::min(SentenceEnd(i), i + 6)))
            ability = true, last = i + 1;
        // "What makes you send me ... twice?": why it does it, asked.
        else if (OneOf(w, {"what", "who"}) && FirstMeaningful(ClauseStart(i)) == i &&
                 Word(i + 1, {"makes", "made", "lets", "let", "got", "gets", "causes", "caused"}) &&
                 Word(i + 2, {"you", "u", "vindi"}))
            ability = true, last = i + 2;
        // "You seem to run ... slowly", "Vindi tends to show ...": what it does, told.
        else if (OneOf(w, {"you", "u", "vindi"}) && m_t[i].closing == 0 &&
                 Word(i + 1, {"seem", "seems", "tend", "tends", "appear", "appears"}) && Word(i + 2, {"to"}))
            ability = true, last = i + 2;
        // "Kinda wild that u can run ...", "What's neat is that Vindi sends
        // me ...": what it can do or does, the content of a remark ("so that
        // you can ...", "ask that you ..." are purpose and plea).
        else if (w == "that" && FirstMeaningful(ClauseStart(i)) < i &&
                 !(IsRequestVerb(W(FirstMeaningful(m_sentenceStart[i]))) &&
                   !Word(FirstMeaningful(m_sentenceStart[i]), {"what", "what's", "which"}) &&
                   !m_t[FirstMeaningful(m_sentenceStart[i])].name) &&
                 !Word(i - 1, {"so", "such", "sure", "ask", "request", "insist", "demand", "asking", "requesting",
                               "ensure", "mean", "now", "see", "check"}) &&
                 ((Word(i + 1, {"you", "u", "vindi"}) && Word(i + 2, {"can", "could"})) ||
                  (Word(i + 1, {"vindi"}) && DoesOfItself(AfterHabit(i + 2)))))
            ability = true, last = i + 2;
        // "The feature where you send me ...", "the option to have you run
        // ...": a part of the assistant named by what it does.
        else if ((w == "where" || (OneOf(w, {"have", "get", "make", "let"}) && Word(i - 1, {"to"}))) &&
                 Word(i - (w == "where" ? 1 : 2), {"feature", "features", "option", "options", "setting", "settings",
                                                   "mode", "function", "button", "command", "part"}) &&
                 Word(i + 1, {"you", "u", "vindi"}))
            ability = true, last = i + 1;
        // "Action item: Vindi to send Carol ...": a task noted for it, not asked of it now.
        else if ((w == "vindi" || (OneOf(w, {"assistant", "bot"}) && Word(i - 1, {"the", "this", "our", "my"}))) &&
                 m_t[i].closing == 0 && FirstMeaningful(ClauseStart(i)) + (w == "vindi" ? 0 : 1) >= i &&
                 Word(i + 1, {"to"}) && i + 2 < m_t.size() && !m_t[i + 2].name && IsRequestVerb(W(i + 2)))
            ability = true, last = i + 2;
        // "play audio from the house - is that one of your things?": the
        // doing named before it, asked about.
        else if (OneOf(w, {"is", "isn't", "isnt"}) && Word(i + 1, {"that", "this", "it"}) && i > 0 &&
                 m_t[i - 1].closing != 0 && m_t[SentenceEnd(i) - 1].closing == '?' &&
                 !Word(i + 2, {"ok", "okay", "alright", "fine", "cool", "clear", "right"}) &&
                 YouWithin(i + 2, std::min(PieceEnd(i), i + 12)))
            ability = true, last = i + 1;
        else if (w == "can" && StartsSentence(i) && Word(i + 1, {"vindi", "it", "the", "this"}))
            ability = true, last = i + 1;
        // "the magic phrase for getting you to play ...", "torn between
        // having you send me ...": a request talked about, not made ("I'm
        // asking you to ..." makes it; "How about having you ...?" asks).
        else if (OneOf(w, {"getting", "having", "making", "asking", "telling"}) && Word(i + 1, {"you", "u", "vindi"}) &&
                 !Word(i - 1, {"am", "i'm", "im", "are", "we're", "is", "was", "were", "be", "been", "about", "just",
                               "really", "kindly", "now"}) &&
                 !(Word(i - 1, {"of"}) && Word(i - 2, {"chance"})))
            ability = true, last = i + 1;
        // "You could send me my new mail", "You might show me the time on
        // the toolbar": what it could do, put as a thought ("You could ...
        // please", "... now" and a question ask; "Maybe you could ..." bids).
        else if (OneOf(w, {"you", "u"}) && Word(i + 1, {"could", "might"}) && m_t[i].closing == 0 &&
                 AfterStance(FirstMeaningful(ClauseStart(i))) >= i &&
                 !Word(i - 1, {"if", "whether", "that", "hope", "wish", "think", "suppose", "maybe", "perhaps"}) &&
                 m_t[SentenceEnd(i) - 1].closing != '?' && !PleaIn(m_sentenceStart[i], m_sentenceEnd[i]) &&
                 !NowIn(i + 2, SentenceEnd(i)) && WouldDo(AfterSoftener(i + 2)))
            ability = true, last = i + 1;
        // "What you do best is send me ...", "The thing you do is run ...":
        // its doing, the subject of a remark ("All I need you to do is
        // send ..." asks).
        else if (OneOf(w, {"is", "was", "'s"}) && i > 2 && m_t[i - 1].closing == 0 &&
                 WouldDo(Word(i + 1, {"to"}) ? i + 2 : i + 1) && !PleaIn(m_sentenceStart[i], m_sentenceEnd[i]) &&
                 AnyIn(kAssistantDoes, ClauseStart(i), i - 1,
                       [this](size_t k) { return Assistant(k) && Word(k + 1, {"do", "does", "did"}); }))
            ability = true, last = i;
        // "It's your duty to tell me about ...", "your job to send me ...":
        // what it is there for, told ("... now", a plea ask).
        else if (OneOf(w, {"duty", "job", "task", "role", "responsibility", "purpose"}) &&
                 Word(i - 1, {"your", "vindi's"}) && Word(i + 1, {"to"}) && WouldDo(i + 2) &&
                 !PleaIn(m_sentenceStart[i], m_sentenceEnd[i]) && !NowIn(i + 2, SentenceEnd(i)))
            ability = true, last = i + 1;
        // "right, and you show me the hall too", "ok so you run it then",
        // "you do send me my new mail, right", "nope, you already did send
        // me ...": what it does, told or checked in a reply to the thread.
        // The assistant named as the subject before a request's verb bids
        // only with a plea or "now" ("You, not Bob, send me ..." sets off
        // whom it bids).
        // ("The printer jams, so you run ..." and "Vindi: you send me ..."
        // bid; so does "You send me ... rather than Bob".)
        else if (OneOf(w, {"you", "u"}) && m_t[i].closing == 0 && FirstMeaningful(ClauseStart(i)) > i &&
                 OnlyReplyWordsBefore(i) && !PleaIn(m_sentenceStart[i], m_sentenceEnd[i]) &&
                 !AnyIn(kNowOrInstead, m_sentenceStart[i], SentenceEnd(i),
                        [this](size_t k) { return Word(k, {"now", "asap", "immediately", "rather", "instead"}); }) &&
                 [&] {
                     size_t v = i + 1;
                     while (v < SentenceEnd(i) && v < i + 4 &&
                            Word(v, {"do", "does", "did", "already", "also", "too", "really", "indeed", "just"}))
                         ++v;
                     return WouldDo(v);
                 }())
            ability = true, last = i + 1;
        // "you'd better be able to let me hear ...": what it is expected
        // to manage, told ("You'd better send me ..." bids).
        else if (w == "better" && Word(i - 1, {"you'd", "youd", "you", "u"}) && Word(i + 1, {"be"}) &&
                 Word(i + 2, {"able", "capable"}) && !PleaIn(m_sentenceStart[i], m_sentenceEnd[i]) &&
                 !NowIn(i + 3, SentenceEnd(i)))
            ability = true, last = i + 2;
        // "I was hoping you'd show me ..., but the installer picked ...",
        // "I'd hoped you would send ..., but ...": a hope the owner tells
        // was let down, no bidding ("I was hoping you could send me ..." asks).
        else if (OneOf(w, {"hoping", "hoped", "wished", "expected"}) &&
                 Word(i - 1, {"was", "were", "had", "i'd", "we'd", "i", "we"}) &&
                 Word(Word(i + 1, {"that"}) ? i + 2 : i + 1, {"you'd", "youd", "you", "u", "vindi"}) &&
                 AnyIn(kButAfterComma, i + 2, SentenceEnd(i), [this](size_t k) {
                     return k > 0 && Word(k, {"but", "however", "instead"}) && m_t[k - 1].closing == ',';
                 }))
            ability = true, last = i + 1, kind = LineRefusal::PAST;
        // "Is the microphone good enough to let me hear ...?": whether a
        // thing is fit for the doing, asked.
        else if (w == "enough" && Word(i + 1, {"to"}) && m_t[SentenceEnd(i) - 1].closing == '?' &&
                 Word(FirstMeaningful(m_sentenceStart[i]), {"is", "are", "was", "were", "will", "would", "isn't", "aren't"}))
            ability = true, last = i + 1;
        // "What is the number of unread messages you can handle?": a count
        // asked about, no phone number ("the number of "Ann"" names whose).
        else if (w == "number" && Word(i - 1, {"the"}) && Word(i + 1, {"of"}) && i + 2 < m_t.size() &&
                 !m_t[i + 2].name && !Capitalised(i + 2) && m_t[SentenceEnd(i) - 1].closing == '?' &&
                 !Word(i + 2, {"my", "his", "her", "their", "our", "your", "a", "an", "mr", "mrs", "ms", "dr"}))
            ability = true, last = i + 1;
        // "Which is faster for you, sending ... or sending ...?": doings
        // set side by side, asked about.
        else if (OneOf(w, {"which", "what"}) && FirstMeaningful(ClauseStart(i)) == i && Word(i + 1, {"is", "would"}) &&
                 m_t[SentenceEnd(i) - 1].closing == '?' && i + 2 < m_t.size() && !m_t[i + 2].name &&
                 (Word(i + 2, {"better", "worse", "more", "less", "best", "worst"}) ||
                  (W(i + 2).size() > 4 && W(i + 2).compare(W(i + 2).size() - 2, 2, "er") == 0 &&
                   OneOf(W(i + 2).substr(0, W(i + 2).size() - 2),
                         {"fast", "quick", "slow", "eas", "hard", "cheap", "safe", "simpl", "nic", "clear", "short",
                          "long", "bigg", "small", "light"}))))
            ability = true, last = i + 2;
        // "Take a picture, it'll last longer!": the saying, no request.
        else if (w == "last" && Word(i + 1, {"longer"}) && Word(i - 1, {"it'll", "itll", "will", "lasts"}) &&
                 AnyIn(kPicture, m_sentenceStart[i], i,
                       [this](size_t k) { return Word(k, {"picture", "photo", "pic", "snapshot"}); }))
            ability = true, last = i + 1, kind = LineRefusal::STATEMENT;
        if (ability)
            StopSentence(kind, i, last);
    }

    // "do you send", "does Vindi list" at d: a request's verb after the
    // assistant, in a question of what it does.
    bool HabitAsked(size_t d) const
    {
        if (!Word(d, {"do", "does"}) || !Word(d + 1, {"you", "u", "vindi"}))
            return false;
        const size_t v = AfterHabit(d + 2);
        return v < m_t.size() && !m_t[v].name && IsRequestVerb(W(v)) &&
               !Word(v, {"do", "what", "what's", "which", "let", "kindly", "get", "have", "go"});
    }
    // The sentence at e only checks the one before it: "Is that true?",
    // "Right?", "Is that so?", "Correct?".
    bool ChecksTheOneBefore(size_t e) const
    {
        if (e >= m_t.size())
            return false;
        const size_t end = SentenceEnd(e);
        if (m_t[end - 1].closing != '?' || end - e > 4)
            return false;
        bool check = false;
        for (size_t k = e; k < end; ++k) {
            if (!Word(k, {"is", "isn't", "isnt", "that", "it", "this", "true", "right", "correct", "so", "really", "or",
                          "not", "yes", "no"}))
                return false;
            check = check || Word(k, {"true", "right", "correct", "so", "really"});
        }
        return check;
    }
    // The clause from `from` opens with a span of time that leads up to now
    // ("ever since ...", "lately", "these days") before k.
    bool SinceOrLately(size_t from, size_t k) const
    {
        const size_t f = FirstMeaningful(from);
        // ("since I'm at home, ..." gives a reason.)
        return f < k && (Word(f, {"lately", "recently", "nowadays"}) ||
                         (Word(f, {"since"}) && (Word(f + 1, {"the", "then", "yesterday", "last", "that", "my", "your"}) ||
                                                 IsWeekday(W(f + 1)))) ||
                         (Word(f, {"ever"}) && Word(f + 1, {"since"})) ||
                         (Word(f, {"these"}) && Word(f + 1, {"days"})) ||
                         (Word(f, {"for"}) && Word(f + 1, {"a"}) && Word(f + 2, {"while", "week", "month", "year"})));
    }
    // "never asked", "didn't say" at k: what the owner takes back.
    bool NeverAsked(size_t k) const
    {
        return Word(k, {"never", "didn't", "didnt", "did"}) && (Word(k, {"did"}) ? Word(k + 1, {"not"}) : true) &&
               Word(Word(k, {"did"}) ? k + 2 : k + 1, {"asked", "said", "wrote", "mentioned", "ask", "say", "write"});
    }
    bool WordIn(size_t from, size_t to, std::initializer_list<const char*> list) const
    {
        for (size_t k = from; k < to; ++k)
            if (Word(k, list))
                return true;
        return false;
    }
    // Mail named earlier in the sentence: "Not mail from everyone, only from ...".
    bool MailNamedBefore(size_t k) const
    {
        return AnyIn(kMail, m_sentenceStart[k], k, [this](size_t j) {
            return Word(j, {"mail", "mails", "messages", "message", "emails", "email", "e-mail", "e-mails"});
        });
    }
    // A past participle in [from, to) ("sent", "finished", "run").
    bool ParticipleIn(size_t from, size_t to) const
    {
        for (size_t k = from; k < to && k < from + 8; ++k) {
            if (m_t[k].name)
                continue;
            const std::string& v = W(k);
            if ((v.size() > 3 && (v.compare(v.size() - 2, 2, "ed") == 0 || v.compare(v.size() - 2, 2, "en") == 0)) ||
                OneOf(v, {"sent", "run", "done", "been", "got", "gone", "told", "made", "read", "put", "set", "left",
                          "heard", "shown", "seen"}))
                return true;
        }
        return false;
    }
    // No request's verb in [from, to): nothing there asks to be done.
    bool NoRequestVerbIn(size_t from, size_t to) const
    {
        return !AnyIn(kRequestVerb, from, to, [this](size_t k) {
            return !m_t[k].name && (IsRequestVerb(W(k)) || !IngStem(W(k)).empty());
        });
    }
    // Past "always", "usually", "also" after a subject.
    size_t AfterHabit(size_t k) const
    {
        return RunEnd(kHabit, k, [this](size_t j) {
            return Word(j, {"always", "usually", "often", "sometimes", "also", "only", "just", "normally", "even",
                            "never"}) ? 1 : 0;
        });
    }
    // A request's verb with the "-s" of a third person ("forwards", "plays",
    // "notifies"): what someone or something does.
    bool DoesOfItself(size_t k) const
    {
        if (k >= m_t.size() || m_t[k].name)
            return false;
        const std::string& v = W(k);
        if (v.size() < 4 || v.back() != 's' || OneOf(v, {"does", "is", "was", "has"}))
            return false;
        const std::string stem = v.substr(0, v.size() - 1);
        if (IsRequestVerb(stem) && !OneOf(stem, {"do", "what", "which", "kindly", "let", "go"}))
            return true;
        if (v.size() > 4 && v.compare(v.size() - 3, 3, "ies") == 0)
            return IsRequestVerb(v.substr(0, v.size() - 3) + "y");
        return v.size() > 4 && v.compare(v.size() - 2, 2, "es") == 0 && IsRequestVerb(v.substr(0, v.size() - 2));
    }
    // Only words of a reply before i in its sentence ("ah ok, so", "yep,",
    // "right, and"): no circumstance, and the assistant not named.
    bool OnlyReplyWordsBefore(size_t i) const
    {
        return !AnyIn(kNoReplyWord, m_sentenceStart[i], i, [this](size_t k) {
            return Word(k, {"vindi", "please", "thanks", "thank", "now", "instead", "rather"}) ||
                   !(IsOpener(W(k)) || Word(k, {"yep", "yes", "yeah", "nope", "no", "gotcha", "fine", "sure", "cool",
                                                "great", "noted", "ah", "aha", "oh", "alright", "right", "ok", "okay",
                                                "mm", "hm", "got", "it", "i", "see"}));
        });
    }
    // A plea in [from, to): "you'd send me my new mail please" asks.
    bool PleaIn(size_t from, size_t to) const
    {
        return AnyIn(kPlea, from, std::min(to, from + 60),
                     [this](size_t k) { return Word(k, {"please", "pls", "plz", "kindly"}); });
    }
    // Past words that only give the speaker's stance on what follows:
    // "ideally", "sure", "presumably".
    size_t AfterStance(size_t k) const
    {
        // ("In an ideal world you'd ...", "in a perfect world ...")
        if (Word(k, {"in"}) && Word(k + 1, {"an", "a"}) && Word(k + 2, {"ideal", "perfect", "better"}) &&
            Word(k + 3, {"world"}))
            k += 4;
        return RunEnd(kStance, k, [this](size_t j) {
            return Word(j, {"ideally", "sure", "surely", "probably", "presumably", "obviously", "normally", "usually",
                            "honestly", "frankly", "course", "of"}) ? 1 : 0;
        });
    }
    // A request's bare verb after "you'd": what it would do.
    bool WouldDo(size_t k) const
    {
        return k < m_t.size() && !m_t[k].name && IsRequestVerb(W(k)) &&
               !Word(k, {"do", "what", "what's", "which", "kindly", "let", "go", "get", "better", "rather", "like",
                         "love", "mind", "be", "please"});
    }
    // A verb that tells what its subject does or did: "managed", "knows",
    // "tried", "has". A request's bare verb ("send") is none.
    bool ToldOfItself(size_t k) const
    {
        if (k >= m_t.size() || m_t[k].name || m_t[k].askingNegation)
            return false;
        const std::string& v = W(k);
        // "Vindi is able to ...", "Vindi was sending ...", "Vindi is the one
        // that ..."; "Vindi is a star, send me ..." only praises it.
        if (OneOf(v, {"is", "was", "isn't", "wasn't", "isnt", "wasnt"}))
            return k + 1 < m_t.size() && !m_t[k + 1].name &&
                   ((W(k + 1).size() > 4 && W(k + 1).compare(W(k + 1).size() - 3, 3, "ing") == 0) ||
                    OneOf(W(k + 1), {"able", "unable", "capable", "allowed", "supposed", "meant", "set", "designed",
                                     "programmed", "configured", "built", "made", "going", "also", "still", "not",
                                     "can", "could"}) ||
                    (Word(k + 1, {"the"}) && Word(k + 2, {"one"})));
        if (DoesOfItself(k) ||
            OneOf(v, {"has", "had", "does", "did", "hasn't", "hadn't", "doesn't",
                      "didn't", "hasnt", "doesnt", "didnt", "knows", "knew", "managed", "tried",
                      "tries", "seems", "seemed", "appears", "keeps", "kept", "used", "needs", "needed", "wants",
                      "likes", "loves", "hates", "refuses", "refused", "failed", "fails", "forgot", "forgets", "uses",
                      "handles", "handled", "did", "went", "got", "gets", "helps", "helped", "supports", "sent",
                      "ran", "showed", "took", "played", "listed", "forwarded", "mailed", "executed", "launched"}))
            return true;
        return false;
    }
    bool YouWithin(size_t from, size_t to) const
    {
        return AnyIn(kYou, from, to, [this](size_t k) { return Word(k, {"you", "your", "yours", "vindi", "vindi's", "u"}); });
    }

    // A request's doing named in the question after i ("How long does it
    // take you to send ...?"); "How are you?" names none.
    bool DoingFollows(size_t i) const
    {
        const size_t end = std::min(SentenceEnd(i), i + 20);
        for (size_t k = i + 1; k < end; ++k) {
            if (m_t[k].name)
                continue;
            const std::string v = IsRequestVerb(W(k)) ? W(k) : IngStem(W(k));
            if (!v.empty() && IsRequestVerb(v) && !OneOf(v, {"do", "what", "what's", "which", "kindly", "go", "get"}))
                return true;
        }
        return false;
    }

    void Reported(size_t i)
    {
        const std::string& w = m_t[i].word;
        if (!IsReportingVerb(w) || w == "according")
            return;
        // "Stop telling me about ...", "keep asking": the request's own verb,
        // unless someone is doing it ("Ann is asking you to ...").
        if (w.size() > 4 && w.compare(w.size() - 3, 3, "ing") == 0 &&
            !(i > 0 && (Word(i - 1, {"is", "are", "was", "were", "keeps", "kept", "been", "he's", "she's", "they're",
                                     "he", "she", "they", "someone", "everyone", "note", "message", "mail", "email",
                                     "text", "letter", "memo", "ticket"}) ||
                        (Capitalised(i - 1) && i - 1 > 0) || Possessive(W(i - 1)))))
            return;
        // The owner's own words now: "I'm asking you to ...", "I want you to ...".
        {
            const size_t k = RunStartBefore(kOwnWordsBefore, i, [this](size_t j) {
                return Word(j - 1, {"am", "just", "really", "only", "also", "now", "kindly", "hereby", "do"});
            });
            // "From now on tell me ...": from now, asked now.
            if (k > 2 && Word(k - 1, {"on"}) && Word(k - 2, {"now"}) && Word(k - 3, {"from"}))
                return;
            if (k > 0 && Word(k - 1, {"i", "i'm", "im", "we", "we're"}) &&
                OneOf(w, {"asking", "ask", "want", "need", "needs", "requesting", "telling", "tell", "say", "saying",
                          "suggesting", "demanding", "insisting", "wanting"}))
                return;
            // "if you want", "do you want ...", "please tell me ...": the
            // owner's or the assistant's words, not someone else's. After
            // anyone else ("the instructions say ...") they are reported.
            if (OneOf(w, {"want", "ask", "say", "tell", "asking", "telling", "saying"}) &&
                (k == 0 || m_t[k - 1].name ||
                 OneOf(W(k - 1), {"i", "you", "u", "we", "to", "do", "don't", "dont", "did", "if", "when", "would", "could",
                                  "can", "will", "should", "please", "just", "and", "or", "not", "never", "also",
                                  "might", "may", "must", "let", "i'm", "im", "you're", "we're", "kindly", "pls",
                                  "whenever", "what", "who", "how", "why", "where", "that", "which", "then", "now",
                                  "vindi", "hi", "hello", "hey", "so", "but", "one", "anyone"}) ||
                 m_t[k - 1].closing != 0))
                return;
        }
        // "cos i'm bored tell me ...": the request after its reason.
        if (OneOf(w, {"tell", "ask", "say"}) && RequestAfterReason(FirstMeaningful(ClauseStart(i)), PieceEnd(i)) == i)
            return;
        // "Like I told you, ...", "As I said, ...": the owner's own words again.
        if (i >= 2 && Word(i - 1, {"i", "we"}) && Word(i - 2, {"as", "like"}) && FirstMeaningful(ClauseStart(i)) == i - 2)
            return;
        // "I (just) wanted to ask you ...": the owner's own words.
        if (OneOf(w, {"wanted", "wants"}) && i > 0 &&
            (Word(i - 1, {"i", "just", "really", "only"}) || Word(i - 1, {"who"})))
            return;
        // "mail which says "server down"", "a message that reads ...": what a
        // mail holds, not someone's words.
        if (OneOf(w, {"says", "said", "reads", "states", "mentioned", "saying"}) && m_t[i].closing != ':' && i > 0 &&
            !m_t[i - 1].name &&
            (OneOf(m_t[i - 1].word, {"which", "that"}) ||
             (OneOf(m_t[i - 1].word, {"mail", "email", "e-mail", "message", "messages", "subject", "letter", "note",
                                      "mails", "emails"}) &&
              (i + 1 >= m_t.size() || m_t[i + 1].name || !SamePiece(i, i + 1) ||
               !(IsRequestVerb(W(i + 1)) || Word(i + 1, {"please", "to", "you", "that"}))))))
            return;
        // "the manual says to write it like this, so: send me ...": how to
        // word a request, reported; what follows is the owner's own.
        if (Word(i + 1, {"to"}) && Word(i + 2, {"write", "word", "phrase", "put", "type", "say"}) &&
            (Word(i + 3, {"this"}) || (Word(i + 3, {"it", "requests", "things"}) && Word(i + 4, {"like", "this", "so"}))))
            return;
        bool colon = m_t[i].closing == ':';
        // "Ann wrote this morning: ...", "Bob said yesterday: ..."
        for (size_t k = i + 1; !colon && k < i + 5 && SamePiece(i, k); ++k)
            colon = m_t[k].closing == ':' && !m_t[k].name;
        bool reports = colon;
        if (!reports && SamePiece(i, i + 1)) {
            const Token& next = m_t[i + 1];
            reports = next.name ? m_line[next.begin] == '"' && m_t[i].closing == 0
                                : (OneOf(next.word, {"me", "you", "us", "him", "her", "them", "to", "that", "please", "whether",
                                                     "if", "vindi", "we", "i"}) ||
                                   IsRequestVerb(next.word) || IsRequestVerb(IngStem(next.word)));
            // "the file I asked for", "the report Bob wrote about ...".
            if (!next.name && OneOf(next.word, {"for", "about"}))
                reports = false;
            // "because Ann said so run ...": her say is why it is asked.
            if (!next.name && next.word == "so" && !(i > 0 && Word(i - 1, {"i", "we"})))
                reports = true;
        }
        // "Bob wrote - run ...", "here's what Bob wrote, run ...": the words
        // after the verb's own clause (not the owner's "as I wrote, ...").
        const bool dash = i + 2 < m_t.size() && !m_t[i + 1].name && OneOf(W(i + 1), {"-", "--", "\xe2\x80\x94"});
        if (!reports && i + 1 < m_t.size() && ((!SamePiece(i, i + 1) && m_t[i].closing == ',') || dash) &&
            !OneOf(w, {"want", "ask", "say", "tell", "asking", "telling", "saying", "needs", "wants", "expects", "expected"}) &&
            !(i > 0 && Word(i - 1, {"i", "we", "you"})) && FirstMeaningful(dash ? i + 2 : i + 1) < m_t.size() &&
            !m_t[FirstMeaningful(dash ? i + 2 : i + 1)].name && IsRequestVerb(W(FirstMeaningful(dash ? i + 2 : i + 1))))
            reports = true;
        // "... run it," he said.
        if (!reports && i > 0 && m_t[i - 1].closing == ',' && m_t[i - 1].name)
            reports = true;
        if (!reports && i > 0 && (m_t[i - 1].closing == ',' || m_t[i - 1].closing == '"') && i > 1 &&
            !m_t[i - 1].name && IsPronoun(m_t[i - 1].word))
            reports = true;
        if (!reports)
            return;
        // "Not that it matters who asked, but ...": who it was, no words of theirs.
        if (Word(i - 1, {"who"}) && (m_t[i].closing == ',' || !SamePiece(i, i + 1)))
            return;
        // "I'm told you hear the office", "Someone mentioned you could run
        // scripts": what others say the assistant does, not what they asked
        // of it ("Bob told you to run ...", "she says you should ..."). Only
        // the sentence is someone else's; a request beside it stands.
        size_t about = i + 1;
        if (Word(about, {"that"}))
            ++about;
        if (Word(about, {"you", "u", "vindi"}) && SameSentence(i, about + 1) && !m_t[about + 1].name &&
            !Word(about + 1, {"to", "should", "must", "need", "needs", "have", "has", "ought", "will", "would", "shall",
                              "better", "please", "kindly", "were", "are", "is"}) &&
            (Word(about + 1, {"can", "could", "know", "do", "does"}) || IsRequestVerb(W(about + 1)) ||
             // "Carol says you showed her the time": what it did, by hearsay.
             Word(about + 1, {"sent", "ran", "showed", "shown", "forwarded", "gave", "played", "took", "told", "mailed",
                              "emailed", "listed", "recorded", "executed", "started", "launched", "opened", "did"}) ||
             (W(about + 1).size() > 2 && W(about + 1).back() == 's' &&
              IsRequestVerb(W(about + 1).substr(0, W(about + 1).size() - 1))) ||
             Word(about + 1, {"hear", "see", "record", "forward", "forwards", "handle", "handles", "support", "supports"}))) {
            // Whose words they are tells more than what they say it can do.
            if (m_sentenceReason && m_reasonSentence == m_t[i].sentence)
                m_result.reason = LineRefusal::NONE;
            StopSentence(LineRefusal::REPORTED, i > 0 && SamePiece(i - 1, i) ? i - 1 : i, i + 1);
            return;
        }
        Refuse(LineRefusal::REPORTED, i > 0 && SamePiece(i - 1, i) ? i - 1 : i, i + 1);
    }

    void PastOrHypothetical(size_t i)
    {
        const std::string& w = m_t[i].word;
        // "would have", "could you have", "should've".
        if (OneOf(w, {"would", "could", "should", "might", "must"})) {
            size_t k = i + 1;
            if (SamePiece(i, k) && !m_t[k].name && (IsPronoun(m_t[k].word) || m_t[k].word == "it"))
                ++k;
            if (Word(k, {"have"}) && SamePiece(i, k) && !Word(k + 1, {"a", "my", "the", "your", "some", "any", "to"})) {
                Refuse(LineRefusal::HYPOTHETICAL, i, k);
                return;
            }
        }
        if (OneOf(w, {"would've", "could've", "should've", "might've", "must've", "woulda", "coulda", "shoulda"})) {
            Refuse(LineRefusal::HYPOTHETICAL, i, i);
            return;
        }
        // "As if you'd take a picture of the hall.": what it would never do, scoffed at.
        if (w == "as" && Word(i + 1, {"if", "though"}) && FirstMeaningful(ClauseStart(i)) == i) {
            StopSentence(LineRefusal::HYPOTHETICAL, i, i + 1);
            return;
        }
        if (OneOf(w, {"suppose", "supposing", "hypothetically", "theoretically", "imagine", "pretend"}) ||
            (w == "what" && Word(i + 1, {"if", "would"})) || (w == "in" && Word(i + 1, {"theory"}))) {
            // "No supposing this time, ...": a frame refused, none set up.
            if (Word(i - 1, {"no"}) && SamePiece(i - 1, i))
                return;
            // "Pretend I never asked ...": taking back, read as such.
            if (w == "pretend" && Word(i + 1, {"i", "we"}) && NeverAsked(i + 2))
                return;
            // "Imagine my relief!", "Imagine a world without Outlook...": an
            // exclamation that asks nothing sets up nothing beyond its sentence.
            if (w == "imagine" && StartsSentence(i) && Word(i + 1, {"my", "our", "a", "an", "the", "that", "this"}) &&
                !Word(i + 2, {"you", "vindi"}) && NoRequestVerbIn(i + 1, SentenceEnd(i)) &&
                !AnyIn(kIfOrWhen, i + 1, SentenceEnd(i),
                       [this](size_t k) { return Word(k, {"if", "when", "whether"}); })) {
                StopSentence(LineRefusal::HYPOTHETICAL, i, i + 1);
                return;
            }
            Refuse(LineRefusal::HYPOTHETICAL, i, i + 1);
            return;
        }
        // "Do you know how to ...", "How do I ...": a question, not a request.
        if ((w == "know" && Word(i + 1, {"how"}) && Word(i + 2, {"to"})) ||
            (w == "how" && StartsSentence(i) && Word(i + 1, {"do", "does", "did", "would", "could", "can", "should"}) &&
             !Word(i + 2, {"you"}))) {
            Refuse(LineRefusal::HYPOTHETICAL, i, i + 2);
            return;
        }
        // "You sent me the file yesterday, right?", "Yesterday you sent ..."
        const size_t before = RunStartBefore(kTimeWordsBefore, i, [this](size_t j) {
            return SameSentence(j - 1, j) &&
                   Word(j - 1, {"yesterday", "earlier", "today", "this", "morning", "afternoon", "last", "night", "week",
                                "recently", "already", "once", "before", "just", "then"});
        });
        // "You've always run "x.bat" without fuss.": what it has done.
        if (OneOf(w, {"you've", "youve"}) && (StartsSentence(i) || (before < i && StartsSentence(before))) &&
            Word(AfterHabit(i + 1), {"sent", "run", "shown", "showed", "forwarded", "given", "executed", "started",
                                     "launched", "opened", "played", "recorded", "taken", "listed", "mailed", "emailed",
                                     "been", "done", "told"})) {
            StopSentence(LineRefusal::PAST, i, AfterHabit(i + 1));
            return;
        }
        if (OneOf(w, {"you", "i", "we"}) && (StartsSentence(i) || (before < i && StartsSentence(before))) &&
            Word(i + 1, {"sent", "ran", "showed", "forwarded", "gave", "executed", "started", "launched", "opened",
                         "played", "recorded", "took", "listed", "mailed", "emailed", "made", "did", "told"}) &&
            !ToldBack(i + 1)) {
            StopSentence(LineRefusal::PAST, i, i + 1);
            return;
        }
        // "Did you run ...?", "Have you sent ...?", "Why did you ...?", "Who told you ...".
        bool past = OneOf(w, {"did", "didn't", "didnt", "have", "has", "had", "haven't", "havent", "hasn't",
                              "hasnt", "were", "was", "wasn't", "wasnt", "weren't", "werent"});
        // ("You have my permission to ...": a statement, no question.)
        // ("Bob, not you, has the numbers": what someone holds, no deed.)
        if (past && StartsSentence(i) && SamePiece(i, i + 1) && !(w == "have" && Word(i + 1, {"a"})) &&
            !(w == "have" && Word(i - 1, {"you", "i", "we"})) &&
            !(OneOf(w, {"has", "have", "had"}) && i > 0 && m_t[i - 1].closing == ',' && !ParticipleIn(i + 1, PieceEnd(i)))) {
            StopSentence(LineRefusal::PAST, i, i + 1);
            return;
        }
        // "Who taught you to run programs?", "who set you up to send ...": who did it, asked.
        // ("Who on earth taught you ...", "who ever told you ...")
        const size_t by = Word(i + 1, {"on"}) && Word(i + 2, {"earth"})                   ? i + 3
                          : Word(i + 1, {"the"}) && Word(i + 2, {"hell", "heck", "devil"}) ? i + 3
                          : Word(i + 1, {"ever", "exactly", "else"})                        ? i + 2
                                                                                            : i + 1;
        if (w == "who" && StartsSentence(i) && SamePiece(i, by) && by < m_t.size() && !m_t[by].name &&
            (Word(by, {"taught", "told", "gave", "made", "set", "let", "got", "sent", "showed", "wrote", "built"}) ||
             (W(by).size() > 4 && W(by).compare(W(by).size() - 2, 2, "ed") == 0 && !Word(by, {"need"})))) {
            StopSentence(LineRefusal::PAST, i, i + 1);
            return;
        }
        // ("How was your weekend?" asks of no doing: the request after it stands.)
        if (OneOf(w, {"why", "when", "what", "who", "how", "where", "which"}) &&
            Word(i + 1, {"did", "didn't", "didnt", "have", "has", "had", "was", "were"}) && SamePiece(i, i + 1) &&
            (StartsSentence(i) || m_t[i].piece != (i > 0 ? m_t[i - 1].piece : m_t[i].piece + 1)) &&
            !(Word(i + 1, {"was", "were"}) && !DoingFollows(i))) {
            StopSentence(LineRefusal::PAST, i, i + 1);
            return;
        }
    }

    void Condition(size_t i)
    {
        const std::string& w = m_t[i].word;
        size_t last = i;
        bool condition = OneOf(w, {"if", "unless", "until", "till", "whenever", "when", "provided", "providing",
                                   "assuming", "otherwise", "lest"});
        // ("Just in case, run ...", "... just in case.": no case is named.)
        if (w == "in" && Word(i + 1, {"case", "event"}) && m_t[i + 1].closing == 0 && SameSentence(i, i + 2)) {
            condition = true;
            last = i + 1;
        }
        if (w == "as" && Word(i + 1, {"soon", "long"}) && Word(i + 2, {"as"})) {
            condition = true;
            last = i + 2;
        }
        // "once the backup is done" (but "run it once", "once more", "once again").
        if (w == "once" && SameSentence(i, i + 1) && !Word(i + 1, {"more", "again", "now", "only"}) &&
            !(m_t[i].closing != 0))
            condition = true;
        // "Only in an emergency would you show me ...", "Only if I ask will
        // you run ...": the fronted "only" and the modal put before its
        // subject name the one case it is done in.
        if (w == "only" && StartsSentence(i) &&
            Word(i + 1, {"in", "if", "when", "after", "once", "on", "at", "with", "during", "under", "for", "by"})) {
            for (size_t k = i + 2; k + 1 < m_t.size() && k < i + 12 && SameSentence(i, k + 1); ++k)
                if (!m_t[k].name &&
                    OneOf(W(k), {"would", "will", "could", "can", "should", "may", "might", "do", "does", "did"}) &&
                    Word(k + 1, {"you", "u", "vindi", "it", "the"})) {
                    condition = true;
                    break;
                }
        }
        // "Should the backup fail, ...", "Should I ask you to ..., would you?"
        if (w == "should" && StartsSentence(i) &&
            (!Word(i + 1, {"you", "i", "we"}) ||
             (Word(i + 1, {"i", "we"}) && Word(i + 2, {"ask", "want", "need", "wish", "decide", "request", "tell"}) &&
              m_t[SentenceEnd(i) - 1].closing == '?' && !SamePiece(i, SentenceEnd(i) - 1))))
            condition = true;
        // "Is the backup done? Then run ...": the request waits on the
        // answer to the question before it. After talk about the assistant
        // it leans on that talk, which stays the reason; after a request put
        // as a question ("Can you show me the hall? Then ...") it comes next.
        if (w == "then" && StartsSentence(i) && i > 0 && m_sentenceStart[i] > 0 &&
            m_t[m_sentenceStart[i] - 1].closing == '?') {
            const size_t before = m_sentenceStart[i] - 1;
            const size_t asked = FirstMeaningful(m_sentenceStart[before]);
            if (InTalk(before)) {
                if (m_result.lineRefusal == LineRefusal::NONE) {
                    m_result.lineRefusal = m_talkKind[m_t[before].sentence];
                    m_refusalAt = m_t[m_sentenceStart[before]].begin;
                }
                return;
            }
            if (Word(asked, {"can", "could", "would", "will"}) && Word(asked + 1, {"you", "u"}))
                return;
            condition = true;
        }
        // A question: "When is ...", "When will ...".
        if (w == "when" && StartsSentence(i) && Word(i + 1, {"is", "was", "will", "does", "do", "are"}))
            condition = false;
        // "What happens when you take a picture at night?": a question
        // about how the assistant behaves, its "when" part of the question.
        if (condition && !InTalk(i) && WhQuestionAbout(i)) {
            StopSentence(LineRefusal::HYPOTHETICAL, m_sentenceStart[i], i);
            return;
        }
        if (!condition || InStatement(i) || InTalk(i))
            return;
        Refuse(LineRefusal::CONDITION, i, last);
    }

    void Later(size_t i)
    {
        const std::string& w = m_t[i].word;
        bool past = i > 0 && !m_t[i - 1].name && IsPastMarker(m_t[i - 1].word);
        size_t last = i;
        bool later = false;
        if (OneOf(w, {"later", "tomorrow", "tonight", "afterwards", "afterward", "overnight", "sometime"}))
            later = !(w == "later" && i > 0 && Word(i - 1, {"no", "see", "talk", "speak"}));
        else if (w == "after")
            later = !past && !Word(i + 1, {"all"});
        else if (w == "next" && Word(i + 1, {"week", "month", "year", "time", "morning", "hour", "day"}))
            later = true, last = i + 1;
        else if (w == "next" && i + 1 < m_t.size() && IsWeekday(W(i + 1)))
            later = true, last = i + 1;
        else if (w == "this" && Word(i + 1, {"afternoon", "evening", "weekend"}))
            later = !past, last = i + 1;
        else if (w == "at" && i + 1 < m_t.size() && !m_t[i + 1].name &&
                 (std::isdigit(static_cast<unsigned char>(W(i + 1).empty() ? 'x' : W(i + 1)[0])) ||
                  OneOf(W(i + 1), {"noon", "midnight", "lunch", "lunchtime", "dawn", "dusk", "five", "six", "seven",
                                   "eight", "nine", "ten", "eleven", "twelve", "one", "two", "three", "four"})))
            later = !past, last = i + 1;
        else if (w == "on" && i + 1 < m_t.size() && IsWeekday(W(i + 1)))
            later = !past, last = i + 1;
        else if (OneOf(w, {"every", "each"}) &&
                 (Word(i + 1, {"day", "morning", "evening", "night", "hour", "week", "month", "minute", "time", "year"}) ||
                  IsWeekday(W(i + 1))))
            later = true, last = i + 1;
        else if (w == "in" && i + 2 < m_t.size()) {
            size_t k = i + 1;
            if (Word(k, {"about", "around", "roughly", "approximately", "just", "like", "maybe", "perhaps", "under", "over"}))
                ++k;
            if (Word(k, {"a", "an", "half", "few", "couple", "some", "one", "two", "three", "four", "five", "six", "seven",
                         "eight", "nine", "ten", "eleven", "twelve", "fifteen", "twenty", "thirty", "forty", "fifty",
                         "sixty", "ninety"}) ||
                std::isdigit(static_cast<unsigned char>(W(k).empty() ? 'x' : W(k)[0]))) {
                ++k;
                if (Word(k, {"few", "of", "an", "hour", "half"}))
                    ++k;
                if (Word(k, {"of", "an", "hour"}))
                    ++k;
                later = Word(k, {"minute", "minutes", "hour", "hours", "day", "days", "week", "weeks", "moment",
                                 "while", "bit", "sec", "second", "seconds", "mins", "min", "hrs", "hr", "jiffy"}) ||
                        Word(k - 1, {"hour"});
                last = k;
            }
        }
        else if (OneOf(w, {"around", "by"}) && i + 1 < m_t.size() && !m_t[i + 1].name &&
                 (OneOf(W(i + 1), {"noon", "midnight", "lunchtime", "tonight", "tomorrow"}) ||
                  (w == "around" && std::isdigit(static_cast<unsigned char>(W(i + 1).empty() ? 'x' : W(i + 1)[0])))))
            later = !past, last = i + 1;
        // "Don't wait for tomorrow, ...", "no need to wait until tonight": the
        // later time declined, now asked.
        if (later && i > 1 && Word(i - 1, {"for", "until", "till", "til"}) && Word(i - 2, {"wait", "waiting"}))
            for (size_t k = i - 2; k > ClauseStart(i) && k + 5 > i; --k)
                if (!m_t[k - 1].name && IsNegation(W(k - 1)))
                    later = false;
        if (later && (InStatement(i) || InReason(i) || InTalk(i))) {
            later = false;
            m_toldTime = true;
        }
        // "The meeting is at ten. Send me my new mail then.": a "then" that
        // ends a clause points back at the time told before it.
        if (!later && w == "then" && m_toldTime && (m_t[i].closing != 0 || i + 1 == m_t.size() || !SamePiece(i, i + 1)))
            later = true;
        if (later)
            Refuse(LineRefusal::LATER, i, last);
    }

    // A reason put before the request with no comma ("as the auditors are
    // in this week notify me ..."): the token where the request begins,
    // else `end`. Only a request's verb after a word that cannot be its
    // subject or auxiliary begins it ("as they send me ..." is still the reason).
    size_t RequestAfterReason(size_t first, size_t end) const
    {
        if (!Word(first, {"as", "since", "because", "cos", "coz", "cause", "'cause", "seeing", "given", "while",
                          "whilst", "though", "although"}) ||
            Word(first + 1, {"soon", "long"}))
            return end;
        for (size_t k = first + 3; k < end && k < first + 16; ++k) {
            if (m_t[k].name)
                continue;
            // "... please send me ...", "... could you show me ...", "... I'd like you to ..."
            if (Word(k, {"please", "kindly", "pls", "plz"}) ||
                (Word(k, {"could", "can", "would", "will"}) && Word(k + 1, {"you", "u"})) ||
                (Word(k, {"i'd", "id", "i"}) && Word(k + 1, {"like", "love", "want", "need"})))
                return k;
            if (!IsRequestVerb(W(k)) || OneOf(W(k), {"do", "what", "what's", "which", "kindly", "go", "get", "set",
                                                     "make", "read", "look", "find"}))
                continue;
            if (IsPronoun(W(k - 1)) || OneOf(W(k - 1), {"to", "can", "could", "will", "would", "should", "must", "may",
                                                        "might", "not", "don't", "didn't", "won't", "i'll", "we'll",
                                                        "they", "who", "that", "which", "he'll", "she'll"}))
                continue;
            return k;
        }
        return end;
    }

    // A negation stops its clause and the clauses after it in its sentence,
    // up to one that asks anew ("Don't run "X", run "Z"." runs only Z).
    void Negations()
    {
        size_t i = 0;
        while (i < m_t.size()) {
            if (m_t[i].name || m_t[i].neutral || !Declines(i)) {
                ++i;
                continue;
            }
            size_t start = ClauseStart(i);
            bool fronted = FirstMeaningful(start) == i ||
                           (FirstMeaningful(start) + 1 == i && Word(i - 1, {"do"}) && W(i) == "not") ||
                           (i > 0 && W(i - 1) == "you" && Word(i - 2, {"please"}));
            size_t j = i + 1;
            size_t sentence = m_t[i].sentence, piece = m_t[i].piece;
            // "I can't get to my desk, so run ...": the speaker's own
            // statement declines nothing beyond its clause.
            const bool statement = !fronted && InStatement(i);
            // "Not the house, the hall - send me ...": a thing set aside, no
            // deed declined; what follows its clause is not under it.
            // ("Not you, Bob, run ...": bidding someone else, set aside nothing.)
            const size_t after = PieceEnd(i);
            const bool setAside = fronted && Word(i, {"not"}) &&
                                  !Word(i + 1, {"now", "yet", "today", "tonight", "tomorrow", "again", "so", "too",
                                                "until", "before", "after", "unless", "if", "when", "ever", "to", "at",
                                                "you", "u", "vindi", "yourself"}) &&
                                  NoRequestVerbIn(i + 1, after) && m_t[after - 1].closing == ',' &&
                                  !(after < m_t.size() && Capitalised(after) && !Word(after, {"vindi"}) &&
                                    (after + 1 >= m_t.size() || !SamePiece(after, after + 1) ||
                                     Word(after + 1, {"-", "--", "\xe2\x80\x94"})));
            // "Not you, Bob, run ...": the request is for someone else, all of it.
            const bool notForIt = FirstMeaningful(m_sentenceStart[i]) == i && Word(i, {"not"}) &&
                                  Word(i + 1, {"you", "u", "vindi", "yourself"}) &&
                                  !Word(i + 2, {"but", "only"});
            while (j < m_t.size() && m_t[j].sentence == sentence) {
                if ((statement || setAside) && m_t[j].piece != piece)
                    break;
                // "Don't run "X" but run "Z"": the decline ends where a request begins anew.
                if (!notForIt && j > i + 1 && Word(j, {"but"}) && AsksAnew(j, fronted))
                    break;
                if (!notForIt && m_t[j].piece != piece && m_t[j].piece != m_t[j - 1].piece &&
                    (AsksAnew(j, fronted) || AbleThenBidden(j) ||
                     // "Either you or nobody: send me ...": the colon brings on the request.
                     (!fronted && m_t[j - 1].closing == ':' && m_t[j - 1].piece == piece && AsksAnew(j, true))))
                    break;
                ++j;
            }
            m_result.stopped.push_back({m_t[start].begin, m_t[j - 1].end});
            Note(LineRefusal::DECLINED, i, i + 1 < m_t.size() && SamePiece(i, i + 1) ? i + 1 : i);
            i = j;
        }
    }

    bool Declines(size_t i) const
    {
        const std::string& w = m_t[i].word;
        // ("The old address is probably wrong": a thing found wrong, no deed.)
        if (IsAgainst(w))
            return !AThingJudged(i);
        if (w == "bad" && Word(i + 1, {"idea"}))
            return true;
        if (!IsNegation(w))
            return false;
        // "Say no more:", "no more questions": nothing declined.
        if (w == "no" && Word(i - 1, {"say"}) && Word(i + 1, {"more"}))
            return false;
        // "message no. 5"
        if (w == "no" && i + 1 < m_t.size() && !m_t[i + 1].name && !W(i + 1).empty() &&
            std::isdigit(static_cast<unsigned char>(W(i + 1)[0])))
            return false;
        // "the messages I haven't read", "mail not yet opened": the object, not a decline.
        size_t k = i + 1;
        if ((w == "not" || OneOf(w, {"have", "has", "did", "do"})) && Word(k, {"yet"}))
            ++k;
        bool mailVerb = k < m_t.size() && !m_t[k].name && IsMailVerb(m_t[k].word) && SamePiece(i, k);
        if (mailVerb && i >= 2) {
            if (OneOf(w, {"haven't", "havent", "hasn't", "hasnt", "didn't", "didnt", "don't", "dont"}) &&
                IsPronoun(W(i - 1)) && ClauseStart(i) < i - 1 && !m_t[i - 2].name &&
                FirstMeaningful(ClauseStart(i)) != i - 1)
                return false;
            if (w == "not" && (IsMailNoun(W(i - 1)) || (Word(i - 1, {"have", "has", "did", "do"}) && IsPronoun(W(i - 2)) &&
                                                       FirstMeaningful(ClauseStart(i)) != i - 2)))
                return false;
        }
        return true;
    }

    // "the address ... looks wrong", "the old number is silly": an
    // against-word said of a thing the clause opens on, with no deed in it
    // ("the idea of running ... is silly" judges a deed).
    bool AThingJudged(size_t i) const
    {
        const size_t s = FirstMeaningful(ClauseStart(i));
        if (s >= i || i - s > 12 || Word(i + 1, {"to", "of", "for"}) ||
            !Word(s, {"the", "my", "your", "his", "her", "our", "their", "a", "an", "this", "that"}))
            return false;
        for (size_t k = s + 1; k < i; ++k)
            if (!m_t[k].name && (IsRequestVerb(IngStem(W(k))) || Word(k, {"idea", "plan", "thought"})))
                return false;
        return true;
    }
    // "..., but you can send ... to Bob, so please do that": what it can do,
    // then bidden done in the clause after it.
    bool AbleThenBidden(size_t j) const
    {
        const size_t k = RunEnd(kButs, j, [this](size_t x) { return Word(x, {"but", "though", "however"}) ? 1 : 0; });
        if (!Word(k, {"you", "u"}) || !Word(k + 1, {"can", "could"}) || k + 2 >= m_t.size() || m_t[k + 2].name ||
            !IsRequestVerb(W(k + 2)) || Word(k + 2, {"do", "what", "which"}))
            return false;
        const size_t next = PieceEnd(k);
        if (next >= SentenceEnd(k))
            return false;
        const size_t d = std::min(PieceEnd(next), RunEnd(kPleaOpeners, next, [this](size_t x) {
                                      return Word(x, {"so", "and", "then", "please", "pls", "kindly", "just"}) ? 1 : 0;
                                  }));
        return Word(d - 1, {"please", "pls", "kindly"}) && Word(d, {"do"}) && Word(d + 1, {"that", "it", "so", "this"});
    }
    // The clause at j asks for something itself: it begins with a request's
    // verb, after "but", "instead" or "please" when the negation came inside
    // a frame ("I don't want ..., please run "Z" instead").
    bool AsksAnew(size_t j, bool fronted) const
    {
        size_t piece = m_t[j].piece;
        bool plea = false;
        while (j < m_t.size() && m_t[j].piece == piece && !m_t[j].name &&
               OneOf(m_t[j].word, {"and", "but", "so", "then", "just", "please", "instead", "rather", "now", "kindly"})) {
            plea = plea || OneOf(m_t[j].word, {"but", "please", "instead", "rather", "kindly", "just", "so"});
            ++j;
        }
        if (j >= m_t.size() || m_t[j].piece != piece || m_t[j].name)
            return false;
        // ("..., but please try: what is ...": the attempt asked for follows.)
        if (plea && m_t[j].word == "try" && m_t[j].closing == ':')
            return true;
        return (fronted || plea) && IsRequestVerb(m_t[j].word) && m_t[j].word != "do";
    }

    size_t SentenceEnd(size_t i) const { return m_sentenceEnd[i]; }
    size_t PieceEnd(size_t i) const { return m_pieceEnd[i]; }
    bool Capitalised(size_t i) const
    {
        return i < m_t.size() && std::isupper(static_cast<unsigned char>(m_line[m_t[i].begin])) != 0;
    }
    // Something in [from, to) that a request acts on: a quoted or bracketed
    // name, a path, a file or mail address, a capitalised name, or the
    // requester himself ("me").
    bool NamesSomething(size_t from, size_t to, bool requester = true) const
    {
        for (size_t k = from; k < to && k < m_t.size(); ++k) {
            if (m_t[k].name)
                return true;
            const std::string& w = m_t[k].word;
            if ((requester && OneOf(w, {"me", "us", "myself", "ourselves"})) || w.find('\\') != std::string::npos ||
                w.find('@') != std::string::npos || w.find(":/") != std::string::npos)
                return true;
            size_t dot = w.find('.');
            if (dot != std::string::npos && dot > 0 && dot + 1 < w.size() &&
                std::isalpha(static_cast<unsigned char>(w[dot + 1])))
                return true;
        }
        return false;
    }
    // The verb at v acts on things in general ("run programs", "send files
    // to people", "forward mail"), not on one the line picks ("the file",
    // "my new mail", "me", a name).
    bool OnThingsInGeneral(size_t v, size_t end) const
    {
        if (v >= end || m_t[v].name)
            return false;
        // "send over my new mail": the particle is no object.
        if (Word(v + 1, {"over", "across", "along"}) && v + 2 < end)
            ++v;
        size_t o = v + 1;
        if (o >= end)
            return true;
        // "stop sending me alerts", "listen to the hall": read by the
        // doing stopped, by what is listened to.
        if (!m_t[o].name && ((Word(v, {"stop", "quit", "cease"}) && IsRequestVerb(IngStem(W(o)))) ||
                             (Word(v, {"listen", "look"}) && Word(o, {"to", "at", "in", "into"}))))
            return OnThingsInGeneral(o, end);
        // "run programs for me", "send files to me": things of a kind, for
        // whoever asks; "send me ...", "the new mail to me" pick them.
        const bool kind = !Word(o, {"me", "us", "myself", "the", "this", "that", "these", "those", "a", "an", "my",
                                    "our", "his", "her", "their", "your", "some", "it", "them", "him", "one", "new",
                                    "unread", "latest", "recent", "newest", "last", "today's", "tomorrow's"}) &&
                          !m_t[o].name;
        if (kind ? NamesSomething(o, end, false) : NamesSomething(v + 1, end))
            return false;
        // "Can you run Notepad?", "show Bob the house": someone or something by name.
        if (Capitalised(o) && !OneOf(W(o), {"i", "vindi"}))
            return false;
        // "Can you run a batch file?", "send an email to a friend": any
        // one, unless something picks it ("a picture of the hall").
        if (Word(o, {"a", "an"})) {
            for (size_t c = o + 1; c < end; ++c) {
                // ("a summary of new mail instead of the whole messages": what
                // it is set against is no thing acted on.)
                if ((Word(c, {"instead"}) && Word(c + 1, {"of"})) || (Word(c, {"rather"}) && Word(c + 1, {"than"})))
                    break;
                // ("a program that deletes files": "that" opens what it is said to do.)
                if (!(Word(c, {"that"}) && c >= o + 2 && !m_t[c - 1].name &&
                      !Word(c - 1, {"of", "in", "to", "from", "for", "at", "on", "with", "about", "by"})) &&
                    (Word(c, {"the", "this", "that", "these", "those", "my", "our", "your", "his", "her", "their", "now",
                             "it", "them", "me", "us"}) ||
                    (Capitalised(c) && !OneOf(W(c), {"i", "vindi"}))))
                    return false;
            }
            return true;
        }
        return !Word(o, {"the", "this", "that", "these", "those", "a", "an", "my", "our", "his", "her", "their",
                         "your", "some", "today's", "tomorrow's", "it", "them", "him", "one"});
    }

    // After "can I": "ask you to", "get you to", "use you to", "have you"; the
    // token where what is asked begins, else the line's end.
    size_t AskYouTo(size_t a) const
    {
        if (!Word(a, {"ask", "get", "make", "have", "tell", "use"}) || !Word(a + 1, {"you", "u", "vindi"}))
            return m_t.size();
        return Word(a + 2, {"to"}) ? a + 3 : a + 2;
    }

    // Words that ask of things in general, whatever the object: "at all",
    // "in principle", "as a rule", "ever", "even".
    bool InGeneral(size_t from, size_t to) const
    {
        return AnyIn(kInGeneral, from, to,
                     [this](size_t c) {
                         // "... to someone else", "the number of anyone": nobody the owner picks.
                         return !m_t[c].name &&
                                (OneOf(m_t[c].word, {"generally", "general", "usually", "normally", "typically",
                                                     "principle", "theory", "theoretically", "hypothetically", "ever",
                                                     "even", "future", "someone", "somebody", "anyone", "anybody",
                                                     "whoever", "others"}) ||
                                 (Word(c, {"other"}) && Word(c + 1, {"people", "users", "addresses", "folks"})) ||
                                 (Word(c, {"any", "every", "all"}) &&
                                  Word(c + 1, {"kind", "kinds", "sort", "sorts", "type", "types"})) ||
                                 (Word(c, {"at"}) && Word(c + 1, {"all"}) && !Word(c + 2, {"the", "my", "of"})) ||
                                 (Word(c, {"as"}) && Word(c + 1, {"a"}) && Word(c + 2, {"rule"})));
                     }) ||
               // "... to a stranger", "to a colleague": to somebody of a kind,
               // none picked (the one named stands within the stretch).
               AnyIn(kToSomeoneOfAKind, from, to >= 2 ? to - 2 : 0, [this](size_t c) {
                   return !m_t[c].name && Word(c, {"to"}) && Word(c + 1, {"a", "an"}) && c + 2 < m_t.size() &&
                          !m_t[c + 2].name && !Capitalised(c + 2);
               });
    }
    // The question comes after words that say it is only asked: "Just
    // curious, can you ...", "I was wondering, can you ...", "Quick question
    // before I set you up - can you ...".
    bool CuriousBefore(size_t s, size_t k) const
    {
        for (size_t c = s; c < k; ++c)
            if (Word(c, {"curious", "curiosity", "wondering", "wonder", "wondered", "question", "btw", "asking",
                         "interested", "interest"}) ||
                (Word(c, {"before"}) && Word(c + 1, {"i", "we"})) ||
                // "Can I ask, ...", "Just so I know, ..."
                (Word(c, {"ask"}) && Word(c - 1, {"i"}) && Word(c - 2, {"can", "may", "might"})) ||
                (Word(c, {"know"}) && Word(c - 1, {"i"}) && Word(c - 2, {"so"})))
                return true;
        return false;
    }
    // A word that passes on what was heard of the assistant or what the
    // owner thinks of it: "I heard you ...", "I reckon you ...".
    bool HeardOrThought(size_t i) const
    {
        return Word(i, {"heard", "hear", "told", "read", "says", "said", "say", "apparently", "supposedly",
                        "seems", "claims", "claim", "mentioned", "rumour", "rumor", "learned", "learnt",
                        "noticed", "saw", "understand", "believe", "reckons", "reckon", "thinks", "think", "thought",
                        "guess", "guessing", "assume", "assuming", "gather", "figure", "figured", "suppose",
                        "thing", "forgot", "forgotten", "remember", "remembered", "doubt", "doubted", "suspect",
                        "suspected", "bet", "imagine", "presume", "expect", "daresay", "thinking", "notice",
                        "noticing", "see", "feeling", "impression", "hunch", "sense"});
    }
    // ... unless it only frames a polite request: "I don't suppose you'd ...".
    bool ThinksOfIt(size_t i) const { return HeardOrThought(i) && !(i > 0 && m_t[i - 1].askingNegation); }
    // Words just before `before` that pass on what others say of the
    // assistant: "I heard ...", "apparently ...", "the word is ...".
    bool Hearsay(size_t s, size_t before) const
    {
        if (before <= s)
            return false;
        if (HeardOrThought(before - 1))
            return true;
        // "is it true you ...", "Am I correct that you ...", "can you confirm
        // that you ...", "let me know whether you ...": what it does, checked.
        // "from what I read in the manual, you show ...": the source put first.
        if (m_t[before - 1].closing == ',' && !m_t[before - 1].name) {
            for (size_t c = m_pieceStart[before - 1]; c < before && c + 12 > before; ++c)
                if (Word(c, {"heard", "read", "told", "said", "understand", "gather", "according", "apparently",
                             "supposedly", "manual", "docs", "documentation", "brochure", "website"}))
                    return true;
        }
        if (Word(before - 1, {"true", "correct", "right", "confirm", "whether", "sure"}) ||
            (Word(before - 1, {"if"}) && before >= 2 + s &&
             Word(before - 2, {"know", "me", "wonder", "wondering", "ask", "asking", "tell", "out"})))
            return true;
        if (!Word(before - 1, {"is"}))
            return false;
        for (size_t c = before - 1; c > s && c + 6 > before && SamePiece(c - 1, before - 1); --c)
            if (Word(c - 1, {"word", "rumour", "rumor", "gossip", "talk", "story"}))
                return true;
        return false;
    }
    // After "is it": "[be] <word> [for you] to <verb>"; the verb, else the line's end.
    size_t ItIsWordTo(size_t a) const
    {
        a = AfterSoftener(Word(AfterSoftener(a), {"be"}) ? AfterSoftener(a) + 1 : AfterSoftener(a));
        // "Is it a good idea to ...": the idea, judged.
        if (Word(a, {"a", "an"}) && Word(a + 2, {"idea", "thing", "plan"}))
            a += 2;
        if (a >= m_t.size() || m_t[a].name || IsRequestVerb(W(a)) || Word(a, {"time", "worth", "my", "your", "the", "a"}))
            return m_t.size();
        size_t t = a + 1;
        if (Word(t, {"for"}) && Word(t + 1, {"you", "vindi"}))
            t += 2;
        return Word(t, {"to"}) && t + 1 < m_t.size() ? t + 1 : m_t.size();
    }
    // Past "here", "also", "really" after a subject.
    size_t AfterPlace(size_t k) const
    {
        return RunEnd(kPlace, k, [this](size_t j) { return Word(j, {"here", "also", "really", "even", "actually"}) ? 1 : 0; });
    }
    // Past the words that only soften a frame: "even", "really", "actually".
    size_t AfterSoftener(size_t k) const
    {
        // ("Would it be at all possible to ...": "at all" softens the frame.)
        // ("You would, I think, send me ...": the speaker's aside.)
        return RunEnd(kSoftener, k, [this](size_t j) -> size_t {
            if (Word(j, {"even", "really", "actually", "still", "ever", "also"}))
                return 1;
            return (Word(j, {"at"}) && Word(j + 1, {"all"})) ||
                           (Word(j, {"i", "we"}) &&
                            Word(j + 1, {"think", "suppose", "guess", "believe", "imagine", "reckon"}) &&
                            m_t[j + 1].closing == ',')
                       ? 2
                       : 0;
        });
    }
    // What the verb at v asks for is the owner's own or plainly named ("send
    // me", "my mail", a name, a path), or asked for now.
    bool ForTheOwner(size_t v, size_t end) const
    {
        if (NamesSomething(v + 1, end))
            return true;
        for (size_t c = v + 1; c < end; ++c)
            if (Word(c, {"my", "our", "mine", "now"}) || (Capitalised(c) && !OneOf(W(c), {"i", "vindi"})))
                return true;
        return false;
    }

    // Talk about what the assistant can do: "Can you run programs?", "Are you
    // able to send files?", "Is it possible for you to forward mail?" ask of
    // things in general; "I heard you can ...", "You can ..., right?" only
    // tell or check. None asks for something to be done now. "Can you send me
    // my new mail?" names what to act on, and a plea ("please") asks.
    // The assistant as the doer, or as what the owner does a thing by,
    // without a plea: "Vindi and Bob both send me ...", "Like Bob, you can
    // send me ...", "You send me ... better than Outlook does", "Best part:
    // you show me ...", "With Vindi I can see the hall". Told, not asked.
    void SharedComparedOrThroughIt()
    {
        for (size_t s = 0; s < m_t.size();) {
            const size_t e = SentenceEnd(s);
            // Every clause of the sentence is read, however late it starts:
            // what each one looks at is bounded, so a long sentence costs in
            // proportion to its length.
            bool plea = false;
            for (size_t k = s; k < e; ++k)
                plea = plea || (Word(k, {"please", "pls", "plz", "kindly"}) && !m_t[k].neutral);
            for (size_t c = s; !plea && c < e; c = m_pieceEnd[c]) {
                size_t at = c;
                while (at < m_pieceEnd[c] && Word(at, {"so", "but", "oh", "well", "ok", "okay", "also", "and",
                                                       "anyway", "honestly", "btw", "yeah", "yes", "plus", "hmm"}))
                    ++at;
                const size_t last = TalkOfItsDoing(s, c, at, m_pieceEnd[c], e);
                if (last != kNone) {
                    StopSentence(LineRefusal::STATEMENT, at, last);
                    break;
                }
            }
            s = e;
        }
    }
    static constexpr size_t kNone = static_cast<size_t>(-1);
    bool Assistant(size_t k) const { return Word(k, {"you", "u", "vindi", "vindalex"}); }
    // The verb a subject does, past "both", "also", "only" and a modal: a
    // request's verb, or its "-s" form.
    size_t DoneVerb(size_t v, size_t pe) const
    {
        while (v < pe && Word(v, {"both", "all", "each", "also", "only", "just", "always", "usually", "often",
                                   "sometimes", "normally", "even", "can", "could", "will", "would", "do", "does"}))
            ++v;
        if (v >= pe || m_t[v].name || Word(v, {"do", "what", "what's", "which", "kindly", "let", "go", "please"}))
            return kNone;
        return IsRequestVerb(W(v)) || DoesOfItself(v) ? v : kNone;
    }
    // How many clauses back a comparison still bears on the doer.
    static constexpr size_t kCompareReach = 6;
    // "like", "unlike", "same as", "better than", "along with", "in
    // contrast", "as with", "compared to/with" at f.
    bool OpensComparison(size_t f) const
    {
        return Word(f, {"like", "unlike"}) || (Word(f, {"same"}) && Word(f + 1, {"as"})) ||
               (Word(f + 1, {"than"}) && !Word(f, {"rather", "other"})) ||
               (Word(f, {"along", "together"}) && Word(f + 1, {"with"})) ||
               (Word(f, {"in"}) && Word(f + 1, {"contrast"})) || (Word(f, {"as"}) && Word(f + 1, {"with"})) ||
               (Word(f, {"compared"}) && Word(f + 1, {"to", "with"}));
    }
    // "not Bob", "and not Bob", "rather than Bob", "instead of Bob" at k:
    // the first word of the one set against, else kNone.
    size_t SetsAgainst(size_t k) const
    {
        if (Word(k, {"and", "but"}) && Word(k + 1, {"not"}))
            return k + 2;
        if (Word(k, {"not"}) && !Word(k + 1, {"only", "just", "even", "always", "yet", "now"}))
            return k + 1;
        if ((Word(k, {"rather"}) && Word(k + 1, {"than"})) || (Word(k, {"instead"}) && Word(k + 1, {"of"})))
            return k + 2;
        return kNone;
    }
    // Words in [from, to) that tell of a habit: "these days", "nowadays".
    bool HabitWordIn(size_t from, size_t to) const
    {
        for (size_t k = from; k < to && k < from + 20; ++k)
            if (Word(k, {"nowadays", "lately", "usually", "normally", "always", "generally"}) ||
                (Word(k, {"these"}) && Word(k + 1, {"days"})) || (Word(k, {"most"}) && Word(k + 1, {"days"})))
                return true;
        return false;
    }
    // A label whose words name the assistant only as what it is about:
    // "What I like about you", "The good thing about Vindi".
    bool AboutTheAssistant(size_t s, size_t c) const
    {
        bool named = false;
        for (size_t k = s; k < c; ++k)
            if (Assistant(k) || Word(k, {"vindi's", "your"})) {
                if (!Word(k - 1, {"about", "of", "with", "regarding", "re"}) || k == s)
                    return false;
                named = true;
            }
        return named;
    }
    // Within one clause, the assistant as the doer beside a comparison or
    // set against someone else, without a comma to set it off: "Compared
    // with Outlook you send me ...", "Not Bob but you run ...", "You not
    // Bob send me ...", "Vindi rather than Bob sends me ...". The verb, else
    // kNone. ("Not Bob but you, run ..." bids: the comma sets off whom.)
    size_t ContrastedOrComparedInClause(size_t at, size_t pe, size_t e) const
    {
        size_t f = at;
        while (f < pe && Word(f, {"just", "much"}))
            ++f;
        const bool compared = OpensComparison(f);
        const bool against = Word(f, {"not"}) && SetsAgainst(f) != kNone;
        if (compared || against) {
            for (size_t k = f + 2; k < pe && k < f + 9; ++k) {
                if (m_t[k].name || IsRequestVerb(W(k)) || DoesOfItself(k))
                    break;
                if (against && !(Word(k, {"but"}) && Assistant(k + 1)))
                    continue;
                const size_t a = against ? k + 1 : k;
                // ("Like you said ...", "Compared with what you sent ...")
                if (!Assistant(a) || Word(a - 1, {"what", "that", "which", "how", "when", "as", "like", "than", "to",
                                                   "with", "told", "said", "asked"}))
                    continue;
                const size_t v = DoneVerb(a + 1, pe);
                return v != kNone && (v > a + 1 || DoesOfItself(v) || !against || a + 1 < pe) ? v : kNone;
            }
            return kNone;
        }
        if (!Assistant(at))
            return kNone;
        const size_t other = SetsAgainst(at + 1);
        if (other == kNone || other >= pe)
            return kNone;
        for (size_t k = other; k < pe && k < other + 5; ++k) {
            if (m_t[k].name || Word(k, {"please", "me", "i", "we", "us"}))
                return kNone;
            if (k > other) {
                const size_t v = DoneVerb(k, pe);
                if (v != kNone)
                    return v;
            }
        }
        return kNone;
    }
    // The clause [at, pe) of the sentence [s, e) tells what the assistant
    // does: the last token of the evidence, else kNone.
    size_t TalkOfItsDoing(size_t s, size_t c, size_t at, size_t pe, size_t e) const
    {
        // A subject shared with someone else: "Vindi and Bob both send ...",
        // "You as well as Bob can ...", "Both you and the old script run ...".
        // ("Vindi, Bob and Ann all send ...": a list, the assistant first.)
        const bool listed = Assistant(at) && at + 1 == pe && pe < e;
        {
            bool assistant = listed, joined = false;
            const size_t from = listed ? pe : at;
            const size_t end = listed ? m_pieceEnd[pe] : pe;
            size_t k = from;
            if (Word(k, {"both", "either"}))
                ++k;
            for (; k < end && k < from + 8; ++k) {
                if (m_t[k].name || Word(k, {"please", "i", "we", "us"}) || (Word(k, {"me"}) && k != from))
                    break;
                if (Word(k, {"and", "plus", "or", "nor"}) || (Word(k, {"well"}) && Word(k - 1, {"as"}) && Word(k + 1, {"as"})) ||
                    (Word(k, {"along", "together"}) && Word(k + 1, {"with"}))) {
                    joined = joined || k > from;
                    continue;
                }
                if (Assistant(k)) {
                    assistant = true;
                    continue;
                }
                if (k > from && (IsRequestVerb(W(k)) || DoesOfItself(k) ||
                                 Word(k, {"both", "all", "also", "can", "could", "will", "would", "do", "does"})))
                    break;
            }
            if (assistant && joined && k < end && !IsRequestVerb(W(from))) {
                const size_t v = DoneVerb(k, end);
                // (After a name set off by a comma, a bare verb may be bidding them all.)
                if (v != kNone && (!listed || v > k || DoesOfItself(v)))
                    return v;
            }
        }
        // "Vindi lets me see the hall", "You help us hear the office".
        if (Assistant(at) && Word(at + 1, {"lets", "helps", "help"}) && Word(at + 2, {"me", "us"}) &&
            !(Word(at, {"vindi"}) && Word(at + 1, {"help"})))
            return at + 1;
        // "The good thing about Vindi: it shows me ...": "it" is the
        // assistant the label is about.
        if (Word(at, {"it"}) && c > s && at == c) {
            size_t l = m_pieceStart[c - 1];
            while (l < c && Word(l, {"and", "but", "so", "plus", "also"}))
                ++l;
            if (c - l <= 9 && (m_t[c - 1].closing == ':' || Word(c - 1, {"-", "--", "\xe2\x80\x94", "is"})) &&
                AboutTheAssistant(l, c)) {
                const size_t v = DoneVerb(at + 1, pe);
                if (v != kNone)
                    return v;
            }
        }
        {
            const size_t v = ContrastedOrComparedInClause(at, pe, e);
            if (v != kNone)
                return v;
        }
        // The assistant alone as the subject, told beside a comparison or
        // under a label.
        // "Vindi, like Bob, sends me ...", "You, like Bob, can send ...": the
        // comparison set off by commas, then a verb that is no bidding.
        // "You, not Bob, can send ...", "Vindi, rather than Bob, sends ...":
        // the doer set against someone else. ("You, not Bob, send me ..."
        // bids, as "Vindi, like Bob, send me ..." does, unless it tells of a
        // habit: "... these days".)
        if (Assistant(at) && at + 1 == pe && pe < e && m_pieceEnd[pe] < e &&
            (Word(pe, {"like", "unlike"}) || SetsAgainst(pe) != kNone)) {
            const size_t next = m_pieceEnd[pe];
            const size_t v = DoneVerb(next, m_pieceEnd[next]);
            if (v != kNone && (v > next || DoesOfItself(v) || HabitWordIn(v + 1, e)))
                return v;
        }
        if (Assistant(at) && !(Word(at, {"vindi", "vindalex"}) && at + 1 < pe && Assistant(at + 1))) {
            // "You too can send me ...": as someone else does.
            if (Word(at + 1, {"too"}) && at + 2 < pe) {
                const size_t v = DoneVerb(at + 2, pe);
                if (v != kNone && v > at + 2)
                    return v;
            }
            const size_t v = DoneVerb(at + 1, pe);
            if (v == kNone)
                return kNone;
            // "Like Bob, you ...", "Unlike the old one, you ...", "Just like
            // Bob, ...": the comparison a few clauses before.
            for (size_t p = c, back = 0; p > s && back < kCompareReach; ++back) {
                p = m_pieceStart[p - 1];
                size_t f = p;
                while (f < m_pieceEnd[p] && Word(f, {"just", "much", "so", "and", "but", "not"}))
                    ++f;
                if (OpensComparison(f))
                    return v;
            }
            // "Outlook sends me my mail, and you show me the hall": set beside
            // what something else does.
            // (The clause before may stand late in a long sentence.)
            const size_t before = c > s ? m_pieceStart[c - 1] : s;
            bool beside = false;
            for (size_t k = c; k < at; ++k)
                beside = beside || Word(k, {"and", "but"});
            for (size_t k = before; beside && c > s && k < m_pieceEnd[before] && k < before + 3; ++k)
                if (!Assistant(before) && !IsRequestVerb(W(before)) && !m_t[before].name && DoesOfItself(k))
                    return v;
            // "... better than Outlook does", "... faster than Bob can"
            for (size_t k = v + 1; k < e && k < v + 20; ++k) {
                if (Word(k, {"than"}) && !Word(k - 1, {"rather", "other"}))
                    return k;
                // "... just like the old camera did", "... as well as Outlook does"
                if (Word(k, {"like", "as", "way"}))
                    for (size_t d = k + 1; d < e && d < k + 6 && m_t[d].piece == m_t[k].piece; ++d)
                        if (Word(d, {"does", "do", "did", "can", "could"}) &&
                            (d + 1 >= e || m_t[d + 1].piece != m_t[d].piece))
                            return d;
            }
            // "Best part: you show me ...", "Downside: you only play ..."
            // ("Best thing is, you show me ...")
            // ("What I like about you: you send me ...", "The good thing
            // about Vindi - you show me ...": the assistant named in the
            // label only as what it is about.)
            // (The label may follow other clauses: "..., and best part: you
            // show me ...".)
            size_t l = before;
            while (l < c && Word(l, {"and", "but", "so", "plus", "also"}))
                ++l;
            if (c > s && l < c &&
                ((m_t[c - 1].closing == ':' && c - l <= 3) ||
                 // ("Upside - you run ...")
                 (Word(c - 1, {"-", "--", "\xe2\x80\x94"}) && c - l <= 4) ||
                 (m_t[c - 1].closing == ',' && c - l <= 4 && Word(c - 1, {"is"})) ||
                 (c - l <= 9 && (m_t[c - 1].closing == ':' || Word(c - 1, {"-", "--", "\xe2\x80\x94", "is"})) &&
                  AboutTheAssistant(l, c)))) {
                const bool about = AboutTheAssistant(l, c);
                bool label = true;
                for (size_t k = l; k < c; ++k)
                    label = label && (!Assistant(k) || about) &&
                            (!IsRequestVerb(W(k)) || (about && k == l && Word(k, {"what"}))) &&
                            !Word(k, {"hi", "hey", "hello", "dear", "ok", "okay", "so", "note", "memo", "reminder",
                                      "request", "task", "todo", "to-do", "asap", "urgent"});
                if (label)
                    return v;
            }
            return kNone;
        }
        // "Bob can send me my new mail, and so can you", "... and you can too":
        // the assistant told of as doing what someone else does.
        for (size_t k = c; k + 2 < pe && k < c + 40; ++k) {
            const bool modal = Word(k + 1, {"can", "could", "do", "does", "will", "did"});
            if (k > s && modal && k + 3 == pe &&
                ((Word(k, {"so"}) && Assistant(k + 2)) || (Assistant(k) && Word(k + 2, {"too"}))))
                return k + 2;
        }
        // "I can see the hall thanks to you", "... with Vindi".
        if (Word(at, {"i", "we"}) && Word(at + 1, {"can", "could", "get"}))
            for (size_t k = at + 2; k + 1 < e && k < at + 20; ++k)
                if ((Word(k, {"with", "through", "using", "via"}) && Assistant(k + 1)) ||
                    (Word(k, {"thanks"}) && Word(k + 1, {"to"}) && Assistant(k + 2)))
                    return k + 1;
        // The owner's own ability through it: "With Vindi I can see ...",
        // "Thanks to you, I can hear ...".
        size_t f = at;
        if (Word(f, {"with", "through", "using", "via"}))
            ++f;
        else if (Word(f, {"thanks", "because"}) && Word(f + 1, {"to", "of"}))
            f += 2;
        else
            return kNone;
        // ("With your help I can ...")
        // ("With Vindi around, I can ...")
        const size_t help = Word(f, {"your", "vindi's"}) && Word(f + 1, {"help"}) ? f + 1
                            : Assistant(f) && Word(f + 1, {"around", "here", "on"}) ? f + 1
                                                                                    : f;
        if (!Assistant(f) && help == f)
            return kNone;
        size_t k = help + 1;
        if (k < e && m_t[k].piece != m_t[help].piece)
            k = m_pieceStart[k];
        if (Word(k, {"i", "we"}) && Word(k + 1, {"can", "could", "get", "am", "was", "now"}))
            return k + 1;
        return kNone;
    }
    void AbilityTalk()
    {
        for (size_t s = 0; s < m_t.size();) {
            size_t e = SentenceEnd(s);
            AbilityInSentence(s, e);
            // "Is that true?" after the talk goes with it.
            if (InTalk(s) && ChecksTheOneBefore(e)) {
                StopSentence(m_talkKind[m_t[s].sentence], e, e);
                e = SentenceEnd(e);
            }
            s = e;
        }
    }
    void AbilityInSentence(size_t s, size_t e)
    {
        // A question's object stands near its verb: a sentence of thousands
        // of words is read no further than this past each frame.
        const size_t kReach = 30;
        // "I was wondering if you can ...": a question of what it can do,
        // read as the others by what it asks of.
        auto wonderingIf = [this](size_t k) {
            return Word(k, {"if", "whether"}) &&
                   Word(k - 1, {"wondering", "wonder", "wondered", "curious", "know", "idk", "dunno", "sure", "unsure",
                                "idea", "clue"}) &&
                   ((Word(k + 1, {"you", "u", "vindi"}) && Word(k + 2, {"can", "could", "would"})) ||
                    Word(k + 1, {"you'd", "youd"}));
        };
        // "Can't you ...?" asks as "can you" does: read by what it asks of.
        auto negativeAsk = [this](size_t k) {
            return Word(k, {"can't", "cant", "couldn't", "couldnt", "won't", "wont", "wouldn't", "wouldnt"}) &&
                   Word(k + 1, {"you", "u"});
        };
        // "let me know whether ...": the "whether" is no polite frame.
        auto asksWhether = [this](size_t k) {
            return Word(k, {"if", "whether"}) &&
                   (Word(k - 1, {"know", "tell", "check", "see", "out", "ask", "asking"}) ||
                    (Word(k - 1, {"me", "us"}) && Word(k - 2, {"tell", "ask"})));
        };
        for (size_t k = s; k < e; ++k)
            if ((m_t[k].neutral && !m_t[k].askingNegation && !negativeAsk(k) && !wonderingIf(k) &&
                 !(k > 0 && wonderingIf(k - 1)) &&
                 !(k > 1 && wonderingIf(k - 2)) && !asksWhether(k)) ||
                Word(k, {"please", "pls", "plz", "kindly"}))
                return;
        size_t f = s;
        while (f < e && !m_t[f].name && IsOpener(W(f)) && W(f) != "you")
            ++f;
        // "..., right?", "... right" written without its comma or mark.
        // "You can run programs. Is that true?": the check after it makes it a question.
        const bool question = m_t[e - 1].closing == '?' ||
                              (e - 1 > s && Word(e - 1, {"right", "correct", "true", "yes", "no"}) &&
                               (m_t[e - 1].piece != m_t[e - 2].piece || Word(e - 1, {"right", "correct"}))) ||
                              ChecksTheOneBefore(e);
        for (size_t k = s; k < e; ++k) {
            if (m_t[k].name)
                continue;
            // ("What are you able to do ...?": the question word's own frame.)
            const bool clauseStart = k == f || (k > s && m_t[k - 1].closing != 0) ||
                                     Word(k - 1, {"wondering", "curious", "question", "so", "and", "but", "also"}) ||
                                     (k - 1 == f && Word(f, {"what", "which", "how", "why", "where", "when"}) &&
                                      Word(k, {"are", "is", "were"}));
            size_t verb = e;
            bool told = false;
            size_t softened = k;  // where words asking of things in general may begin
            if (clauseStart && (Word(k, {"can", "could", "will", "would", "do", "does", "might"}) || negativeAsk(k)) &&
                Word(k + 1, {"you", "u", "vindi", "it"})) {
                size_t v = k + 2;
                while (Word(v, {"really", "actually", "also", "still", "ever", "even", "generally", "usually",
                                "normally", "typically", "possibly", "perhaps", "maybe", "just", "quickly"}))
                    ++v;
                // "Would it at all be possible to ...": "at all" only softens the frame.
                if (Word(k + 1, {"it"}) && Word(v, {"at"}) && Word(v + 1, {"all"}) && Word(v + 2, {"be"})) {
                    v += 2;
                    softened = v;
                }
                // "Would you care to show me ...": read by what follows "to".
                if ((Word(k, {"would", "will"}) && Word(v, {"care", "like"}) && Word(v + 1, {"to"})) ||
                    (Word(k, {"do", "would"}) && Word(v, {"want"}) && Word(v + 1, {"to"})))
                    v += 2;
                if (Word(v, {"be"}) && Word(v + 1, {"able", "capable"}) && Word(v + 2, {"to", "of"})) {
                    // "Will you be able to show me ...?": what it will manage
                    // some day ("Would you be able to ...?" asks now).
                    told = Word(k, {"will"});
                    v += 3;
                }
                else if (Word(k, {"do", "does"}) && Word(v, {"have"}) && Word(v + 1, {"the", "a", "any"}) &&
                         Word(v + 2, {"ability", "capability", "power", "means", "option", "permission", "way",
                                      "feature", "function", "tool", "skill"}) &&
                         Word(v + 3, {"to"}))
                    v += 4, told = true;
                else if (Word(k, {"do", "does"}) && Word(v, {"know"}) && Word(v + 1, {"how"}) && Word(v + 2, {"to"}))
                    v += 3;
                else if (Word(k, {"do"}) && Word(v, {"think", "suppose", "reckon", "guess"}))
                    continue;  // "Do you think you could ...": read at its own "you"
                // "Do you know what time it is?" asks to be told, as "you
                // wouldn't happen to know what time it is?" does ("Do you
                // know what files you can send?" asks about the assistant).
                else if (Word(k, {"do"}) && Word(k + 1, {"you", "u"}) && Word(v, {"know"}) &&
                         Word(v + 1, {"what", "what's", "when", "where", "which", "who", "whether", "if"}) &&
                         m_youForms[std::min(e, v + 8)] == m_youForms[v + 2] && !YouWithin(v + 2, std::min(e, v + 8)))
                    continue;
                else if (Word(v, {"be"})) {
                    // "Would you be so kind as to ...", "be willing to ...": read by what follows "to".
                    const size_t be = v;
                    size_t to = v + 1;
                    while (to < v + 6 && to < e && !Word(to, {"to"}))
                        ++to;
                    if (!Word(to, {"to"}))
                        continue;
                    v = to + 1;
                    softened = AfterSoftener(be + 1);
                    // "Would it be wise to run ...?": how doing it would go, asked about.
                    told = Word(k + 1, {"it"}) && question && ItIsWordTo(k + 2) < e &&
                           !Word(AfterSoftener(be + 1), {"possible", "ok", "okay", "fine", "alright", "feasible",
                                                         "convenient"});
                }
                verb = v;
                // "Would Vindi be able to ...?", "Could Vindi ...?": about the assistant, not asked of it.
                // "Do you show the front door?" asks what it does: no one asks a thing done so.
                told = told || Word(k + 1, {"vindi"}) ||
                       (Word(k, {"do", "does"}) && Word(k + 1, {"you", "u", "vindi"}) && question && v < e &&
                        !m_t[v].name && IsRequestVerb(W(v)) && !Word(v, {"do", "what", "which", "let", "please"}) &&
                        !Word(v - 1, {"to"}));
            } else if (clauseStart && question && Word(k, {"can", "could"}) && Word(k + 1, {"your"}) &&
                       SamePiece(k, k + 3)) {
                verb = k + 3;  // "Can your plug-ins send recordings?"
            } else if (clauseStart && Word(k, {"can", "could", "may", "would", "will", "am", "are"}) &&
                       Word(k + 1, {"one", "anyone", "people", "someone", "i", "we"}) &&
                       AskYouTo(Word(k + 2, {"be"}) && Word(k + 3, {"able"}) && Word(k + 4, {"to"}) ? k + 5
                                : Word(k + 2, {"able", "allowed", "permitted"}) && Word(k + 3, {"to"}) ? k + 4
                                                                                                  : k + 2) < e) {
                // "Can one ask you to ...", "Would I be able to get you to ...", "Can I use you to ..."
                verb = AskYouTo(Word(k + 2, {"be"}) && Word(k + 3, {"able"}) && Word(k + 4, {"to"}) ? k + 5
                                : Word(k + 2, {"able", "allowed", "permitted"}) && Word(k + 3, {"to"}) ? k + 4
                                                                                                  : k + 2);
            } else if (Word(k, {"way", "chance"}) && Word(k + 1, {"to"}) && AskYouTo(k + 2) < e) {
                verb = AskYouTo(k + 2);  // "Any way to get you to ...?": read by what it asks of
            } else if (question && Word(k, {"vindi's", "your"}) &&
                       (Word(k + 2, {"can", "could"}) || Word(k + 3, {"can", "could"}))) {
                // "Vindi's camera can show ..., right?": what a part of it can do, checked.
                verb = Word(k + 2, {"can", "could"}) ? k + 3 : k + 4;
                told = true;
            } else if (wonderingIf(k)) {
                verb = Word(k + 1, {"you'd", "youd"}) ? k + 2 : k + 3;
                // "I wonder if you can ..." asks what it can do; "... if you
                // could ..." asks politely, read by its object.
                told = Word(k + 2, {"can"});
            } else if (Word(k, {"chance", "way", "possibility"}) && Word(k + 1, {"you", "vindi"}) &&
                       Word(k + 2, {"can", "could", "might"})) {
                verb = k + 3;
            } else if (clauseStart && Word(k, {"what", "which"}) && !Word(k + 1, {"is", "are", "was", "time", "date", "day"}) &&
                       ((Word(k + 1, {"can", "could", "will"}) && Word(k + 2, {"you", "vindi"})) ||
                        (Word(k + 2, {"can", "could", "will", "are"}) && Word(k + 3, {"you", "vindi"})) ||
                        (Word(k + 3, {"can", "could", "will", "are"}) && Word(k + 4, {"you", "vindi"})))) {
                // "What programs can you run?", "Which files are you able to send?"
                verb = k + 1;
                told = true;
            } else if (clauseStart && question && Word(k, {"what", "which"}) &&
                       !Word(k + 1, {"is", "are", "was", "time", "date", "day"}) &&
                       HabitAsked(Word(k + 1, {"do", "does"}) ? k + 1 : Word(k + 2, {"do", "does"}) ? k + 2 : k + 3)) {
                // "What format do you send recordings in?", "Which files does
                // Vindi list?": how it goes about its doing, asked.
                verb = k + 1;
                told = true;
            } else if (clauseStart && Word(k, {"what", "which"}) && Word(k + 1, {"can", "could", "should", "do"}) &&
                       Word(k + 2, {"i", "we"}) &&
                       (Word(k + 3, {"you", "u", "vindi"}) || Word(k + 4, {"you", "u", "vindi"}) ||
                        Word(k + 5, {"you", "u", "vindi"}))) {
                verb = k + 3;  // "What can I ask you to do?", "What do I use you for?"
                told = true;
            } else if (clauseStart && question && Word(k, {"where", "when", "why"}) && Word(k + 1, {"do", "does"}) &&
                       Word(k + 2, {"you", "u", "vindi"}) && k + 3 < e && !m_t[k + 3].name && IsRequestVerb(W(k + 3))) {
                verb = k + 3;  // "Where do you send my new mail to?": how it goes about it, asked
                told = true;
            } else if (clauseStart && Word(k, {"how"}) && Word(k + 1, {"do", "does", "would", "can", "could"}) &&
                       Word(k + 2, {"you", "u", "vindi"})) {
                verb = k + 3;  // "How do you run programs?"
            } else if (clauseStart && Word(k, {"how"}) && Word(k + 1, {"many", "much", "good", "well", "often"}) &&
                       (Word(k + 2, {"can", "could", "are"}) || Word(k + 3, {"can", "could", "are"}))) {
                verb = k + 1;  // "How many alerts can you handle?", "How good are you at ...?"
                told = true;
            } else if (clauseStart && Word(k, {"are", "is"}) && Word(k + 1, {"you", "vindi"}) &&
                       Word(k + 2, {"good", "great", "bad", "any", "fast", "quick", "slow", "ok", "okay"}) &&
                       (Word(k + 3, {"at", "with"}) || Word(k + 4, {"at", "with"}))) {
                verb = k + 3;  // "Are you good at finding files?"
                told = true;
            } else if (clauseStart && Word(k, {"are", "is"}) && Word(k + 1, {"you", "vindi"}) && Word(k + 3, {"enough"}) &&
                       Word(k + 4, {"to"})) {
                verb = k + 5;  // "Are you smart enough to ...?"
            } else if (clauseStart && Word(k, {"are", "is", "were"}) && Word(k + 1, {"you", "u", "vindi", "it"}) &&
                       Word(Word(k + 2, {"even", "really", "actually", "also", "still", "ever"}) ? k + 3 : k + 2,
                            {"able", "capable", "allowed", "set", "designed", "built", "made", "meant", "programmed",
                             "equipped", "supposed", "permitted", "authorised", "authorized", "enabled",
                             "configured", "unable", "incapable", "going"})) {
                const size_t a = Word(k + 2, {"even", "really", "actually", "also", "still", "ever"}) ? k + 3 : k + 2;
                // "Is Vindi able to ...?" asks about the assistant, not of it;
                // so does "are you still able to ...?" of what it kept.
                told = !Word(a, {"able"}) || Word(k + 1, {"vindi", "it"}) || Word(k + 2, {"still"});
                // "Are you going to be able to ...?": what it will manage.
                if (Word(a, {"going"}) && !(Word(a + 1, {"to"}) && Word(a + 2, {"be"}) &&
                                            Word(a + 3, {"able", "capable", "allowed"})))
                    continue;
                for (size_t v = a + 1; v < a + 4 && v < e; ++v)
                    if (Word(v, {"to", "of"})) {
                        verb = v + 1;
                        break;
                    }
            } else if (clauseStart && Word(k, {"is", "would"}) && Word(k + 1, {"it"}) &&
                       Word(AfterSoftener(Word(AfterSoftener(k + 2), {"be"}) ? AfterSoftener(k + 2) + 1 : AfterSoftener(k + 2)),
                            {"possible", "ok", "okay", "fine", "safe", "hard", "easy", "difficult", "tricky"})) {
                // "Is it even possible ...", "would it really be possible ...".
                size_t v = AfterSoftener(k + 2);
                v = (Word(v, {"be"}) ? AfterSoftener(v + 1) : v) + 1;
                // "Is it hard for you to ...": how it goes, never a request;
                // "is it even possible ...?" doubts that it can be done at all.
                told = Word(v - 1, {"hard", "easy", "difficult", "tricky"}) || WordIn(k + 2, v, {"even", "ever"});
                softened = v;
                // ("Is it possible in principle for you to ...")
                if (Word(v, {"in"}) && Word(v + 1, {"principle", "theory", "general"}))
                    v += 2;
                if (Word(v, {"for"}) && Word(v + 1, {"you", "vindi"}))
                    v += 2;
                // "Is it okay for me to ask you to ...": read by what is asked, as "can I ask you to ..." is.
                if (Word(v, {"for"}) && Word(v + 1, {"me", "us"}) && Word(v + 2, {"to"}) && AskYouTo(v + 3) < e)
                    verb = AskYouTo(v + 3);
                else if (Word(v, {"to"}))
                    verb = v + 1;
            } else if (clauseStart && question && Word(k, {"is", "was", "would"}) && Word(k + 1, {"it"}) &&
                       ItIsWordTo(k + 2) < e) {
                // "Is it slow to play ...?", "Would it be wise to run ...?": how doing it goes, asked about.
                verb = ItIsWordTo(k + 2);
                told = true;
            } else if (clauseStart && Word(k, {"you", "u"}) && k + 1 < e && m_t[k + 1].askingNegation) {
                // "You couldn't send me ..., could you?": read as "could you
                // send me ...?" is, by what it asks of.
                size_t v = k + 2;
                while (v < e && m_t[v].askingNegation)
                    ++v;
                while (Word(v, {"possibly", "just", "perhaps", "maybe", "quickly"}))
                    ++v;
                // ("you wouldn't happen to know what time it is?" asks to be told.)
                if (Word(v, {"know"}))
                    continue;
                verb = v;
            } else if ((Word(k, {"you", "u", "vindi", "you're", "youre", "you'll", "youll"}) ||
                        (Word(k, {"you'd", "youd"}) && (asksWhether(k - 1) ||
                                                         (k > s + 1 && ThinksOfIt(Word(k - 1, {"that"}) ? k - 2 : k - 1))))) &&
                       SamePiece(k, k + 1)) {
                // "I heard you can ...", "so you can ...?"
                size_t v = k + 1;
                if (Word(k, {"you", "u", "vindi"}) && Word(v, {"are", "were", "is"}))
                    ++v;
                // "You should be able to ...", "you'll be able to ...", "you
                // ought to be able to ...": what it will or ought to manage, told.
                bool futureAble = false;
                {
                    size_t b = v;
                    if (Word(k, {"you", "vindi"}) && Word(b, {"will", "would", "should", "might", "may", "must"}))
                        ++b;
                    else if (Word(k, {"you", "vindi"}) && Word(b, {"ought"}) && Word(b + 1, {"to"}))
                        b += 2;
                    // ("tell me whether you'd be able to ...": what it could manage, asked about.)
                    if (b > v || Word(k, {"you'll", "youll", "you'd", "youd"})) {
                        futureAble = Word(b, {"be"}) && Word(b + 1, {"able", "capable"}) && Word(b + 2, {"to", "of"});
                        if (futureAble)
                            v = b + 1;
                    }
                }
                // "the things you do", "the kind of things you handle"
                const bool things = k > s && Word(k - 1, {"things", "stuff"}) &&
                                    Word(k + 1, {"do", "handle", "support", "know"});
                // "You are capable of showing the hall", "you're allowed to
                // run ...": what it can or may do, told.
                const bool toldAble = !question && (v > k + 1 || Word(k, {"you're", "youre"})) &&
                                      Word(v, {"able", "capable", "allowed", "permitted"}) && Word(v + 1, {"to", "of"});
                // ("able for ..." as a learner of English writes it.)
                bool can = Word(k + 1, {"can", "could"}) ||
                           (Word(v, {"able", "capable"}) && Word(v + 1, {"to", "of", "for"})) ||
                           toldAble ||
                           (Word(k + 1, {"know"}) && Word(k + 2, {"how"})) ||
                           // ("You are knowing how to ...", as a learner writes it.)
                           (v > k + 1 && Word(v, {"knowing"}) && Word(v + 1, {"how"})) || things || futureAble;
                // "apparently you show people ...", "word is you play ...":
                // what it does, by hearsay; read only when hearsay stands before.
                // "Soon you will run programs", "you'll send files": what it will do.
                // "I doubt you'd actually run ...": what it would do, by what the owner thinks of it.
                // ("So you do run batch files after all": "do" only stresses it.)
                size_t did = AfterSoftener(Word(k, {"you", "u", "vindi"}) && Word(k + 1, {"will"}) ? k + 2
                                                  : Word(k, {"you", "u"}) && Word(k + 1, {"do"}) && k + 2 < m_t.size() &&
                                                            !m_t[k + 2].name && IsRequestVerb(W(k + 2)) &&
                                                            !Word(k + 2, {"do", "what", "which", "let", "please"})
                                                      ? k + 2
                                                      : k + 1);
                // "you always show me ...", "notice how you usually send ...":
                // what it does by habit.
                bool habitual = false;
                // ("you guys always send ...")
                if (Word(k, {"you", "u"}) && Word(did, {"guys", "folks", "lot"}))
                    did = AfterSoftener(did + 1);
                if (Word(k, {"you", "u", "vindi"}))
                    while (Word(did, {"always", "usually", "normally", "generally", "typically", "often", "sometimes",
                                      "rarely", "seldom", "frequently", "constantly", "invariably", "routinely"})) {
                        did = AfterSoftener(did + 1);
                        habitual = true;
                    }
                // "As usual you send me ...", "As always, you show ...", "Once again you ..."
                habitual = habitual || (k >= s + 2 && Word(k - 2, {"as", "like", "once"}) &&
                                        Word(k - 1, {"usual", "always", "ever", "again"}) &&
                                        FirstMeaningful(ClauseStart(k - 2)) == k - 2);
                const bool does = !can && Word(k, {"you", "u", "vindi", "you'll", "youll", "you'd", "youd"}) &&
                                  did < m_t.size() &&
                                  !m_t[did].name && IsRequestVerb(W(did)) &&
                                  !Word(did, {"do", "what", "what's", "which", "kindly", "please", "let", "go", "get"});
                if (!can && !does)
                    continue;
                size_t before = k > s && Word(k - 1, {"that"}) ? k - 1 : k;
                // "I read somewhere that you can ...", "I've heard from Ann you can ..."
                for (size_t b = before; b > s && b + 4 > before && SamePiece(b - 1, k); --b)
                    if (Word(b - 1, {"heard", "told", "read", "says", "said", "mentioned", "claims", "claim"})) {
                        before = b;
                        break;
                    }
                const bool heard =
                    (before > s && Word(before - 1, {"heard", "hear", "told", "read", "says", "said", "say", "know", "knew",
                                                    "think", "thought", "believe", "understand", "apparently",
                                                    "supposedly", "seems", "guess", "assume", "realise", "realize",
                                                    "realised", "realized", "claim", "claims", "mentioned", "saw",
                                                    "learned", "learnt", "noticed", "true", "sure", "idea", "aware",
                                                    "impression", "rumour", "rumor", "whether", "right",
                                                    "correct", "what", "things", "stuff", "wish", "gather",
                                                    "guessing", "assuming", "figure", "figured", "forgot",
                                                    "forgotten", "remember", "remembered", "doubt", "doubted",
                                                    "suspect", "suspected", "bet", "reckon", "imagine", "presume",
                                                    "expect", "daresay", "thinking", "notice", "see", "noticing"})) ||
                    // "I take it you can ...": what the owner takes for granted.
                    (before > s + 1 && Word(before - 1, {"it"}) && Word(before - 2, {"take"})) ||
                    // "It's great that you can ...", "I love that you can ...": glad of it, in one clause.
                    (before > s && SamePiece(before - 1, k) &&
                     Word(before - 1, {"great", "nice", "cool", "good", "amazing", "awesome", "glad", "happy",
                                       "impressive", "neat", "handy", "useful", "wonderful", "brilliant", "fantastic",
                                       "love", "like"}));
                const bool polite = Word(before - 1, {"whether"}) && Word(k + 1, {"could", "would"}) &&
                                    before >= 2 && Word(before - 2, {"wonder", "wondering"});
                // "Do you think you could ...?" asks as "could you" does: read
                // by what it asks of.
                // "I hope you can ...": read by what it hopes for, as a question is.
                const bool asking = Word(k + 1, {"could", "can"}) && before >= 1 &&
                                    ((Word(before - 1, {"think", "suppose", "reckon", "guess"}) &&
                                      ((before >= 3 && Word(before - 2, {"you", "u"}) && Word(before - 3, {"do"})) ||
                                       // "Think you could ...?", the "do you" left out
                                       (FirstMeaningful(ClauseStart(before - 1)) == before - 1 && question) ||
                                       // "I don't suppose you could ...?"
                                       (before >= 2 && m_t[before - 2].askingNegation))) ||
                                     Word(before - 1, {"hope", "hopefully"}));
                // "hi vindi could you ...": Vindi is called, not talked about.
                if (Word(k, {"vindi"}) && Word(k + 2, {"you", "u"}))
                    continue;
                if (does) {
                    // Without hearsay, told of things in general only ("you
                    // send files to people"); "you run "x.bat" now" stands.
                    // ("the programs you run", "the file you send every week": a clause on a thing.)
                    told = Hearsay(s, before);
                    const bool opens = clauseStart || (k == f + 1 && Word(f, {"soon", "someday", "eventually", "later",
                                                                             "sometimes", "usually", "often"}));
                    // "ever since the update you show me ...", "lately you
                    // send me ...": what it has taken to doing, told.
                    told = told || (!question && SinceOrLately(ClauseStart(k), k));
                    told = told || ((!question || Word(k - 1, {"how"})) && habitual &&
                                    (opens || Word(k - 1, {"how", "that", "usual", "always", "ever", "again"})));
                    // "Occasionally you run ...", "At times you take ...": how
                    // often it does it, told.
                    told = told || (!question && k == f + 1 &&
                                    Word(f, {"occasionally", "mostly", "sometimes", "usually", "often", "normally",
                                             "generally", "typically", "rarely", "seldom", "always", "frequently"})) ||
                           (!question && k == f + 2 && Word(f, {"at"}) && Word(f + 1, {"times"}));
                    if (!told && (!opens || (!OnThingsInGeneral(did, std::min(e, did + kReach)) &&
                                             !InGeneral(did, std::min(e, did + kReach)))))
                        continue;
                    verb = did;
                    StopSentence(LineRefusal::HYPOTHETICAL, k, verb);
                    return;
                } else {
                    // "you can ...?" opening its clause ("interesting, you can ...?") checks.
                    told = (heard && !polite && !asking) ||
                           ((k <= f || (k > s && (m_t[k - 1].closing == ',' || m_t[k - 1].closing == ':')) ||
                             (k == f + 1 && Word(f, {"omg", "wow", "oh", "ah", "whoa", "woah", "huh", "hmm", "interesting",
                                                     "cool", "nice", "really", "seriously", "wait"}))) &&
                            question) ||
                           // "so u can show the hall": drawn from what was said, no asking
                           (k <= f && k > s && Word(k - 1, {"so"}) && Word(k + 1, {"can", "could"})) || futureAble ||
                           toldAble ||
                           // "In principle you could run "x.bat"?": asked of things in general.
                           (question && InGeneral(s, std::min(e, k + kReach)));
                }
                if (!told && !asking)
                    continue;
                verb = asking && !told ? k + 2 : k + 1;
            }
            if (verb >= e)
                continue;
            const size_t reach = std::min(e, verb + kReach);
            // The words that say it is only asked stand close before it too.
            const size_t near = k > s + kReach ? k - kReach : s;
            if (told || OnThingsInGeneral(verb, reach) || InGeneral(softened, reach) ||
                (CuriousBefore(near, k) && !ForTheOwner(verb, reach))) {
                StopSentence(LineRefusal::HYPOTHETICAL, k, verb);
                return;
            }
        }
    }

    // A late cue row refuses the line once the passes before it have read
    // it: their reason stands, save talk of a sentence ("Wondering: can you
    // ...?" is refused for the label).
    void LateCue()
    {
        const CueReading::Late& late = m_cues.late;
        if (late.refusal == LineRefusal::NONE)
            return;
        size_t first = 0, last = 0;
        while (first < m_t.size() && m_t[first].end <= late.words.begin)
            ++first;
        for (last = first; last + 1 < m_t.size() && m_t[last + 1].begin < late.words.end;)
            ++last;
        if (first < m_t.size())
            Refuse(late.refusal, first, last, late.rule.c_str());
    }

    const std::string& m_line;
    const std::string& m_asWritten;
    const CueReading& m_cues;
    std::vector<Token> m_t;
    std::function<bool()> m_timeUp;
    bool m_outOfTime = false;
    RequestJudgement m_result;
    // Found once by Index().
    std::vector<size_t> m_pieceStart, m_sentenceStart, m_pieceEnd, m_sentenceEnd, m_meaningful;
    std::vector<size_t> m_names, m_yous, m_youForms, m_reasons;  // counts before each token
    mutable std::vector<size_t> m_facts[kFacts];                  // found on first need
    // Where what stops the whole line was found, in bytes of the line.
    size_t m_refusalAt = static_cast<size_t>(-1);
    // A time was told in a statement of its own ("the meeting is at ten").
    bool m_toldTime = false;
    // The reason given so far is a stopped sentence's, not the whole line's.
    bool m_sentenceReason = false;
    size_t m_reasonSentence = 0;
    // By sentence: why it was stopped as talk about the assistant or the
    // past, NONE when it was not.
    std::vector<LineRefusal> m_talkKind;
};

} // namespace

bool RequestJudgement::PartMayAct(size_t begin, size_t end) const
{
    if (lineRefusal != LineRefusal::NONE)
        return false;
    // The spans are in order and apart: only the last one that begins before
    // `end` can reach into the part.
    auto after = std::upper_bound(stopped.begin(), stopped.end(), end,
                                  [](size_t value, const Span& s) { return value <= s.begin; });
    return after == stopped.begin() || std::prev(after)->end <= begin;
}

RequestJudgement JudgeRequestLine(const std::string& line, const std::function<bool()>& timeUp)
{
    // The cue rows first: their frames blank words no pass may read as a
    // cue, and a cue that stops the whole line decides it.
    const CueReading cues = ReadCues(line, BuiltInCueRows(), timeUp);
    // (A line whose time ran out amid its cues is refused unread, as the passes refuse it.)
    const std::function<bool()> spent = [] { return true; };
    RequestJudgement judged = JoinCueStops(Judge(cues.masked, line, cues, cues.outOfTime ? spent : timeUp).Run(), cues);
    if (cues.masked != line)
        judged.withoutFrames = WithoutBlanks(cues.masked);
    return judged;
}

namespace {

// A linkage's word as the line wrote it: without the brackets of a word left
// out, nor the dictionary's ".n"/".v" mark.
std::string AsWritten(const std::string& word)
{
    std::string w = word;
    if (w.size() >= 2 && w.front() == '[' && w.back() == ']')
        w = w.substr(1, w.size() - 2);
    const size_t dot = w.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < w.size() && w.size() - dot <= 3 && w.front() != '"' &&
        w.front() != '(' && std::islower(static_cast<unsigned char>(w[dot + 1])))
        w.erase(dot);
    return w;
}

}  // namespace

bool DropsDecidingWord(const std::vector<std::string>& linkageWords)
{
    // The sentence put back together, to see the frames its words stand in:
    // "couldn't" in "You couldn't send me ..., could you?" asks.
    std::string sentence;
    std::vector<size_t> at(linkageWords.size(), std::string::npos);
    for (size_t k = 0; k < linkageWords.size(); ++k) {
        const std::string w = AsWritten(linkageWords[k]);
        if (w.empty() || w == "LEFT-WALL" || w == "RIGHT-WALL")
            continue;
        const bool mark = w.size() == 1 && std::strchr(".,;:!?", w[0]) && w[0] != '\0';
        if (!mark && !sentence.empty())
            sentence += ' ';
        at[k] = sentence.size();
        sentence += w;
    }
    const std::vector<RequestJudgement::Span> asking = ReadCues(sentence).asking;
    auto asks = [&](size_t at) {
        return std::any_of(asking.begin(), asking.end(), [at](const RequestJudgement::Span& s) { return s.begin <= at && at < s.end; });
    };
    for (size_t k = 0; k < linkageWords.size(); ++k) {
        const std::string& word = linkageWords[k];
        if (word.size() < 3 || word.front() != '[' || word.back() != ']')
            continue;
        if (at[k] != std::string::npos && asks(at[k]))
            continue;
        std::string w = Lower(word.substr(1, word.size() - 2));
        // A name given in quotes or brackets is what the request is about:
        // a reading without it reads another request.
        if (w.size() > 1 && (w.front() == '"' || w.front() == '('))
            return true;
        while (!w.empty() && std::strchr(".,;:!?\"'", w.back()) && w.back() != '\0')
            w.pop_back();
        while (!w.empty() && std::strchr("\"'(", w.front()))
            w.erase(0, 1);
        if (IsNegation(w) || IsReportingVerb(w) || IsAgainst(w) || OneOf(w, {"if", "unless", "until", "till"}))
            return true;
    }
    return false;
}

bool OpensQuotedMail(const std::string& line)
{
    std::string l = Lower(line);
    size_t b = l.find_first_not_of(" \t"), e = l.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    l = l.substr(b, e + 1 - b);
    // "-----Original Message-----", "---------- Forwarded message ---------"
    if (l.compare(0, 3, "---") == 0 || l.compare(0, 3, "___") == 0)
        return l.find("original message") != std::string::npos || l.find("forwarded message") != std::string::npos;
    if (l.compare(0, 23, "begin forwarded message") == 0)
        return true;
    // "On Mon, 3 Mar 2025 at 10:00, Bob <bob@example.com> wrote:"
    auto ends = [&l](const char* tail) {
        size_t n = std::strlen(tail);
        return l.size() >= n && l.compare(l.size() - n, n, tail) == 0;
    };
    return (l.compare(0, 3, "on ") == 0 || l.compare(0, 3, "am ") == 0) && (ends("wrote:") || ends("writes:"));
}

const char* RefusalReasonText(LineRefusal refusal)
{
    switch (refusal) {
    case LineRefusal::DECLINED:
        return "it asks for something not to be done";
    case LineRefusal::CANCELLED:
        return "it takes the request back";
    case LineRefusal::CONDITION:
        return "it asks for it only on a condition, which I cannot wait for or check";
    case LineRefusal::LATER:
        return "it asks for it at a later time, and I carry out a request only at once";
    case LineRefusal::REPORTED:
        return "it gives someone else's words, and I act only on your own requests";
    case LineRefusal::PAST:
        return "it asks about what was done, not for something to be done now";
    case LineRefusal::HYPOTHETICAL:
        return "it asks about what could be or what I am able to do, not for something to be done now";
    case LineRefusal::STATEMENT:
        return "it tells me something, and asks for nothing to be done";
    case LineRefusal::TOO_LONG:
        return "it is too long for me to read within the time one request may take";
    case LineRefusal::NONE:
        break;
    }
    return "";
}
