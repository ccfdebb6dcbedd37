// Matching the cue rows' templates token by token, and what they stop.
#include "cue_engine.h"

#include "line_tokens.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>

namespace {

// "#" in a class member stands for one or more digits ("#th" is "5th"), and
// a "*" that begins or ends it for one or more characters of any kind ("*n't", "message*").
bool Shaped(const std::string& shape, const std::string& word)
{
    if (shape.size() > 1 && shape.back() == '*')
        return word.size() >= shape.size() && word.compare(0, shape.size() - 1, shape, 0, shape.size() - 1) == 0;
    if (!shape.empty() && shape[0] == '*')
        return word.size() > shape.size() - 1 &&
               word.compare(word.size() - (shape.size() - 1), shape.size() - 1, shape, 1, std::string::npos) == 0;
    size_t w = 0;
    for (size_t s = 0; s < shape.size(); ++s) {
        if (shape[s] == '#') {
            const size_t from = w;
            while (w < word.size() && std::isdigit(static_cast<unsigned char>(word[w])))
                ++w;
            if (w == from)
                return false;
        } else if (w >= word.size() || word[w++] != shape[s]) {
            return false;
        }
    }
    return w == word.size();
}

// The words a template may begin with; `any` when a class, a name or a gap
// may begin it. An anchor reads no token: the step after it begins.
bool Firsts(const std::vector<CueStep>& steps, size_t k, std::set<std::string>& words, bool& any)
{
    for (; k < steps.size(); ++k) {
        const CueStep& s = steps[k];
        if (s.kind == CueStep::WORD) {
            words.insert(s.text);
            return false;
        }
        if (s.kind == CueStep::CLASS || s.kind == CueStep::NAME || s.kind == CueStep::QUOTE || s.kind == CueStep::GAP) {
            any = true;
            return false;
        }
        if (s.kind != CueStep::CHOICE)
            continue;
        bool empty = s.optional;
        for (const auto& c : s.choices)
            empty = Firsts(c, 0, words, any) || empty;
        if (!empty)
            return false;
    }
    return true;
}

class Matcher {
public:
    // `indexed`: which rows may begin on which word, for reading a line; a
    // quoted name's words are only matched against one step, and need none.
    Matcher(const std::vector<LineToken>& t, const CueRows& rows, const std::string& line, bool indexed = true)
        : m_t(t), m_rows(rows), m_line(line)
    {
        for (size_t r = 0; indexed && r < rows.rows.size(); ++r) {
            std::set<std::string> words;
            bool any = false;
            if (Firsts(rows.rows[r].steps, 0, words, any))
                any = true;
            if (any)
                m_anywhere.push_back(r);
            for (const std::string& w : words)
                m_byFirst[w].push_back(r);
        }
    }

    // Calls `visit` with each row that may begin at token i, in the data's order.
    template <class Visit>
    void Candidates(size_t i, Visit visit) const
    {
        static const std::vector<size_t> none;
        auto found = m_t[i].name ? m_byFirst.end() : m_byFirst.find(m_t[i].word);
        const std::vector<size_t>& named = found != m_byFirst.end() ? found->second : none;
        size_t a = 0, b = 0;
        while (a < m_anywhere.size() || b < named.size())
            visit(b >= named.size() || (a < m_anywhere.size() && m_anywhere[a] < named[b]) ? m_anywhere[a++]
                                                                                            : named[b++]);
    }

    struct Match {
        size_t end = 0;                // 0: no match (a match holds one token at least)
        size_t coverBegin, coverEnd;   // the tokens "{...}" marks, else the match
    };
    Match MatchAt(const CueRow& row, size_t i)
    {
        Match m;
        m_steps = 0;
        m_coverBegin = m_coverEnd = SIZE_MAX;
        Sequence(row.steps, 0, i, [&](size_t e) {
            if (e <= i)
                return false;
            m.end = e;
            return true;
        });
        m.coverBegin = m_coverBegin == SIZE_MAX ? i : m_coverBegin;
        m.coverEnd = m_coverEnd == SIZE_MAX ? m.end : m_coverEnd;
        if (m.end && m.coverEnd <= m.coverBegin)
            m.end = 0;
        m_steps = 0;
        if (m.end && !row.unless.empty() && Sequence(row.unless, 0, i, [](size_t) { return true; }))
            m.end = 0;
        return m;
    }

