// Finding the request inside a line that says more than the request.
#include "parser/tokenize/request_parts.h"

#include "parser/tokenize/line_tokens.h"

#include <cctype>
#include <cstring>
#include <unordered_set>

namespace {

// A token as the finder reads it: the tokens of the one cut of the line
// that white space does not part (a word with the marks after it, "x.bat",),
// so that "Text" is what was written there; a name and a dash stand alone.
struct Token {
    size_t begin, end;    // in the line
    bool name;            // a quoted or bracketed name: never cut, never a word of ours
    const std::string* word;  // its word in the line's cut; empty for a name or marks alone
    size_t wordEnd;       // where that word's bytes end: the marks after it follow
    bool endsSentence;    // ends with ".", "?", "!" or ";" (a "." that no initial or title keeps)
    bool endsPiece;       // ends with ",", ":" or is a dash
};

bool IsDash(const std::string& line, const LineToken& t)
{
    return t.punctuation && (line[t.begin] == '-' || static_cast<unsigned char>(line[t.begin]) == 0xe2);
}

// The tokens point into `cut`, which must outlive them.
std::vector<Token> Tokens(const std::string& line, const std::vector<LineToken>& cut)
{
    static const std::string kNoWord;
    std::vector<Token> tokens;
    for (size_t k = 0; k < cut.size(); ++k) {
        const LineToken& t = cut[k];
        const bool apart = k == 0 || !Glued(cut, k) || t.name || cut[k - 1].name || IsDash(line, t) ||
                           IsDash(line, cut[k - 1]);
        if (apart)
            tokens.push_back({t.begin, t.end, t.name, &kNoWord, t.end, false, false});
        Token& g = tokens.back();
        g.end = t.end;
        if (!t.name && !t.punctuation && g.word->empty()) {
            g.word = &t.word;
            g.wordEnd = t.end;
        }
        g.endsSentence = EndsSentence(t) || (t.punctuation && t.word == ";");
        g.endsPiece = t.punctuation && (t.word == "," || t.word == ":");
    }
    return tokens;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsPunct(char c) { return std::strchr(".,;:!?", c) != nullptr && c != '\0'; }

bool OneOf(const std::string& word, std::initializer_list<const char*> list)
{
    for (const char* item : list)
        if (word == item)
            return true;
    return false;
}

struct Range {
    size_t first, last;  // tokens [first, last)
    bool empty() const { return first >= last; }
};

// A sentence of more pieces than this is tried in runs of at most
// kShortRun pieces: every run of a long one would cost the square of its
// length, and a request is seldom more than a few clauses.
constexpr size_t kAllRunsUpTo = 8;
constexpr size_t kShortRun = 3;

class Finder {
public:
    Finder(const std::string& line, const std::vector<LineToken>& cut,
           const std::function<bool(const std::string&)>& isWord, const std::function<bool(size_t, size_t)>& keep,
           const std::function<bool()>& timeUp)
        : m_line(line), m_isWord(isWord), m_keep(keep), m_timeUp(timeUp), m_tokens(Tokens(line, cut))
    {
    }

    std::vector<RequestPart> Parts()
    {
        PossessiveAfterName();
        std::vector<Range> sentences = Split(Range{0, m_tokens.size()}, true);
        TakenUpAgain(sentences);
        CommandBeforeQuestion(sentences);
        // Once the parts are all there nothing more is looked at.
        for (const Range& sentence : sentences) {
            if (Done())
                break;
            if (sentences.size() > 1)
                Emit(sentence);
            AfterWhatIsKeptBack(sentence);
            DoThatThing(sentence);
            Variants(sentence);
            std::vector<Range> pieces = Split(sentence, false);
            if (pieces.size() < 2)
                continue;
            // "forward me, with immediate effect, any mail from ...": the
            // request read without a short aside set off by commas.
            for (size_t k = 1; k + 1 < pieces.size() && k < 4 && !Done(); ++k)
                if (pieces[k].last - pieces[k].first <= 4 && !m_tokens[pieces[k].first].name &&
                    OneOf(WordAt(pieces[k].first), {"with", "at", "in", "as", "for", "by", "without"}))
                    EmitWithout(Range{pieces[0].first, pieces.back().last}, pieces[k]);
            // Longer runs of pieces first: they keep more of the request.
            size_t longest = pieces.size() <= kAllRunsUpTo ? pieces.size() - 1 : kShortRun;
            for (size_t length = longest; length >= 1 && !Done(); --length)
                for (size_t start = 0; start + length <= pieces.size() && !Done(); ++start) {
                    Range run{pieces[start].first, pieces[start + length - 1].last};
                    Emit(run);
                    Variants(run);
                }
        }
        return m_parts;
    }

private:
    // "Don't run "X" but run "Z"": when the caller keeps back the start of a
    // sentence, what follows it within the sentence may be the request.
    void AfterWhatIsKeptBack(Range sentence)
    {
        if (!m_keep)
            return;
        const size_t end = m_tokens[sentence.last - 1].end;
        for (size_t k = sentence.first + 1; k < sentence.last && !Done(); ++k)
            if (!m_keep(m_tokens[k - 1].begin, m_tokens[k - 1].end) && m_keep(m_tokens[k].begin, end)) {
                Emit(Range{k, sentence.last});
                return;
            }
    }

    bool Full() const { return static_cast<int>(m_parts.size()) >= kMaxRequestParts; }
    // The caller's time is asked now and then: every run costs little.
    bool Done()
    {
        if (Full())
            return true;
        if (m_timeUp && (++m_steps & 63) == 0 && m_timeUp())
            m_stopped = true;
        return m_stopped;
    }

    std::string Text(size_t token) const
    {
        return m_line.substr(m_tokens[token].begin, m_tokens[token].end - m_tokens[token].begin);
    }
    // The readers look a few words ahead ("in the book"): past the line's
    // last token there is no word.
    const std::string& WordAt(size_t token) const
    {
        static const std::string kNone;
        return token < m_tokens.size() ? *m_tokens[token].word : kNone;
    }

    // Sentences end after ".", "!", "?" or ";"; the pieces of a sentence after
    // ",", ":" or a dash (of any kind) standing alone.
    std::vector<Range> Split(Range range, bool sentences) const
    {
        std::vector<Range> out;
        size_t start = range.first;
        for (size_t i = range.first; i < range.last; ++i) {
            const bool end = sentences ? m_tokens[i].endsSentence : m_tokens[i].endsPiece;
            if (end) {
                out.push_back({start, i + 1});
                start = i + 1;
            }
        }
        if (start < range.last)
            out.push_back({start, range.last});
        return out;
    }

    // The words that join a piece to the one before it.
    Range WithoutJoiner(Range r) const
    {
        while (!r.empty() && OneOf(WordAt(r.first), {"so", "and", "but", "then", "also", "therefore", "thus", "hence",
                                                     "anyway", "ok", "okay", "oh", "well", "now", "um", "umm", "uh", "erm", "er", "hmm"}))
            ++r.first;
        return r;
    }

    // Where a reason or a circumstance after the request begins.
    size_t TrailingClause(Range r) const
    {
        // "I want my unread mail if "Bob" writes": the judgement reads no
        // request verb in the owner's wish, so a condition or a time after it
        // is not seen to hold it back; the wish is never cut from it.
        if (r.first + 1 < r.last &&
            ((OneOf(WordAt(r.first), {"i", "we"}) && OneOf(WordAt(r.first + 1), {"want", "need"})) ||
             (WordAt(r.first) == "i'd" && OneOf(WordAt(r.first + 1), {"like", "love"}))))
            return r.last;
        for (size_t i = r.first + 2; i < r.last; ++i) {
            std::string w = WordAt(i);
            if (OneOf(w, {"because", "since", "as", "while", "so", "if", "when", "whenever", "before", "after", "until",
                          "till", "unless", "although", "though", "once", "cause", "cos", "coz", "thanks", "thank",
                          "cheers", "regards"}))
                return i;
            if (w == "in" && i + 1 < r.last && WordAt(i + 1) == "case")
                return i;
            // "... anyway": a last word that only shrugs.
            if (OneOf(w, {"anyway", "anyhow", "regardless"}) && i + 1 == r.last)
                return i;
            // "... for "Ann Lee" in the book now?", "... in there": where the
            // data is kept, no part of what is asked.
            if (w == "in" && i + 1 < r.last &&
                (OneOf(WordAt(i + 1), {"there", "here"}) ||
                 (OneOf(WordAt(i + 1), {"the", "your", "my"}) &&
                  (OneOf(WordAt(i + 2), {"book", "contacts", "directory"}) ||
                   (WordAt(i + 2) == "address" && WordAt(i + 3) == "book")))))
                return i;
            // "... the file "Q3.ppt" I need it for the flight": the speaker's
            // own clause after a name, no comma between.
            if (m_tokens[i - 1].name && OneOf(w, {"i", "i'm", "im", "i'll", "ill", "i've", "i'd", "we", "we're"}))
                return i;
            // "... and I'll see", "... and we can talk": the speaker's own plan after it.
            if (w == "and" && i + 1 < r.last &&
                OneOf(WordAt(i + 1), {"i", "i'll", "ill", "i'm", "im", "we", "we'll", "i've", "i'd"}))
                return i;
        }
        return r.last;
    }

    // The request inside a polite frame: the token it begins at, else none.
    // `gerund` or `past` says its verb is to be put back ("sending", "sent").
    size_t Framed(Range r, bool& gerund, bool& past) const
    {
        gerund = false;
        past = false;
        size_t limit = r.first + 9 < r.last ? r.first + 9 : r.last;
        for (size_t i = r.first; i + 1 < limit; ++i) {
            std::string w = WordAt(i), next = WordAt(i + 1);
            // "I'd like you to", "please be so kind as to", "are you able to",
            // "is it possible for you to", "I'd like to hear ...".
            // ("For you to run ..., you need ..." is a purpose, no frame.)
            if (next == "to" && OneOf(w, {"you", "as", "able", "enough", "like", "want", "love", "wish", "need", "forget"}) &&
                !(w == "you" && i == r.first + 1 && WordAt(r.first) == "for"))
                return i + 2;
            // "I would ask that you now show me ...", "I request that you send ...".
            if (w == "that" && i > r.first && OneOf(WordAt(i - 1), {"ask", "request", "asking", "requesting"}) &&
                OneOf(next, {"you", "u"}) && i + 2 < r.last) {
                size_t at = i + 2;
                while (at + 1 < r.last && OneOf(WordAt(at), {"now", "kindly", "please", "just", "promptly"}))
                    ++at;
                return at;
            }
            // "I need you show me ...": the "to" left out, as learners write it.
            if ((w == "you" || w == "u") && i > r.first && OneOf(WordAt(i - 1), {"need", "want"}) &&
                OneOf(next, {"send", "show", "run", "execute", "tell", "notify", "alert", "give", "forward", "take",
                             "play", "list", "mail"}))
                return i + 1;
            // "I wonder if you could ...", "I'd be grateful if you would ...".
            // "Do you think you could ...", "Think you could ...?"
            if ((w == "you" || w == "u") && OneOf(next, {"could", "would", "can", "will", "might"}) && i > r.first &&
                OneOf(WordAt(i - 1), {"if", "whether", "think", "reckon", "suppose", "guess"}))
                return i + 2;
            // "You couldn't send me ..., could you?", "you wouldn't happen to
            // know ...": a request put as a guess it will not be done.
            if ((w == "you" || w == "u") && i == r.first &&
                OneOf(next, {"couldn't", "couldnt", "wouldn't", "wouldnt", "can't", "cant", "won't", "wont"}) &&
                i + 2 < r.last)
            {
                if (WordAt(i + 2) != "happen" || i + 4 >= r.last || WordAt(i + 3) != "to")
                    return i + 2;
                return i + 4;
            }
            // "I'd appreciate it if you'd send me ...", "if you'd kindly ...".
            if (OneOf(w, {"you'd", "youd"}) && i > r.first && OneOf(WordAt(i - 1), {"if", "whether"}))
                return OneOf(next, {"kindly", "please", "just"}) ? i + 2 : i + 1;
            // "would you mind sending ...", "do you mind ...", "mind sending ...?".
            if (w == "mind" && (i == r.first || WordAt(i - 1) == "you")) {
                gerund = true;
                size_t at = i + 1;  // "would you mind terribly sending ..."
                while (at + 1 < r.last && OneOf(WordAt(at), {"terribly", "awfully", "very", "much", "just", "quickly"}))
                    ++at;
                return at;
            }
            // "if you don't mind send me ...": the request follows the frame.
            if (w == "mind" && i >= r.first + 2 && OneOf(WordAt(i - 1), {"don't", "dont"}) && WordAt(i - 2) == "you")
                return i + 1;
            // "It'd be great if you sent me ...", "I'd be grateful if you ran
            // ...": a wish put politely, its verb in the past.
            if (w == "if" && OneOf(next, {"you", "u"}) && i + 2 < r.last && !Unpast(WordAt(i + 2)).empty()) {
                bool pleased = false;
                for (size_t b = i; b > r.first && b + 5 > i && !pleased; --b)
                    pleased = OneOf(WordAt(b - 1), {"grateful", "nice", "great", "lovely", "appreciate", "appreciated",
                                                    "helpful", "perfect", "wonderful", "brilliant", "kind", "fantastic",
                                                    "thankful"}) ||
                              // "It would help me a lot if you sent me ..."
                              (WordAt(b - 1) == "help" && b >= r.first + 2 &&
                               OneOf(WordAt(b - 2), {"would", "it'd", "itd"}));
                if (pleased) {
                    past = true;
                    return i + 2;
                }
            }
            // "Is it alright if you send me ...?"
            if (w == "if" && OneOf(next, {"you", "u"}) && i > r.first &&
                OneOf(WordAt(i - 1), {"alright", "ok", "okay", "fine"}) && i + 2 < r.last)
                return i + 2;
            // "go ahead and send me ...", "do me a favour and run ...".
            if (OneOf(w, {"ahead", "favour", "favor"}) && next == "and" && i + 2 < r.last && i > r.first &&
                OneOf(WordAt(i - 1), {"go", "a"}))
                return i + 2;
            // "You know how to send me ..., so do it now": the deed the
            // owner then asks for (the judgement says whether it is asked).
            if (w == "how" && next == "to" && i >= r.first + 2 && WordAt(i - 1) == "know" &&
                OneOf(WordAt(i - 2), {"you", "u"}) && i + 2 < r.last)
                return i + 2;
            // "Thank you in advance for sending me ...": thanks for what is asked now.
            if (w == "advance" && next == "for" && i > r.first && WordAt(i - 1) == "in" && i + 2 < r.last) {
                gerund = true;
                return i + 2;
            }
            // "how about sending me ...", "what about ...": the doing it proposes.
            if ((w == "how" || w == "what") && i == r.first && next == "about" && i + 2 < r.last) {
                gerund = true;
                return i + 2;
            }
            // "Why not send me ...?", "Why don't you show me ...?"
            if (w == "why" && i == r.first && next == "not")
                return i + 2;
            if (w == "why" && i == r.first && OneOf(next, {"don't", "dont"}) && i + 2 < r.last &&
                OneOf(WordAt(i + 2), {"you", "u"}))
                return i + 3;
            // "any chance of getting you to show me ...": what it is to do.
            if (w == "chance" && next == "of" && i + 4 < r.last && OneOf(WordAt(i + 2), {"getting", "having"}) &&
                OneOf(WordAt(i + 3), {"you", "u"}))
                return WordAt(i + 4) == "to" ? i + 5 : i + 4;
            // "any chance of you sending ...", "any chance you could ...".
            if (w == "chance" && next == "of") {
                gerund = true;
                return i + 2 < r.last && OneOf(WordAt(i + 2), {"you", "u"}) ? i + 3 : i + 2;
            }
            if (w == "chance" && OneOf(next, {"you", "u"}) && i + 2 < r.last &&
                OneOf(WordAt(i + 2), {"could", "can", "might", "would"}))
                return i + 3;
        }
        return r.last;
    }

    // The verb form the dictionary knows for an "-ing" word: "sending" ->
    // "send", "giving" -> "give", "running" -> "run".
    std::string Unending(const std::string& word) const
    {
        if (word.size() < 5 || word.compare(word.size() - 3, 3, "ing") != 0)
            return std::string();
        std::string base = word.substr(0, word.size() - 3);
        if (m_isWord(base))
            return base;
        if (m_isWord(base + "e"))
            return base + "e";
        size_t n = base.size();
        const bool doubled = n >= 2 && base[n - 1] == base[n - 2];
        if (doubled && m_isWord(base.substr(0, n - 1)))
            return base.substr(0, n - 1);
        // A verb only a plug-in's own words know ("stopping", "alerting"):
        // a doubled last letter is one letter of the verb unless English
        // doubles it anyway ("calling", "passing").
        if (std::isalpha(static_cast<unsigned char>(base[n - 1])))
            return doubled && !std::strchr("lsfz", base[n - 1]) ? base.substr(0, n - 1) : base;
        return std::string();
    }

    // The verb form the dictionary knows for a past one: "sent" -> "send",
    // "showed" -> "show", "executed" -> "execute", "notified" -> "notify".
    std::string Unpast(const std::string& word) const
    {
        static const char* const kIrregular[][2] = {{"sent", "send"}, {"ran", "run"}, {"took", "take"}, {"gave", "give"},
                                                    {"told", "tell"}, {"let", "let"}, {"got", "get"}, {"put", "put"}};
        for (const auto& pair : kIrregular)
            if (word == pair[0])
                return pair[1];
        const size_t n = word.size();
        if (n < 5 || word.compare(n - 2, 2, "ed") != 0)
            return std::string();
        if (word.compare(n - 3, 3, "ied") == 0 && m_isWord(word.substr(0, n - 3) + "y"))
            return word.substr(0, n - 3) + "y";
        const std::string base = word.substr(0, n - 2);
        if (m_isWord(base))
            return base;
        if (m_isWord(base + "e"))
            return base + "e";
        if (base.size() > 2 && base[base.size() - 1] == base[base.size() - 2] && m_isWord(base.substr(0, base.size() - 1)))
            return base.substr(0, base.size() - 1);
        return std::string();
    }

    // The request after a reason or an aside put before it with no comma:
    // "as the auditors are in notify me ...", "for what it's worth send me
    // ...": from the first word a request begins with, a few words on.
    size_t AfterFrontedClause(Range r) const
    {
        if (r.empty() || !OneOf(WordAt(r.first), {"as", "since", "because", "cos", "coz", "cause", "'cause", "seeing",
                                                   "given", "while", "whilst", "though", "although", "for", "now"}))
            return r.last;
        const size_t reach = r.first + 16 < r.last ? r.first + 16 : r.last;
        for (size_t i = r.first + 2; i < reach; ++i) {
            if (m_tokens[i].name)
                continue;
            // "... could you show me ...", "... I'd like you to ...".
            const std::string next = i + 1 < r.last ? WordAt(i + 1) : std::string();
            if ((OneOf(WordAt(i), {"could", "can", "would", "will"}) && OneOf(next, {"you", "u"})) ||
                (OneOf(WordAt(i), {"i'd", "id"}) && OneOf(next, {"like", "love"})))
                return i;
            if (!OneOf(WordAt(i), {"send", "show", "run", "execute", "tell", "notify", "alert", "let", "give",
                                   "forward", "take", "play", "listen", "stop", "please"}))
                continue;
            // "as they run ...", "for you to run ...": the clause's own verb, not a request.
            if (!m_tokens[i - 1].name &&
                OneOf(WordAt(i - 1), {"i", "you", "u", "we", "they", "he", "she", "to", "can", "could", "will",
                                      "would", "should", "must", "may", "might", "not", "don't", "didn't", "won't",
                                      "who", "that", "which", "i'll", "you'll", "we'll", "they'll", "people"}))
                continue;
            return i;
        }
        return r.last;
    }

    // The request after a greeting that no punctuation closes: "Hi Vindi
    // send me ...", "Good morning send me ...".
    Range WithoutGreeting(Range r) const
    {
        size_t i = r.first;
        if (i < r.last && WordAt(i) == "good" && i + 1 < r.last &&
            OneOf(WordAt(i + 1), {"morning", "afternoon", "evening", "day"}))
            i += 2;
        else if (i < r.last && OneOf(WordAt(i), {"hi", "hello", "hey", "dear", "greetings", "morning", "evening"}))
            i += 1;
        else
            return r;
        // The assistant's name, written with a capital.
        if (i < r.last && !m_tokens[i].name && std::isupper(static_cast<unsigned char>(m_line[m_tokens[i].begin])))
            ++i;
        return {i, r.last};
    }

    // "(I know you're busy) show me ...": an aside of words in brackets
    // before the request, not a bracketed name ("(C:\Temp)", "(Ann Lee)").
    bool LeadingAside(Range r) const
    {
        if (r.last - r.first < 2 || !m_tokens[r.first].name || m_tokens[r.first + 1].name)
            return false;
        const std::string text = Text(r.first);
        if (text.size() < 3 || text[0] != '(' || text.find(' ') == std::string::npos ||
            text.find_first_of("\\/:@") != std::string::npos)
            return false;
        // Only the writer's own aside: "(I know ...)", "(sorry)", "(yes, really)";
        // "(to Bob)", "(from the manual)" say whose the request is.
        const std::string first = Lower(text.substr(1, text.find_first_of(" ,)") - 1));
        if (!OneOf(first, {"i", "i'm", "im", "i've", "i'd", "we", "we're", "sorry", "yes", "yeah", "again", "really",
                           "ok", "okay", "you", "you're", "youre", "still", "promise", "urgent", "honestly", "seriously"}))
            return false;
        for (size_t k = 1; k < text.size(); ++k)
            if ((text[k - 1] == '(' || text[k - 1] == ' ') && std::islower(static_cast<unsigned char>(text[k])))
                return true;
        return false;
    }

    void Variants(Range r)
    {
        r = WithoutJoiner(r);
        Range greeted = WithoutGreeting(r);
        if (greeted.first != r.first) {
            Emit(greeted);
            r = greeted;
        }
        if (LeadingAside(r)) {
            r = WithoutJoiner({r.first + 1, r.last});
            Emit(r);
        }
        // "... - thanks!", "... thanks": the thanks after a request is no
        // part of it, and read with it they become its name.
        for (size_t i = r.first + 2; i < r.last; ++i)
            if (OneOf(WordAt(i), {"thanks", "thank", "thx", "thnx", "ty", "tia", "ta", "cheers", "regards"})) {
                r.last = i;
                while (!r.empty() && OneOf(Text(r.last - 1), {"-", "--", "\xe2\x80\x93", "\xe2\x80\x94"}))
                    --r.last;
                Emit(r);
                break;
            }
        AskedToTell(r);
        AskedAsHeld(r);
        // "Any idea what Ann Lee's cell number is?": the question it asks,
        // "what is Ann Lee's cell number".
        if (r.last - r.first > 5 && WordAt(r.first) == "any" && WordAt(r.first + 1) == "idea" &&
            OneOf(WordAt(r.first + 2), {"what", "which"}) && WordAt(r.last - 1) == "is" && !Full()) {
            const size_t begin = m_tokens[r.first + 3].begin, end = m_tokens[r.last - 2].end;
            const std::string text = WordAt(r.first + 2) + " is " + m_line.substr(begin, end - begin);
            if ((!m_keep || m_keep(m_tokens[r.first].begin, m_tokens[r.last - 1].end)) && m_seen.insert(text).second)
                m_parts.push_back({text, m_tokens[r.first].begin, m_tokens[r.last - 1].end});
        }
        // "I'll run the meeting; you run "x.bat" please": the request bid to
        // the assistant by name of person, read without it.
        if (r.last - r.first > 2 && OneOf(WordAt(r.first), {"you", "u"}) &&
            OneOf(WordAt(r.first + 1), {"run", "send", "show", "forward", "play", "take", "list", "mail", "email"})) {
            bool plea = false;
            for (size_t i = r.first + 2; i < r.last; ++i)
                plea = plea || OneOf(WordAt(i), {"please", "pls", "plz"});
            if (plea)
                Emit({r.first + 1, r.last});
        }
        // "could you tell me what the date is today?": the question it asks.
        if (r.last - r.first > 5 && OneOf(WordAt(r.first), {"can", "could", "would", "will"}) &&
            OneOf(WordAt(r.first + 1), {"you", "u"})) {
            size_t q = r.first + 2;
            while (q < r.first + 4 && OneOf(WordAt(q), {"please", "pls", "just", "kindly", "possibly"}))
                ++q;
            if (OneOf(WordAt(q), {"tell", "show"}))
                AskedToTell({q, r.last});
        }
        // "please could you ...": the question asks as well without its plea.
        if (r.last - r.first > 3 && WordAt(r.first) == "please" &&
            OneOf(WordAt(r.first + 1), {"could", "can", "would", "will"}))
            Emit({r.first + 1, r.last});
        Polite(r);
        size_t cut = TrailingClause(r);
        if (cut < r.last) {
            Emit({r.first, cut});
            Polite({r.first, cut});
        }
        // "show me the address you have for "Dave"": what the assistant
        // holds, said of the thing asked for, read without it.
        for (size_t i = r.first + 2; i + 2 < cut && i < r.first + 10; ++i)
            if (!m_tokens[i - 1].name && OneOf(WordAt(i), {"you", "u"}) &&
                OneOf(WordAt(i + 1), {"have", "keep", "hold", "store"}) && OneOf(WordAt(i + 2), {"for", "of", "on"})) {
                EmitWithout({r.first, cut}, Range{i, i + 2});
                break;
            }
        for (size_t i = r.first + 1; i < r.last; ++i)
            if (WordAt(i) == "please") {
                Emit({i, r.last});
                if (cut > i && cut < r.last)
                    Emit({i, cut});
                // "Tell me please what is ...": the request read without
                // the plea put inside it.
                if (i > r.first + 1 && i + 1 < r.last)
                    EmitWithout(r, i);
                break;
            }
        size_t fronted = AfterFrontedClause(r);
        if (fronted < r.last) {
            Emit({fronted, r.last});
            Polite({fronted, r.last});
        }
        // The request after its reason, no comma between: "I'm on the train
        // so send me my new mail".
        for (size_t i = r.first + 2; i + 1 < r.last; ++i)
            if (WordAt(i) == "so" && !OneOf(WordAt(i + 1), {"that", "i", "we", "you", "it", "he", "she", "they"})) {
                Emit({i + 1, r.last});
                break;
            }
    }

    // A frame inside a frame ("If you could be so kind as to show me ...")
    // is unwrapped a few times at most.
    void Polite(Range r, int depth = 0)
    {
        bool gerund = false, past = false;
        size_t at = Framed(r, gerund, past);
        if (at >= r.last)
            return;
        if (past) {
            Emit({at, r.last}, Unpast(WordAt(at)));
            return;
        }
        if (!gerund) {
            Emit({at, r.last});
            if (depth < 2)
                Polite({at, r.last}, depth + 1);
            return;
        }
        std::string verb = Unending(WordAt(at));
        if (verb.empty())
            return;
        Emit({at, r.last}, verb);
    }

    // Adds the text of the range (its first word replaced by `first` when
    // given), without the punctuation that would join it to a piece cut off.
    // "whats "tyler"s cell number": an "s" straight after a quoted name is
    // its possessive, written without the apostrophe.
    void PossessiveAfterName()
    {
        std::string text;
        size_t copied = 0;
        for (size_t i = 0; i + 1 < m_tokens.size(); ++i) {
            const Token& name = m_tokens[i];
            const Token& next = m_tokens[i + 1];
            if (!name.name || m_line[name.begin] != '"' || next.begin != name.end || next.name)
                continue;
            const std::string s = m_line.substr(next.begin, next.end - next.begin);
            if (s.empty() || (s[0] != 's' && s[0] != 'S') || (s.size() > 1 && !IsPunct(s[1])) || s.size() > 2)
                continue;
            text += m_line.substr(copied, name.end - copied) + "'";
            copied = name.end;
        }
        if (copied == 0 || Full() || (m_keep && !m_keep(0, m_line.size())))
            return;
        text += m_line.substr(copied);
        if (m_seen.insert(text).second)
            m_parts.push_back({text, 0, m_line.size()});
        // ... and without the assistant's name called before it.
        if (m_tokens.size() > 2 && !m_tokens[0].name && Lower(Text(0)).rfind("vindi", 0) == 0 && Text(0).size() <= 6) {
            const std::string rest = text.substr(m_tokens[1].begin);
            if (!Full() && m_seen.insert(rest).second)
                m_parts.push_back({rest, 0, m_line.size()});
        }
    }

    // "My new mail - send it to me", "The hall? Show it to me", "(C:\Projects):
    // show me the folders in there": the thing named first, then taken up
    // again by a word that stands for it after the request's verb, is read
    // with the thing in that word's place. Only the first few pieces of a
    // sentence, and a short question before a sentence, are looked at.
    void TakenUpAgain(const std::vector<Range>& sentences)
    {
        for (size_t n = 0; n < sentences.size() && !Done(); ++n) {
            const Range& sentence = sentences[n];
            std::vector<Range> pieces = Split(sentence, false);
            for (size_t k = 0; k + 1 < pieces.size() && k < 3 && !Done(); ++k) {
                TakenUp(pieces[k], Range{pieces[k + 1].first, sentence.last}, pieces[k + 1].last);
                TakenUp(pieces[k], pieces[k + 1], pieces[k + 1].last);
            }
            // "The hall? Show it to me now please"
            if (n + 1 < sentences.size() && pieces.size() == 1 && sentence.last - sentence.first <= 6 &&
                Text(sentence.last - 1).back() == '?') {
                const Range& next = sentences[n + 1];
                std::vector<Range> after = Split(next, false);
                TakenUp(sentence, next, after[0].last);
                TakenUp(sentence, after[0], after[0].last);
            }
            // "You know "Ann"'s number, so please send it to me", "Do you
            // have the address of "Bob"? Send it over", "I need "Zoe"'s
            // address, what is it?", "look up the number of "Ann" and send
            // it to me": the thing held or needed, taken up by the request.
            for (size_t k = 0; k < pieces.size() && k < 3 && !Done(); ++k) {
                size_t joined = pieces[k].last;
                const Range held = HeldThing(pieces[k], joined);
                if (held.empty())
                    continue;
                // ("You have "Ann"'s number, don't you? Send it to me": a tag
                // after it, the request in the sentence that follows.)
                const bool tagged = k + 2 == pieces.size() && pieces[k + 1].last - pieces[k + 1].first <= 3 &&
                                    Text(pieces[k + 1].last - 1).back() == '?';
                if (joined < pieces[k].last)
                    TakenUp(held, Range{joined, pieces[k].last}, pieces[k].last, true);
                else if (tagged && n + 1 < sentences.size())
                    TakenUp(held, sentences[n + 1], Split(sentences[n + 1], false)[0].last, true);
                else if (k + 1 < pieces.size())
                    TakenUp(held, Range{pieces[k + 1].first, sentence.last}, pieces[k + 1].last, true);
                else if (n + 1 < sentences.size() && k + 1 == pieces.size()) {
                    const std::vector<Range> next = Split(sentences[n + 1], false);
                    TakenUp(held, sentences[n + 1], next[0].last, true);
                    // ("... phone number? I need it, please send it now", "I
                    // need to text her tonight, send it please": the need
                    // told first, the request in a clause after it.)
                    for (size_t c = 1; c < next.size() && c < 3 && WordAt(next[c - 1].first) == "i"; ++c)
                        TakenUp(held, Range{next[c].first, sentences[n + 1].last}, next[c].last, true);
                }
            }
            // "Ben Adler's cell number, do you have it? Send it to me": the
            // thing put first, asked after, taken up by the next sentence.
            if (n + 1 < sentences.size() && pieces.size() == 2 && pieces[1].last - pieces[1].first <= 4 &&
                Text(pieces[1].last - 1).back() == '?' &&
                (WordAt(pieces[1].last - 1) == "it" || WordAt(pieces[1].last - 1) == "that")) {
                TakenUp(pieces[0], sentences[n + 1], Split(sentences[n + 1], false)[0].last, true);
            }
            // "I need to call Ann Lee, what's her cell number?": whose it is,
            // named in the clause before.
            for (size_t k = 0; k + 1 < pieces.size() && k < 3 && !Done(); ++k) {
                WhoseNamedBefore(pieces[k], pieces[k + 1]);
                AbleThenDone(pieces[k], pieces[k + 1]);
            }
        }
    }
    // "(but) you can send ... to Bob, so please do that": the doing it can
    // do, bidden by the clause after it, read from its verb.
    void AbleThenDone(Range able, Range bid)
    {
        size_t v = able.first;
        while (v < able.last && OneOf(WordAt(v), {"but", "though", "however"}))
            ++v;
        if (v + 3 >= able.last || !OneOf(WordAt(v), {"you", "u"}) || !OneOf(WordAt(v + 1), {"can", "could"}) ||
            m_tokens[v + 2].name || !m_isWord(WordAt(v + 2)))
            return;
        size_t d = bid.first;
        while (d < bid.last && OneOf(WordAt(d), {"so", "and", "then", "please", "pls", "kindly", "just"}))
            ++d;
        if (d == bid.first || !OneOf(WordAt(d - 1), {"please", "pls", "kindly"}) || WordAt(d) != "do" ||
            d + 1 >= bid.last || !OneOf(WordAt(d + 1), {"that", "it", "so", "this"}))
            return;
        Emit({v + 2, able.last});
    }
    // The name written last in `before` (a quoted name, or one or two
    // capitalised words) put for "his" or "her" in the question `ask`
    // ("what's her cell number?" -> "what's Ann Lee's cell number?").
    void WhoseNamedBefore(Range before, Range ask)
    {
        if (ask.last - ask.first < 3 || !OneOf(WordAt(ask.first), {"what's", "whats", "what"}))
            return;
        size_t pronoun = ask.first + 1;
        if (WordAt(ask.first) == "what" && WordAt(pronoun) == "is")
            ++pronoun;
        if (pronoun >= ask.last || m_tokens[pronoun].name || !OneOf(Text(pronoun), {"his", "her"}))
            return;
        std::string name;
        for (size_t i = before.last; i-- > before.first + 1 && name.empty();) {
            if (m_tokens[i].name) {
                name = Text(i);
                break;
            }
            std::string t = Text(i);
            while (!t.empty() && std::strchr(",;:", t.back()))
                t.pop_back();
            if (t.empty() || !std::isupper(static_cast<unsigned char>(t[0])) || t == "I")
                continue;
            name = t;
            std::string prev = i > before.first + 1 ? Text(i - 1) : std::string();
            if (!prev.empty() && std::isupper(static_cast<unsigned char>(prev[0])) && prev.back() != ',' && prev != "I")
                name = prev + " " + name;
        }
        if (name.empty() || name.find('\'') != std::string::npos)
            return;
        const size_t begin = m_tokens[ask.first].begin, end = m_tokens[ask.last - 1].end;
        if (Full() || (m_keep && !m_keep(begin, end)))
            return;
        std::string text = m_line.substr(begin, m_tokens[pronoun].begin - begin) + name + "'s" +
                           m_line.substr(m_tokens[pronoun].end, end - m_tokens[pronoun].end);
        if (m_seen.insert(text).second)
            m_parts.push_back({text, begin, end});
    }
    // "Since you can show me addresses, please do: the address for "Kim"":
    // "do" stands for the doing named before it, the thing after the colon
    // is what it is done to: "show me the address for "Kim"".
    void DoThatThing(Range sentence)
    {
        size_t d = sentence.first + 4;
        while (d + 1 < sentence.last && !(WordAt(d) == "do" && !m_tokens[d].name && Text(d).back() == ':'))
            ++d;
        if (d + 1 >= sentence.last || !OneOf(WordAt(d - 1), {"please", "pls"}))
            return;
        for (size_t v = sentence.first + 1; v + 1 < d; ++v) {
            if (!OneOf(WordAt(v - 1), {"can", "could"}) || !OneOf(WordAt(v), {"show", "send", "tell", "forward", "list", "run", "play"}))
                continue;
            std::string text = WordAt(v) + (OneOf(WordAt(v + 1), {"me", "us"}) ? " " + WordAt(v + 1) : std::string());
            const size_t begin = m_tokens[d + 1].begin, end = m_tokens[sentence.last - 1].end;
            text += " " + m_line.substr(begin, end - begin);
            if (!Full() && (!m_keep || m_keep(m_tokens[d - 1].begin, end)) && m_seen.insert(text).second)
                m_parts.push_back({text, m_tokens[d - 1].begin, end});
            return;
        }
    }

    // "Which new mail came in? Send me a summary of my new mail.": a
    // question followed by a command that names its own object; the
    // command is the request, so it is offered before the question.
    // ("Do you have Ann's number? Send it to me." takes the question up.)
    void CommandBeforeQuestion(std::vector<Range>& sentences) const
    {
        for (size_t n = 0; n + 1 < sentences.size(); ++n) {
            const Range& question = sentences[n];
            if (question.empty() || m_tokens[question.last - 1].name || Text(question.last - 1).back() != '?')
                continue;
            Range command = WithoutJoiner(sentences[n + 1]);
            while (!command.empty() && OneOf(WordAt(command.first), {"please", "pls", "kindly", "just"}))
                ++command.first;
            if (command.last - command.first < 3 || m_tokens[command.first].name ||
                !OneOf(WordAt(command.first), {"send", "show", "forward", "mail", "email", "list", "play", "run"}))
                continue;
            size_t object = command.first + 1;
            if (OneOf(WordAt(object), {"me", "us"}))
                ++object;
            if (m_tokens[object].name || OneOf(WordAt(object), {"it", "them", "that", "this", "those", "these", "one", "the"}))
                continue;
            std::swap(sentences[n], sentences[n + 1]);
            ++n;
        }
    }

    // The thing in "you know ...", "do you (happen to) have ...", "have you
    // got ...", "I need ...", "(can you) look up ... and": from its first
    // word (a name or a determiner) to the piece's end, or to the "and"
    // that joins the request (`joined`, the token after it).
    Range HeldThing(Range piece, size_t& joined) const
    {
        size_t k = piece.first;
        while (k < piece.last && OneOf(WordAt(k), {"ok", "okay", "so", "well", "hi", "hey", "please", "vindi"}))
            ++k;
        const size_t first = k;
        auto at = [&](size_t i, std::initializer_list<const char*> words) {
            return i < piece.last && !m_tokens[i].name && OneOf(WordAt(i), words);
        };
        bool lookup = false;
        // ("Is Bob Marsh's address in there?", "is there a number for ... in
        // the book?": what the book holds, up to where it is kept.)
        bool kept = false;
        if (at(k, {"you", "u"}) && at(k + 1, {"know", "have"}))
            k += 2;
        else if (at(k, {"do"}) && at(k + 1, {"you", "u"}) && at(k + 2, {"have", "know"}))
            k += 3;
        // "Do you still have ...", "do you even have ..."
        else if (at(k, {"do"}) && at(k + 1, {"you", "u"}) && at(k + 2, {"still", "even", "really", "already"}) &&
                 at(k + 3, {"have", "know"}))
            k += 4;
        // "Does the book have ...", "does your address book have ..."
        else if (at(k, {"does"}) && at(k + 1, {"the", "your", "my"}) && (at(k + 2, {"book"}) || at(k + 3, {"book"})) &&
                 at(at(k + 2, {"book"}) ? k + 3 : k + 4, {"have"}))
            k += at(k + 2, {"book"}) ? 4 : 5;
        else if (at(k, {"got"}))
            k += 1;
        else if (at(k, {"is"}) && at(k + 1, {"there"}))
            k += 2, kept = true;
        else if (at(k, {"is"}) && k + 1 < piece.last && (m_tokens[k + 1].name || UnquotedOwner(k + 1)))
            k += 1, kept = true;
        else if (at(k, {"do"}) && at(k + 1, {"you", "u"}) && at(k + 2, {"happen"}) && at(k + 3, {"to"}) &&
                 at(k + 4, {"have", "know"}))
            k += 5;
        else if (at(k, {"have"}) && at(k + 1, {"you", "u"}) && at(k + 2, {"got"}))
            k += 3;
        else if (at(k, {"i"}) && at(k + 1, {"need", "want"}))
            k += 2;
        // "my phone died and i need bob marsh's cell number": the need after
        // what befell the owner.
        else if ([&] {
                     for (size_t a = k + 1; a + 3 < piece.last && a < k + 8; ++a)
                         if (at(a, {"and", "so"}) && at(a + 1, {"i"}) && at(a + 2, {"need", "want"})) {
                             k = a + 3;
                             return true;
                         }
                     return false;
                 }())
            ;
        // "I'd like the fax number for ..., please send it."
        else if (at(k, {"i'd", "id"}) && at(k + 1, {"like"}))
            k += 2;
        else if (at(k, {"i"}) && at(k + 1, {"would"}) && at(k + 2, {"like"}))
            k += 3;
        else if (at(k, {"can", "could", "would"}) && at(k + 1, {"you", "u"})) {
            k += 2;
            while (at(k, {"please", "just", "quickly"}))
                ++k;
            if (!(at(k, {"look"}) && at(k + 1, {"up"})))
                return Range{piece.first, piece.first};
            k += 2;
            lookup = true;
        } else {
            return Range{piece.first, piece.first};
        }
        if (k >= piece.last ||
            (!m_tokens[k].name && !OneOf(WordAt(k), {"the", "my", "his", "her", "their", "our", "a", "an"}) &&
             !UnquotedOwner(k) && !WrittenLowOwner(k)))
            return Range{piece.first, piece.first};
        size_t end = k + 1;
        // ("the fax number for "Ravi"": whose it is, a name after "for", is part of it.)
        // ("... right away", "... asap": how soon it is needed, no part of it.)
        while (end < piece.last && !(!m_tokens[end].name && OneOf(WordAt(end), {"and", "for", "handy", "now", "please"}) &&
                                     !(WordAt(end) == "for" && end + 1 < piece.last && m_tokens[end + 1].name)) &&
               !(!m_tokens[end].name && (OneOf(WordAt(end), {"asap", "immediately", "urgently"}) ||
                                         (WordAt(end) == "right" && OneOf(WordAt(end + 1), {"away", "now"})))) &&
               !(kept && !m_tokens[end].name && WordAt(end) == "in"))
            ++end;
        if (kept && (end >= piece.last || WordAt(end) != "in"))
            return Range{piece.first, piece.first};
        if (end - first > 12)
            return Range{piece.first, piece.first};
        if (lookup != (end < piece.last && WordAt(end) == "and"))
            return Range{piece.first, piece.first};
        if (lookup)
            joined = end + 1;
        return Range{k, end};
    }
    // "bob marsh's": a name of one or two words written in lower case,
    // owning what follows.
    bool WrittenLowOwner(size_t k) const
    {
        for (size_t i = k; i < m_tokens.size() && i < k + 2; ++i) {
            const std::string text = Text(i);
            if (m_tokens[i].name || text.empty() || !std::islower(static_cast<unsigned char>(text[0])))
                return false;
            if (text.size() > 3 && text.compare(text.size() - 2, 2, "'s") == 0)
                return !OneOf(WordAt(i), {"it's", "that's", "what's", "here's", "there's", "who's", "let's",
                                          "where's", "how's", "he's", "she's"});
        }
        return false;
    }
    // "Ann Lee's": a name written without quotes, capitalised, owning what follows.
    bool UnquotedOwner(size_t k) const
    {
        for (size_t i = k; i < m_tokens.size() && i < k + 3; ++i) {
            const std::string text = Text(i);
            if (m_tokens[i].name || !std::isupper(static_cast<unsigned char>(text[0])))
                return false;
            if (text.size() > 3 && text.compare(text.size() - 2, 2, "'s") == 0)
                return true;
        }
        return false;
    }
    // The thing named in `front` taken up in the first piece of `request`
    // (which ends at `pieceEnd`).
    void TakenUp(Range front, Range request, size_t pieceEnd, bool held = false)
    {
        // The dash or the punctuation that sets the thing off is no part of it.
        while (!front.empty() && !m_tokens[front.last - 1].name &&
               WordAt(front.last - 1).empty())
            --front.last;
        if (Full() || front.empty() || front.last - front.first > 8 || request.last - request.first < 2)
            return;
        const size_t f = front.first;
        const std::string first = WordAt(f);
        // A thing, not a clause: a name, or words that begin a noun ("my
        // new mail", "the hall", "mail from ...").
        const bool thing = m_tokens[f].name || UnquotedOwner(f) || (held && WrittenLowOwner(f)) ||
                           OneOf(first, {"my", "the", "a", "an", "that", "this", "those", "these", "our", "all", "any"}) ||
                           (f + 1 < front.last && !m_tokens[f + 1].name &&
                            OneOf(WordAt(f + 1), {"from", "of", "about", "containing", "without", "with"}) &&
                            !OneOf(first, {"i", "you", "we", "he", "she", "they", "it", "please"}));
        if (!thing)
            return;
        for (size_t i = front.first; i < front.last; ++i)
            if (!m_tokens[i].name && OneOf(WordAt(i), {"i", "you", "we", "is", "are", "was", "were", "it", "not",
                                                        "don't", "never", "if", "when"}))
                return;
        size_t v = request.first;
        while (v < request.last && !m_tokens[v].name && OneOf(WordAt(v), {"please", "so", "then", "now", "just", "ok"}))
            ++v;
        // "Is Nina Cole's address in the book? I need it now.": the need of
        // the thing held is the asking for it.
        if (held && v + 2 < request.last && WordAt(v) == "i" && OneOf(WordAt(v + 1), {"need", "want"}) &&
            !m_tokens[v + 2].name && OneOf(WordAt(v + 2), {"it", "that"})) {
            const size_t begin = m_tokens[front.first].begin, end = m_tokens[v + 2].end;
            if (Full() || (m_keep && !m_keep(m_tokens[request.first].begin, end)))
                return;
            std::string thing = m_line.substr(begin, m_tokens[front.last - 1].end - begin);
            while (!thing.empty() && std::strchr(",:;-?", thing.back()))
                thing.pop_back();
            const std::string text = "send me " + thing;
            if (!thing.empty() && m_seen.insert(text).second)
                m_parts.push_back({text, begin, end});
            return;
        }
        // ("I need the number for "Ned", can you send it to me?": the doing
        // the question asks for, the thing needed in its place.)
        if (held && v + 2 < request.last && OneOf(WordAt(v), {"can", "could", "would", "will"}) &&
            OneOf(WordAt(v + 1), {"you", "u"}) && !m_tokens[v + 2].name && WordAt(v + 2) != "mind") {
            v += 2;
            while (v < request.last && !m_tokens[v].name && OneOf(WordAt(v), {"please", "just", "quickly"}))
                ++v;
        }
        // ("... - would you mind sending it?": the doing the question asks for.)
        std::string verb;
        if (held && v + 3 < request.last && OneOf(WordAt(v), {"would", "do"}) && OneOf(WordAt(v + 1), {"you", "u"}) &&
            WordAt(v + 2) == "mind") {
            verb = Unending(WordAt(v + 3));
            if (verb.empty())
                return;
            v += 3;
        }
        if (v >= request.last || m_tokens[v].name ||
            !(OneOf(verb.empty() ? WordAt(v) : verb,
                    {"send", "show", "run", "execute", "tell", "notify", "alert", "let", "give", "forward", "take",
                     "play", "list", "stop", "mail", "email", "e-mail"}) ||
              // "I need "Zoe"'s address, what is it?"
              (held && WordAt(v) == "what" && v + 1 < request.last && WordAt(v + 1) == "is")))
            return;
        // The word that stands for it: after the verb, in the first piece.
        size_t p = v + 1;
        for (; p < pieceEnd && p < request.last; ++p) {
            if (m_tokens[p].name)
                continue;
            const std::string w = WordAt(p);
            if (w.empty())
                continue;
            // ("send me that file ..." names a thing of its own: "that"
            // stands for the thing only where no noun follows it.)
            const bool last = Text(p).back() != w.back() || p + 1 >= pieceEnd || p + 1 >= request.last;
            if (OneOf(w, {"it", "them"}) ||
                (OneOf(w, {"that", "this", "one", "those"}) &&
                 (last || (!m_tokens[p + 1].name &&
                           OneOf(WordAt(p + 1), {"to", "now", "again", "please", "for", "over", "back", "right", "asap",
                                                 "too", "then", "in", "with", "without", "from", "straight", "quickly",
                                                 "here", "today"})))) ||
                (w == "there" && OneOf(WordAt(p - 1), {"in", "from", "under", "inside"})))
                break;
        }
        if (p >= pieceEnd || p >= request.last)
            return;
        // The request with the rest of its sentence, and its first clause
        // alone ("Send it over, the courier is waiting.").
        TakenUpAs(front, request.first, request.last, v, p, verb, held);
        if (pieceEnd < request.last)
            TakenUpAs(front, request.first, pieceEnd, v, p, verb, held);
    }
    // The request [first, last) with the thing named in `front` put in for
    // the word at p that stands for it; v is the request's verb.
    void TakenUpAs(Range front, size_t first, size_t last, size_t v, size_t p, const std::string& verb, bool held)
    {
        const size_t f = front.first;
        const size_t begin = m_tokens[front.first].begin, end = m_tokens[last - 1].end;
        // A thing held is only named in its frame ("You have "Ann"'s number,
        // don't you?" asks nothing itself, and is kept from acting as talk):
        // the request that takes it up is what must be free to act.
        if (Full() || (m_keep && !m_keep(held ? m_tokens[first].begin : begin, end)))
            return;
        std::string thingText = m_line.substr(begin, m_tokens[front.last - 1].end - begin);
        while (!thingText.empty() && std::strchr(",:;-?", thingText.back()))
            thingText.pop_back();
        if (thingText.empty())
            return;
        // "My new mail" read inside the request as "my new mail".
        if (!m_tokens[f].name && !UnquotedOwner(f) && std::isupper(static_cast<unsigned char>(thingText[0]))) {
            const std::string word = Text(f);
            bool capitalOnly = true;
            for (size_t c = 1; c < word.size(); ++c)
                capitalOnly = capitalOnly && !std::isupper(static_cast<unsigned char>(word[c]));
            if (capitalOnly)
                thingText[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(thingText[0])));
        }
        // "send it to me" read as "send me <the thing>", as the readers take it.
        size_t taken = p;
        std::string head = m_line.substr(m_tokens[v].begin, m_tokens[p].begin - m_tokens[v].begin);
        if (!verb.empty())
            head = verb + head.substr(std::min(head.size(), Text(v).size()));
        if (p + 2 < last && !m_tokens[p + 1].name && !m_tokens[p + 2].name && WordAt(p) == Text(p) &&
            WordAt(p + 1) == "to" && OneOf(WordAt(p + 2), {"me", "us"})) {
            head += WordAt(p + 2) + " ";
            taken = p + 2;
        }
        const std::string after = m_line.substr(m_tokens[taken].wordEnd, m_tokens[taken].end - m_tokens[taken].wordEnd);
        std::string text = head + thingText + after + m_line.substr(m_tokens[taken].end, end - m_tokens[taken].end);
        while (!text.empty() && (std::strchr(",:;-", text.back()) || std::isspace(static_cast<unsigned char>(text.back()))))
            text.pop_back();
        if (!text.empty() && m_seen.insert(text).second)
            m_parts.push_back({text, begin, end});
    }

    // The range without the token at `skip` (and a comma around it).
    void EmitWithout(Range r, size_t skip)
    {
        if (m_tokens[skip].name)
            return;
        EmitWithout(r, Range{skip, skip + 1});
    }
    void EmitWithout(Range r, Range aside)
    {
        if (Full() || aside.empty())
            return;
        const size_t begin = m_tokens[r.first].begin, end = m_tokens[r.last - 1].end;
        size_t cutFrom = m_tokens[aside.first].begin, cutTo = m_tokens[aside.last - 1].end;
        while (cutFrom > begin && (m_line[cutFrom - 1] == ',' || std::isspace(static_cast<unsigned char>(m_line[cutFrom - 1]))))
            --cutFrom;
        while (cutTo < end && (m_line[cutTo] == ',' || std::isspace(static_cast<unsigned char>(m_line[cutTo]))))
            ++cutTo;
        std::string text = m_line.substr(begin, cutFrom - begin) + " " + m_line.substr(cutTo, end - cutTo);
        while (!text.empty() && (std::strchr(",:;-", text.back()) || std::isspace(static_cast<unsigned char>(text.back()))))
            text.pop_back();
        if (text.empty() || text == m_line || (m_keep && !m_keep(begin, end)) || !m_seen.insert(text).second)
            return;
        m_parts.push_back({text, begin, end});
    }

    void Emit(Range r, const std::string& first = std::string())
    {
        r = WithoutJoiner(r);
        if (r.empty() || Full())
            return;
        // Two words are a request only with a name ("Run "x.bat""): "Tell
        // me" cut from "Tell me when it is time to go" is none.
        bool named = false;
        for (size_t i = r.first; i < r.last; ++i)
            named = named || m_tokens[i].name;
        if (r.last - r.first < (named ? 2u : 3u))
            return;
        // "just tell me:" announces what follows the colon; cut from it, it
        // asks for nothing of its own.
        if (!named && r.last - r.first <= 4 && Text(r.last - 1).back() == ':')
            return;
        std::string text = m_line.substr(m_tokens[r.first].begin, m_tokens[r.last - 1].end - m_tokens[r.first].begin);
        if (!first.empty())
            text = first + text.substr(m_tokens[r.first].end - m_tokens[r.first].begin);
        while (!text.empty() && (std::strchr(",:;-", text.back()) || std::isspace(static_cast<unsigned char>(text.back()))))
            text.pop_back();
        if (text.empty() || text == m_line)
            return;
        const size_t begin = m_tokens[r.first].begin, end = m_tokens[r.last - 1].end;
        if (m_keep && !m_keep(begin, end))
            return;
        if (!m_seen.insert(text).second)
            return;
        m_parts.push_back({text, begin, end});
        AskedToTell(r);
    }

    // "Which address do you have for "Bob"?", "which fax number have you
    // got for ...", "Which email address does "Tom" have?", "Which is the
    // home phone number for ...": the thing asked for put as the assistant's
    // own or its holder's, asked as "what is the ... for ...".
    void AskedAsHeld(Range r)
    {
        const size_t q = r.first;
        if (r.last - q < 4 || m_tokens[q].name || !OneOf(WordAt(q), {"which", "what"}))
            return;
        const size_t begin = m_tokens[q].begin, end = m_tokens[r.last - 1].end;
        std::string text;
        if (WordAt(q) == "which" && WordAt(q + 1) == "is" && WordAt(q + 2) == "the" && !m_tokens[q + 1].name) {
            text = "what " + m_line.substr(m_tokens[q + 1].begin, end - m_tokens[q + 1].begin);
        } else {
            // The kind asked for: a few plain words up to the verb.
            size_t a = q + 1;
            while (a < r.last && a < q + 5 && !m_tokens[a].name &&
                   !OneOf(WordAt(a), {"do", "does", "did", "have", "has", "is", "are", "the", "a"}))
                ++a;
            if (a == q + 1 || a + 2 >= r.last || m_tokens[a - 1].name || IsPunct(Text(a - 1).back()))
                return;
            const std::string kind = Lower(m_line.substr(m_tokens[q + 1].begin, m_tokens[a - 1].end - m_tokens[q + 1].begin));
            size_t p = r.last;
            if (OneOf(WordAt(a), {"do", "does", "did"}) && OneOf(WordAt(a + 1), {"you", "u"}) &&
                OneOf(WordAt(a + 2), {"have", "keep", "hold", "know"}))
                p = a + 3 + (a + 3 < r.last && WordAt(a + 3) == "got" ? 1 : 0);
            else if (WordAt(a) == "have" && OneOf(WordAt(a + 1), {"you", "u"}) && WordAt(a + 2) == "got")
                p = a + 3;
            if (p + 1 < r.last && OneOf(WordAt(p), {"for", "of"}) && !m_tokens[p].name) {
                text = "what is the " + kind + " " + m_line.substr(m_tokens[p].begin, end - m_tokens[p].begin);
            } else if (OneOf(WordAt(a), {"does", "do"}) && a + 2 < r.last && m_tokens[a + 1].name &&
                       WordAt(a + 2) == "have" && a + 3 == r.last) {
                text = "what is " + Text(a + 1) + "'s " + kind;
                if (Text(a + 2).back() == '?')
                    text += "?";
            }
        }
        if (!text.empty() && !Full() && (!m_keep || m_keep(begin, end)) && m_seen.insert(text).second)
            m_parts.push_back({text, begin, end});
    }

    // "tell me what is the email address of ...", "tell me please what
    // "Tom"'s number is": the question it asks to be told, put as a question.
    void AskedToTell(Range r)
    {
        size_t q = r.first;
        if (r.empty() || r.last - r.first < 4)
            return;
        // ("..., so please tell me what ... is": the plea and the joiner before it.)
        while (q + 4 < r.last && !m_tokens[q].name && OneOf(WordAt(q), {"so", "then", "please", "pls", "kindly", "just"}))
            ++q;
        if (OneOf(WordAt(q), {"tell", "show"}) && OneOf(WordAt(q + 1), {"me", "us"}))
            q += 2;
        else if (q + 3 < r.last && WordAt(q) == "let" && WordAt(q + 1) == "me" && WordAt(q + 2) == "know")
            q += 3;
        else
            return;
        if (q < r.last && WordAt(q) == "please")
            ++q;
        if (q + 2 >= r.last || m_tokens[q].name || !OneOf(WordAt(q), {"what", "what's", "whats", "who", "which"}))
            return;
        size_t last = r.last;
        if (WordAt(last - 1) == "please")
            --last;
        // "what "Tom"'s number is": the "is" put back after the question
        // word; a time word after it stays last ("what the date is today").
        size_t is = last;
        if (is > q + 3 && OneOf(WordAt(is - 1), {"today", "now", "currently", "tonight"}))
            --is;
        if (OneOf(WordAt(q), {"what", "who", "which"}) && !OneOf(WordAt(q + 1), {"is", "are", "was"}) && is > q + 2 &&
            OneOf(WordAt(is - 1), {"is", "are"})) {
            const size_t begin = m_tokens[q].begin, end = m_tokens[last - 1].end;
            std::string text = m_line.substr(begin, m_tokens[q].end - begin) + " " + WordAt(is - 1) + " " +
                               m_line.substr(m_tokens[q + 1].begin, m_tokens[is - 2].end - m_tokens[q + 1].begin);
            if (is < last)
                text += " " + m_line.substr(m_tokens[is].begin, m_tokens[last - 1].end - m_tokens[is].begin);
            if (!Full() && (!m_keep || m_keep(begin, end)) && m_seen.insert(text).second)
                m_parts.push_back({text, begin, end});
            return;
        }
        Emit({q, last});
    }

    const std::string& m_line;
    const std::function<bool(const std::string&)>& m_isWord;
    const std::function<bool(size_t, size_t)>& m_keep;
    const std::function<bool()>& m_timeUp;
    std::vector<Token> m_tokens;
    std::vector<RequestPart> m_parts;
    std::unordered_set<std::string> m_seen;
    unsigned m_steps = 0;
    bool m_stopped = false;
};

// A line written all in capitals ("WHAT IS THE OFFICE PHONE NUMBER FOR
// ..."), its words put in lower case, the names left as written; else empty.
std::string Unshouted(const std::string& line, const std::vector<LineToken>& cut)
{
    std::string quiet = line;
    size_t capitals = 0;
    for (const LineToken& t : cut) {
        if (t.name)
            continue;
        for (size_t c = t.begin; c < t.end; ++c) {
            const unsigned char ch = static_cast<unsigned char>(line[c]);
            if (std::islower(ch))
                return std::string();
            if (std::isupper(ch)) {
                ++capitals;
                quiet[c] = static_cast<char>(std::tolower(ch));
            }
        }
    }
    return capitals >= 6 ? quiet : std::string();
}

} // namespace

std::vector<RequestPart> FindRequestParts(const std::string& line,
                                          const std::function<bool(const std::string&)>& isWord,
                                          const std::function<bool(size_t begin, size_t end)>& keep,
                                          const std::function<bool()>& timeUp)
{
    // Put in lower case, the line is cut as it stands: one cut serves both.
    const std::vector<LineToken> cut = CutLine(line);
    const std::string quiet = Unshouted(line, cut);
    if (quiet.empty())
        return Finder(line, cut, isWord, keep, timeUp).Parts();
    // The words in lower case are the same bytes: each part keeps its place.
    std::vector<RequestPart> parts = Finder(quiet, cut, isWord, keep, timeUp).Parts();
    if (!keep || keep(0, line.size())) {
        parts.insert(parts.begin(), RequestPart{quiet, 0, line.size()});
        if (parts.size() > static_cast<size_t>(kMaxRequestParts))
            parts.pop_back();
    }
    return parts;
}

std::vector<std::string> RequestParts(const std::string& line, const std::function<bool(const std::string&)>& isWord)
{
    std::vector<std::string> texts;
    for (RequestPart& part : FindRequestParts(line, isWord, nullptr, nullptr))
        texts.push_back(std::move(part.text));
    return texts;
}