    bool InClass(const std::string& name, const LineToken& t) const
    {
        if (t.name)
            return false;
        auto c = m_rows.classes.find(name);
        if (c == m_rows.classes.end())
            return false;
        // "-word": not of the class, whatever else takes it; "Aa": a word
        // written with a capital ("Bob", "Thunderbird's"). A shaped member,
        // "#th" or "*", reads words only; a mark is listed as itself.
        bool in = false;
        for (const std::string& m : c->second) {
            if (m[0] == '-' && m.compare(1, std::string::npos, t.word) == 0)
                return false;
            in = in || (m == "Aa" ? std::isupper(static_cast<unsigned char>(m_line[t.begin])) != 0
                        : m.find_first_of("#*") != std::string::npos ? !t.punctuation && Shaped(m, t.word)
                                                                     : m == t.word);
        }
        return in;
    }

private:
    // A class step's token: "<^class>" takes a word or name not of the class.
    bool Fits(const CueStep& step, const LineToken& t) const
    {
        if (step.outside)  // "<~class>": a word, no name nor mark, outside the class
            return !t.name && !t.punctuation && !InClass(step.text, t);
        return step.negated ? !t.punctuation && !InClass(step.text, t) : InClass(step.text, t);
    }

    bool Sequence(const std::vector<CueStep>& s, size_t k, size_t p, const std::function<bool(size_t)>& done)
    {
        // A template is short, so its tries are few; this bound keeps a
        // careless one from costing more than a few thousand steps a token.
        if (++m_steps > 4096)
            return false;
        if (k == s.size())
            return done(p);
        const CueStep& step = s[k];
        const size_t n = m_t.size();
        switch (step.kind) {
        case CueStep::WORD:
            return p < n && !m_t[p].name && m_t[p].word == step.text && Sequence(s, k + 1, p + 1, done);
        case CueStep::CLASS:
            // "<class>*": the fewest of the class's words that let the rest match.
            for (size_t q = p; step.repeat; ++q) {
                if (Sequence(s, k + 1, q, done))
                    return true;
                if (q >= n || !Fits(step, m_t[q]) || m_steps > 4096)
                    return false;
            }
            return p < n && Fits(step, m_t[p]) && Sequence(s, k + 1, p + 1, done);
        case CueStep::NAME:
            return p < n && m_t[p].name && Sequence(s, k + 1, p + 1, done);
        case CueStep::QUOTE:
            return p < n && m_t[p].name && m_line[m_t[p].begin] == step.text[0] && Quoted(step, m_t[p]) &&
                   Sequence(s, k + 1, p + 1, done);
        case CueStep::CLAUSE_START:
            return (p == 0 || m_t[p - 1].punctuation) && Sequence(s, k + 1, p, done);
        case CueStep::CLAUSE_END:
            return (p == n || m_t[p].punctuation) && Sequence(s, k + 1, p, done);
        case CueStep::LINE_START:
            return p == 0 && Sequence(s, k + 1, p, done);
        case CueStep::LINE_END:
            return p == n && Sequence(s, k + 1, p, done);
        case CueStep::AFTER_WORDS:
            return p > 0 && !EndsSentence(m_t[p - 1]) && Sequence(s, k + 1, p, done);
        case CueStep::AFTER_LINE_WORDS:
            return p > 0 && Sequence(s, k + 1, p, done);
        case CueStep::COVER_BEGIN:
            m_coverBegin = p;
            return Sequence(s, k + 1, p, done);
        case CueStep::COVER_END:
            m_coverEnd = p;
            return Sequence(s, k + 1, p, done);
        case CueStep::GAP:
            for (size_t g = 0; g <= step.gap && p + g <= n; ++g) {
                if (g > 0 && (step.inClause ? m_t[p + g - 1].punctuation : EndsSentence(m_t[p + g - 1])))
                    break;
                if (Sequence(s, k + 1, p + g, done))
                    return true;
            }
            return false;
        case CueStep::CHOICE:
            for (const auto& c : step.choices)
                if (Sequence(c, 0, p, [&](size_t e) { return Sequence(s, k + 1, e, done); }))
                    return true;
            return step.optional && Sequence(s, k + 1, p, done);
        }
        return false;
    }

    // The words inside a quoted or bracketed name begin as the step's own template does.
    bool Quoted(const CueStep& step, const LineToken& t)
    {
        const bool closed = t.end - t.begin > 1 && m_line[t.end - 1] == (step.text[0] == '(' ? ')' : '"');
        const std::string inner = m_line.substr(t.begin + 1, t.end - t.begin - (closed ? 2 : 1));
        const std::vector<LineToken> words = CutLine(inner);
        Matcher within(words, m_rows, inner, false);
        within.m_steps = m_steps;
        const bool found = within.Sequence(step.choices[0], 0, 0, [](size_t) { return true; });
        m_steps = within.m_steps;
        return found;
    }

    const std::vector<LineToken>& m_t;
    const CueRows& m_rows;
    const std::string& m_line;
    std::unordered_map<std::string, std::vector<size_t>> m_byFirst;
    std::vector<size_t> m_anywhere;
    size_t m_steps = 0;
    size_t m_coverBegin = SIZE_MAX, m_coverEnd = SIZE_MAX;
};

void Blank(std::string& s, size_t begin, size_t end)
{
    for (size_t b = begin; b < end && b < s.size(); ++b)
        s[b] = ' ';
}

// Blanks the tokens [a, b) of a frame, and keeps the line's punctuation
// readable: the mark after the frame goes to the words before it ("mail as
// soon as possible." reads "mail."), a mark with nothing before it goes.
void BlankFrame(std::string& masked, const std::vector<LineToken>& t, size_t a, size_t b)
{
    Blank(masked, t[a].begin, t[b - 1].end);
    if (b >= t.size() || !t[b].punctuation)
        return;
    const char mark = masked[t[b].begin];
    if (a > 0 && t[a - 1].punctuation) {
        if (EndsSentence(t[b]))
            masked[t[a - 1].begin] = mark;
        Blank(masked, t[b].begin, t[b].end);
    } else if (a > 0 && t[a - 1].end < t[a].begin) {
        Blank(masked, t[b].begin, t[b].end);
        masked[t[a - 1].end] = mark;
    } else if (a == 0 && !EndsSentence(t[b])) {
        Blank(masked, t[b].begin, t[b].end);
    }
}

void SortAndJoin(std::vector<RequestJudgement::Span>& spans)
{
    std::sort(spans.begin(), spans.end(),
              [](const RequestJudgement::Span& x, const RequestJudgement::Span& y) { return x.begin < y.begin; });
    std::vector<RequestJudgement::Span> joined;
    for (const RequestJudgement::Span& s : spans) {
        if (!joined.empty() && s.begin <= joined.back().end)
            joined.back().end = std::max(joined.back().end, s.end);
        else
            joined.push_back(s);
    }
    spans.swap(joined);
}

// A late row is read after the rest of the judgement: only the first one
// that fires is kept, apart from what the other cues decide.
void ReadLate(CueReading& out, const CueRow& row, const std::vector<LineToken>& m, size_t c, size_t e)
{
    out.fired.push_back(row.id);
    if (out.late.refusal != LineRefusal::NONE)
        return;
    out.late = {row.refusal, {m[c].begin, m[e - 1].end}, row.id};
}

}  // namespace

CueReading ReadCues(const std::string& line, const CueRows& rows)
{
    CueReading out;
    out.masked = line;
    // Frames, over the line as written.
    const std::vector<LineToken> t = CutLine(line);
    Matcher frames(t, rows, line);
    std::vector<size_t> coveredTo(t.size(), 0);  // a frame from token i reaches here
    for (size_t i = 0; i < t.size(); ++i)
        frames.Candidates(i, [&](size_t r) {
            if (!rows.rows[r].frame || rows.rows[r].mark != CueRow::BLANK)
                return;
            const Matcher::Match match = frames.MatchAt(rows.rows[r], i);
            if (match.end) {
                out.fired.push_back(rows.rows[r].id);
                coveredTo[match.coverBegin] = std::max(coveredTo[match.coverBegin], match.coverEnd);
            }
        });
    for (size_t i = 0; i < t.size();) {
        if (coveredTo[i] <= i) {
            ++i;
            continue;
        }
        size_t e = coveredTo[i];
        for (size_t k = i; k < e; ++k)
            e = std::max(e, coveredTo[k]);
        BlankFrame(out.masked, t, i, e);
        i = e;
    }

    // Cues that stop, over what the frames left.
    const std::vector<LineToken> m = CutLine(out.masked);
    if (m.empty())
        return out;
    // Where each token's sentence and clause begin, and the next terminator
    // or sentence end at or after each token: found once, so that every
    // scope costs no more than its own words.
    std::vector<size_t> sentenceStart(m.size()), clauseStart(m.size()), sentenceEnd(m.size()), clauseEnd(m.size()),
        stop(m.size() + 1, m.size());
    for (size_t k = 0; k < m.size(); ++k) {
        sentenceStart[k] = k > 0 && m[k - 1].sentence == m[k].sentence ? sentenceStart[k - 1] : k;
        clauseStart[k] = k > 0 && m[k - 1].clause == m[k].clause ? clauseStart[k - 1] : k;
    }
    for (size_t k = m.size(); k-- > 0;) {
        const bool more = k + 1 < m.size();
        sentenceEnd[k] = more && m[k + 1].sentence == m[k].sentence ? sentenceEnd[k + 1] : k + 1;
        clauseEnd[k] = more && m[k + 1].clause == m[k].clause ? clauseEnd[k + 1] : k + 1;
        const bool ends = EndsSentence(m[k]) || m[k].word == ";" ||
                          (!m[k].name && std::find(rows.terminators.begin(), rows.terminators.end(), m[k].word) !=
                                             rows.terminators.end());
        stop[k] = ends ? k : stop[k + 1];
    }
    Matcher cues(m, rows, out.masked);
    out.line = line;
    // (In a question that begins with a word of "question-lead" no word is filler.)
    for (size_t k = 0; k < m.size(); ++k)
        out.loose.push_back(cues.InClass("question-lead", m[sentenceStart[k]]) && m[sentenceEnd[k] - 1].word == "?" ? 0
                            : cues.InClass("small-talk", m[k])                                                   ? 2
                            : cues.InClass("filler", m[k])                                                       ? 1
                                                                                                                 : 0);
    // Neutral frames, over what the blanking frames left: their words stay
    // for the rest of the judgement to read, and begin no cue.
    std::vector<char> neutral(m.size(), 0);  // 1 neutral, 2 a negation that asks
    for (size_t i = 0; i < m.size(); ++i)
        cues.Candidates(i, [&](size_t r) {
            const CueRow& row = rows.rows[r];
            if (!row.frame || row.mark == CueRow::BLANK)
                return;
            const Matcher::Match match = cues.MatchAt(row, i);
            if (!match.end)
                return;
            out.fired.push_back(row.id);
            for (size_t k = match.coverBegin; k < match.coverEnd; ++k)
                neutral[k] = std::max<char>(neutral[k], row.mark == CueRow::ASKING ? 2 : 1);
        });
    for (size_t k = 0; k < m.size(); ++k) {
        if (!neutral[k])
            continue;
        for (auto* spans : {&out.neutral, neutral[k] == 2 ? &out.asking : nullptr})
            if (spans && !spans->empty() && k > 0 && neutral[k - 1] >= (spans == &out.asking ? 2 : 1))
                spans->back().end = m[k].end;
            else if (spans)
                spans->push_back({m[k].begin, m[k].end});
    }
    RequestJudgement& j = out.judgement;
    bool decided = false;
    for (size_t i = 0; i < m.size(); ++i)
        cues.Candidates(i, [&](size_t r) {
            const CueRow& row = rows.rows[r];
            if (row.frame)
                return;
            const Matcher::Match match = cues.MatchAt(row, i);
            // (A row that decides reads a polite frame as its own: "whether you could ...".)
            if (!match.end || (neutral[match.coverBegin] && !row.decides && !row.quiet && !row.talk && !row.late))
                return;
            if (row.late) {
                ReadLate(out, row, m, match.coverBegin, match.coverEnd);
                return;
            }
            // The cue's own words: what the answer shows, where a to-end scope starts.
            const size_t c = match.coverBegin, e = match.coverEnd;
            out.fired.push_back(row.id);
            size_t first = c, last = e;  // tokens the row stops
            switch (row.scope) {
            case CueScope::LINE: first = 0, last = m.size(); break;
            case CueScope::SENTENCE: first = sentenceStart[c], last = sentenceEnd[c]; break;
            case CueScope::CLAUSE: first = clauseStart[c], last = clauseEnd[c]; break;
            case CueScope::TO_END: last = std::max(e, stop[e]); break;
            case CueScope::FROM_START: first = 0; break;
            case CueScope::REST: last = m.size(); break;
            case CueScope::WORDS: break;
            }
            if (row.decides && row.scope == CueScope::SENTENCE)
                out.talkSentences.push_back({{m[first].begin, m[last - 1].end}, row.refusal});
            if (row.talk) {
                out.talk.push_back({{m[first].begin, m[last - 1].end}, row.smallTalk, row.id});
                return;
            }
            if (row.smallTalk) {
                j.smallTalk = true;
                return;
            }
            if (row.quiet) {
                out.quiet.push_back({m[first].begin, m[last - 1].end});
                return;
            }
            // (What follows a cue that begins the line is the whole line.)
            const bool wholeLine = row.scope == CueScope::LINE || (row.scope == CueScope::REST && c == 0);
            if (wholeLine && j.lineRefusal == LineRefusal::NONE) {
                j.lineRefusal = row.refusal;
                decided = false;  // the line's refusal is the reason given
            }
            if (!wholeLine)
                j.stopped.push_back({m[first].begin, m[last - 1].end});
            // (A take-back outweighs a decline found before it.)
            const bool takesOver = row.refusal == LineRefusal::CANCELLED && j.reason == LineRefusal::DECLINED;
            if ((!decided || takesOver) && (wholeLine || j.lineRefusal == LineRefusal::NONE)) {
                decided = true;
                j.reason = row.refusal;
                size_t ev = e - 1;
                while (ev > c && m[ev].punctuation)
                    --ev;
                j.evidence = line.substr(m[c].begin, m[ev].end - m[c].begin);
                j.rule = row.id;
                out.cueAt = m[c].begin;
                out.decides = row.decides;
                out.overrules = row.overrules;
            }
        });
    // A line refused as a whole acts in no part: what other cues stopped in
    // it says nothing more.
    if (j.lineRefusal != LineRefusal::NONE)
        j.stopped.clear();
    SortAndJoin(j.stopped);
    SortAndJoin(out.quiet);
    return out;
}

std::string WithoutBlanks(const std::string& masked)
{
    std::string out;
    for (const LineToken& t : CutLine(masked)) {
        // (A dash stands apart, as written.)
        if (!out.empty() && (!t.punctuation || masked[t.begin] == '-' || masked[t.begin] == '\xe2'))
            out += ' ';
        out.append(masked, t.begin, t.end - t.begin);
    }
    return out;
}

namespace {

// A row that decides was read before the passes: its refusal, reason and
// words are given, and what the passes stopped stays stopped. A sentence it
// stops gives way to a refusal of the whole line, as the passes give it
// (one that leans on the sentence, "Can you ...? Then do it.", gives its reason).
RequestJudgement Decided(RequestJudgement judged, const RequestJudgement& c)
{
    judged.stopped.insert(judged.stopped.end(), c.stopped.begin(), c.stopped.end());
    SortAndJoin(judged.stopped);
    const bool passesRefuse = c.lineRefusal == LineRefusal::NONE && judged.lineRefusal != LineRefusal::NONE;
    if (passesRefuse && judged.reason != LineRefusal::NONE)
        return judged;
    if (!passesRefuse)
        judged.lineRefusal = c.lineRefusal;
    judged.reason = c.reason;
    judged.evidence = c.evidence;
    judged.rule = c.rule;
    return judged;
}

// Whether the spans (in order and apart) cover token t; `at` walks them as
// the tokens go on, so that the line costs one pass.
bool Covers(const std::vector<RequestJudgement::Span>& spans, size_t& at, const LineToken& t)
{
    while (at < spans.size() && spans[at].end < t.end)
        ++at;
    return at < spans.size() && spans[at].begin <= t.begin;
}

// A line of nothing but talk, stopped words and filler asks for nothing: all
// of it stops, as small talk when small talk is among it and every other word
// chats, else as a statement (its first six words the evidence).
RequestJudgement OnlyTalk(RequestJudgement j, const CueReading& cues)
{
    if (cues.talk.empty())
        return j;
    std::vector<RequestJudgement::Span> talk, chat;
    for (const CueReading::Talk& t : cues.talk)
        (t.smallTalk ? chat : talk).push_back(t.span);
    SortAndJoin(talk);
    SortAndJoin(chat);
    size_t inChat = 0, inTalk = 0, inStopped = 0;
    const std::vector<LineToken> m = CutLine(cues.masked);
    size_t first = m.size(), last = 0;
    bool chatting = !chat.empty();
    for (size_t k = 0; k < m.size() && k < cues.loose.size(); ++k) {
        if (m[k].punctuation)
            continue;
        const bool chats = Covers(chat, inChat, m[k]);
        if (!chats && !Covers(talk, inTalk, m[k]) && !Covers(j.stopped, inStopped, m[k]) && !cues.loose[k])
            return j;
        chatting = chatting && (chats || cues.loose[k] == 2);
        first = std::min(first, k);
        last = k;
    }
    if (first >= m.size())
        return j;
    const size_t end = last + 1 < m.size() && m[last + 1].punctuation ? m[last + 1].end : m[last].end;
    j.stopped.push_back({m[first].begin, end});
    SortAndJoin(j.stopped);
    if (chatting) {
        j.smallTalk = true;
    } else if (j.reason == LineRefusal::NONE) {
        size_t e = first;
        for (size_t k = first, words = 0; k <= last && words < 6; ++k)
            if (!m[k].punctuation)
                e = k, ++words;
        j.reason = LineRefusal::STATEMENT;
        j.evidence = cues.line.substr(m[first].begin, m[e].end - m[first].begin);
        j.rule = cues.talk.front().rule;
    }
    return j;
}

RequestJudgement JoinStops(RequestJudgement judged, const CueReading& cues)
{
    const RequestJudgement& c = cues.judgement;
    judged.smallTalk = judged.smallTalk || c.smallTalk;
    if (c.lineRefusal == LineRefusal::NONE && c.stopped.empty())
        return judged;
    if (cues.decides)
        return Decided(std::move(judged), c);
    // A line the passes refuse as a whole, or a cue inside what they stopped
    // already ("Vindi ran it at noon": told, not asked for noon), keeps
    // their reason; the row names itself where it found the same.
    const bool inside = judged.reason != LineRefusal::NONE && std::any_of(judged.stopped.begin(), judged.stopped.end(), [&](const RequestJudgement::Span& s) {
        return s.begin <= cues.cueAt && cues.cueAt < s.end;
    });
    if (judged.lineRefusal != LineRefusal::NONE || (inside && c.lineRefusal != LineRefusal::NONE)) {
        if (judged.reason == c.reason)
            judged.rule = c.rule;
        return judged;
    }
    judged.stopped.insert(judged.stopped.end(), c.stopped.begin(), c.stopped.end());
    SortAndJoin(judged.stopped);
    judged.lineRefusal = c.lineRefusal;
    // The cue's reason, unless the passes found another first; where they
    // found the same, their words stay the evidence. A take-back outweighs a
    // decline in its words ("Run it. I didn't mean that.").
    if (judged.reason == LineRefusal::NONE || (c.lineRefusal != LineRefusal::NONE && judged.reason != c.reason) ||
        (c.reason == LineRefusal::CANCELLED && judged.reason == LineRefusal::DECLINED)) {
        judged.reason = c.reason;
        judged.evidence = c.evidence;
    }
    if (judged.reason == c.reason)
        judged.rule = c.rule;
    return judged;
}

}  // namespace

RequestJudgement JoinCueStops(RequestJudgement judged, const CueReading& cues)
{
    // What quiet rows stop is told, as what the passes stopped is.
    judged.stopped.insert(judged.stopped.end(), cues.quiet.begin(), cues.quiet.end());
    SortAndJoin(judged.stopped);
    return JoinStops(OnlyTalk(std::move(judged), cues), cues);
}
