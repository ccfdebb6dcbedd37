// Matching the cue rows' templates token by token, and what they stop.
#include "cue_engine.h"

#include "line_tokens.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace {

using Span = RequestJudgement::Span;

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

class Matcher {
public:
    Matcher(const std::vector<LineToken>& t, const CueRows& rows, const std::string& line,
            const std::function<bool()>* timeUp = nullptr)
        : m_t(t), m_rows(rows), m_line(line), m_timeUp(timeUp)
    {
        // Each distinct word (a mark apart from a word) is numbered once.
        std::unordered_map<std::string, size_t> number;
        for (const LineToken& k : t)
            m_wordOf.push_back(number.emplace(k.punctuation ? k.word + '\1' : k.word, number.size()).first->second);
        m_known.assign(number.size() * rows.sets.size(), 0);
    }

    struct Match {
        size_t coverBegin, coverEnd;  // the tokens "{...}" marks, else the match
    };
    // Calls `found(row, match)` for each row of the index that matches from
    // a token, token by token and, at each, in the data's order: a token
    // tries only the rows that may begin on it. False, with the rest unread,
    // once the line's time is spent.
    template <class Found>
    bool EachMatch(const CueRows::Index& index, Found found)
    {
        static const std::vector<size_t> none;
        const std::vector<size_t>& any = index.anywhere;
        for (size_t i = 0; i < m_t.size(); ++i) {
            if (OutOfTime())
                return false;
            auto at = m_t[i].name ? index.byFirst.end() : index.byFirst.find(m_t[i].word);
            const std::vector<size_t>& named = at != index.byFirst.end() ? at->second : none;
            for (size_t a = 0, b = 0; a < any.size() || b < named.size();) {
                const CueRow& row =
                    m_rows.rows[b >= named.size() || (a < any.size() && any[a] < named[b]) ? any[a++] : named[b++]];
                if (!Matches(row.steps, i, i + 1))
                    continue;
                const Match m{m_coverBegin == SIZE_MAX ? i : m_coverBegin, m_coverEnd == SIZE_MAX ? m_end : m_coverEnd};
                if (m.coverEnd > m.coverBegin && (row.unless.empty() || !Matches(row.unless, i, 0)))
                    found(row, m);
            }
        }
        return true;
    }

    // A class step's token: "<^class>" takes a word or name not of the
    // class, "<~class>" a word (no name nor mark) outside it.
    bool Fits(const CueStep& step, size_t k)
    {
        const LineToken& t = m_t[k];
        if (step.outside || step.negated)
            return !t.punctuation && !(step.outside && t.name) && !InClass(step.set, k);
        return InClass(step.set, k);
    }

    bool InClass(size_t set, size_t k)
    {
        const LineToken& t = m_t[k];
        if (t.name)
            return false;
        // "-word": not of the class, whatever else takes it; "Aa": a word
        // written with a capital ("Bob", "Thunderbird's"). A shaped member,
        // "#th" or "*", reads words only; a mark is listed as itself. What
        // the members say of a word is found once a line.
        const CueClass& c = m_rows.sets[set];
        char& known = m_known[m_wordOf[k] * m_rows.sets.size() + set];
        auto shaped = [&](const std::string& shape) { return Shaped(shape, t.word); };
        if (!known)
            known = c.without.count(t.word) ? kLeftOut
                    : c.words.count(t.word) || (!t.punctuation && std::any_of(c.shapes.begin(), c.shapes.end(), shaped))
                        ? kIn
                        : kOut;
        return known == kIn ||
               (known == kOut && c.capital && std::isupper(static_cast<unsigned char>(m_line[t.begin])));
    }

private:
    // True once the line's time is spent (and from then on). Called once a
    // token; the time is looked at every so many steps of work.
    bool OutOfTime()
    {
        if (m_timeUp && *m_timeUp && !m_spent && ++m_work >= m_nextLook) {
            m_nextLook = m_work + kLookEvery;
            m_spent = (*m_timeUp)();
        }
        return m_spent;
    }

    // A template is short, so its tries are few; this bound keeps a careless
    // one from costing more than a few thousand steps a token.
    static constexpr size_t kMostSteps = 4096;
    // Steps between two looks at the time: well under a millisecond.
    static constexpr size_t kLookEvery = 1 << 15;

    // What is left to match once a choice's words are read: the rest of the
    // sequence that holds it, and what is left after that one.
    struct Then {
        const std::vector<CueStep>* steps;
        size_t k;
        const Then* then;
    };

    // Whether the template matches from token i to an end at `least` or
    // further; the first such end is m_end.
    bool Matches(const std::vector<CueStep>& steps, size_t i, size_t least)
    {
        m_steps = 0;
        m_least = least;
        m_coverBegin = m_coverEnd = SIZE_MAX;
        const bool found = Sequence(steps, 0, i, nullptr);
        m_work += m_steps;
        return found;
    }

    bool Sequence(const std::vector<CueStep>& s, size_t k, size_t p, const Then* then)
    {
        if (++m_steps > kMostSteps)
            return false;
        if (k == s.size()) {
            if (then)
                return Sequence(*then->steps, then->k, p, then->then);
            m_end = p;
            return p >= m_least;
        }
        const CueStep& step = s[k];
        const size_t n = m_t.size();
        bool holds = true;  // a step that reads no token: whether it holds at p
        switch (step.kind) {
        case CueStep::WORD:
            return p < n && !m_t[p].name && m_t[p].word == step.text && Sequence(s, k + 1, p + 1, then);
        case CueStep::CLASS:
            // "<class>*": the fewest of the class's words that let the rest match.
            for (size_t q = p; step.repeat; ++q) {
                if (Sequence(s, k + 1, q, then))
                    return true;
                if (q >= n || !Fits(step, q) || m_steps > kMostSteps)
                    return false;
            }
            return p < n && Fits(step, p) && Sequence(s, k + 1, p + 1, then);
        case CueStep::NAME:
            return p < n && m_t[p].name && Sequence(s, k + 1, p + 1, then);
        case CueStep::QUOTE:
            return p < n && m_t[p].name && m_line[m_t[p].begin] == step.text[0] && Quoted(step, p) &&
                   Sequence(s, k + 1, p + 1, then);
        case CueStep::CLAUSE_START: holds = p == 0 || m_t[p - 1].punctuation; break;
        case CueStep::CLAUSE_END: holds = p == n || m_t[p].punctuation; break;
        case CueStep::LINE_START: holds = p == 0; break;
        case CueStep::LINE_END: holds = p == n; break;
        case CueStep::AFTER_WORDS: holds = p > 0 && !EndsSentence(m_t[p - 1]); break;
        case CueStep::AFTER_LINE_WORDS: holds = p > 0; break;
        case CueStep::COVER_BEGIN: m_coverBegin = p; break;
        case CueStep::COVER_END: m_coverEnd = p; break;
        case CueStep::GAP:
            for (size_t g = 0; g <= step.gap && p + g <= n; ++g) {
                if (g > 0 && (step.inClause ? m_t[p + g - 1].punctuation : EndsSentence(m_t[p + g - 1])))
                    break;
                if (Sequence(s, k + 1, p + g, then))
                    return true;
            }
            return false;
        case CueStep::CHOICE: {
            const Then rest{&s, k + 1, then};
            for (const auto& c : step.choices)
                if (Sequence(c, 0, p, &rest))
                    return true;
            return step.optional && Sequence(s, k + 1, p, then);
        }
        }
        return holds && Sequence(s, k + 1, p, then);
    }

    // The words inside the quoted or bracketed name at token p begin as the
    // step's own template does. A name's words are cut once, however often
    // it is tried.
    bool Quoted(const CueStep& step, size_t p)
    {
        auto [at, fresh] = m_inner.try_emplace(p);
        Inner& inner = at->second;
        if (fresh) {
            const LineToken& t = m_t[p];
            const bool closed = t.end - t.begin > 1 && m_line[t.end - 1] == (m_line[t.begin] == '(' ? ')' : '"');
            inner.text = m_line.substr(t.begin + 1, t.end - t.begin - (closed ? 2 : 1));
            inner.words = CutLine(inner.text);
        }
        Matcher within(inner.words, m_rows, inner.text);
        within.m_steps = m_steps;
        const bool found = within.Sequence(step.choices[0], 0, 0, nullptr);
        m_steps = within.m_steps;
        return found;
    }

    struct Inner {
        std::string text;
        std::vector<LineToken> words;
    };

    const std::vector<LineToken>& m_t;
    const CueRows& m_rows;
    const std::string& m_line;
    std::unordered_map<size_t, Inner> m_inner;  // quoted names' words, by token
    // By token, its word's number; by word and class, what the class says of it.
    std::vector<size_t> m_wordOf;
    std::vector<char> m_known;
    enum : char { kIn = 1, kOut, kLeftOut };
    const std::function<bool()>* m_timeUp;
    bool m_spent = false;
    size_t m_nextLook = 0;  // the first look comes before any work
    size_t m_steps = 0, m_work = 0;
    size_t m_least = 0, m_end = 0;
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

// Adds `more` to the spans, and leaves them in order and apart.
void SortAndJoin(std::vector<Span>& spans, const std::vector<Span>& more = {})
{
    spans.insert(spans.end(), more.begin(), more.end());
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.begin < y.begin; });
    std::vector<Span> joined;
    for (const Span& s : spans) {
        if (!joined.empty() && s.begin <= joined.back().end)
            joined.back().end = std::max(joined.back().end, s.end);
        else
            joined.push_back(s);
    }
    spans.swap(joined);
}

// Whether the spans (in order and apart) cover token t; `at` walks them as
// the tokens go on, so that the line costs one pass.
bool Covers(const std::vector<Span>& spans, size_t& at, const LineToken& t)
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
    std::vector<Span> talk, chat;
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
    SortAndJoin(j.stopped, {{m[first].begin, end}});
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

}  // namespace

CueReading ReadCues(const std::string& line, const CueRows& rows, const std::function<bool()>& timeUp)
{
    CueReading out;
    out.masked = line;
    // A line whose time is spent is read no further: no cue of it counts,
    // and the rest of the judgement refuses it unread.
    auto unread = [&line] {
        CueReading r;
        r.masked = r.line = line;
        r.outOfTime = true;
        return r;
    };
    // Frames, over the line as written.
    const std::vector<LineToken> t = CutLine(line);
    Matcher frames(t, rows, line, &timeUp);
    std::vector<size_t> coveredTo(t.size(), 0);  // a frame from token i reaches here
    const bool framesRead = frames.EachMatch(rows.blanking, [&](const CueRow& row, const Matcher::Match& match) {
        out.fired.push_back(row.id);
        coveredTo[match.coverBegin] = std::max(coveredTo[match.coverBegin], match.coverEnd);
    });
    if (!framesRead)
        return unread();
    for (size_t i = 0; i < t.size(); ++i) {
        if (coveredTo[i] <= i)
            continue;
        size_t e = coveredTo[i];  // frames that overlap are blanked as one
        for (size_t k = i; k < e; ++k)
            e = std::max(e, coveredTo[k]);
        BlankFrame(out.masked, t, i, e);
        i = e - 1;
    }

    // Cues that stop, over what the frames left.
    // (Cut again only where frames blanked words.)
    const std::vector<LineToken> recut = out.masked == line ? std::vector<LineToken>() : CutLine(out.masked);
    const std::vector<LineToken>& m = out.masked == line ? t : recut;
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
    Matcher cues(m, rows, out.masked, &timeUp);
    out.line = line;
    auto inClass = [&](const char* name, size_t k) {
        auto set = rows.setOf.find(name);
        return set != rows.setOf.end() && cues.InClass(set->second, k);
    };
    // (In a question that begins with a word of "question-lead" no word is filler.)
    for (size_t k = 0; k < m.size(); ++k) {
        const bool asks = inClass("question-lead", sentenceStart[k]) && m[sentenceEnd[k] - 1].word == "?";
        out.loose.push_back(asks ? 0 : inClass("small-talk", k) ? 2 : inClass("filler", k) ? 1 : 0);
    }
    // Neutral frames, over what the blanking frames left: their words stay
    // for the rest of the judgement to read, and begin no cue.
    std::vector<char> neutral(m.size(), 0);  // 1 neutral, 2 a negation that asks
    const bool neutralRead = cues.EachMatch(rows.marking, [&](const CueRow& row, const Matcher::Match& match) {
        out.fired.push_back(row.id);
        for (size_t k = match.coverBegin; k < match.coverEnd; ++k)
            neutral[k] = std::max<char>(neutral[k], row.direction == CueRow::ASKING ? 2 : 1);
    });
    if (!neutralRead)
        return unread();
    for (char least : {1, 2}) {  // runs of the neutral tokens, and of those that ask
        std::vector<Span>& spans = least == 1 ? out.neutral : out.asking;
        for (size_t k = 0; k < m.size(); ++k)
            if (neutral[k] >= least && k > 0 && neutral[k - 1] >= least)
                spans.back().end = m[k].end;
            else if (neutral[k] >= least)
                spans.push_back({m[k].begin, m[k].end});
    }
    RequestJudgement& j = out.judgement;
    bool decided = false;
    const bool cuesRead = cues.EachMatch(rows.stopping, [&](const CueRow& row, const Matcher::Match& match) {
        // (A row that decides reads a polite frame as its own: "whether you could ...".)
        if (neutral[match.coverBegin] && (row.direction == CueRow::STOP || row.direction == CueRow::OVERRULE))
            return;
        // The cue's own words: what the answer shows, where a to-end scope starts.
        const size_t c = match.coverBegin, e = match.coverEnd;
        out.fired.push_back(row.id);
        // A late row is read after the rest of the judgement: only the first
        // one that fires is kept, apart from what the other cues decide.
        if (row.direction == CueRow::LATE) {
            if (out.late.refusal == LineRefusal::NONE)
                out.late = {row.refusal, {m[c].begin, m[e - 1].end}, row.id};
            return;
        }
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
        const Span span{m[first].begin, m[last - 1].end};
        if (row.direction == CueRow::DECIDE && row.scope == CueScope::SENTENCE)
            out.talkSentences.push_back({span, row.refusal});
        if (row.direction == CueRow::TALK || row.direction == CueRow::QUIET || row.smallTalk) {
            if (row.direction == CueRow::TALK)
                out.talk.push_back({span, row.smallTalk, row.id});
            else if (row.smallTalk)
                j.smallTalk = true;
            else
                out.quiet.push_back(span);
            return;
        }
        // (What follows a cue that begins the line is the whole line.)
        const bool wholeLine = row.scope == CueScope::LINE || (row.scope == CueScope::REST && c == 0);
        if (wholeLine && j.lineRefusal == LineRefusal::NONE) {
            j.lineRefusal = row.refusal;
            decided = false;  // the line's refusal is the reason given
        }
        if (!wholeLine)
            j.stopped.push_back(span);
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
            out.decides = row.direction == CueRow::DECIDE;
            out.overrules = row.direction == CueRow::OVERRULE;
        }
    });
    if (!cuesRead)
        return unread();
    // A line refused as a whole acts in no part: what other cues stopped in
    // it says nothing more.
    if (j.lineRefusal != LineRefusal::NONE)
        j.stopped.clear();
    SortAndJoin(j.stopped);
    SortAndJoin(out.quiet);
    return out;
}

RequestJudgement JoinCueStops(RequestJudgement judged, const CueReading& cues)
{
    // What quiet rows stop is told, as what the passes stopped is.
    SortAndJoin(judged.stopped, cues.quiet);
    judged = OnlyTalk(std::move(judged), cues);
    const RequestJudgement& c = cues.judgement;
    judged.smallTalk = judged.smallTalk || c.smallTalk;
    if (c.lineRefusal == LineRefusal::NONE && c.stopped.empty())
        return judged;
    // A line the passes refuse as a whole, or a cue inside what they stopped
    // already ("Vindi ran it at noon": told, not asked for noon), keeps
    // their reason; the row names itself where it found the same.
    const bool inside = judged.reason != LineRefusal::NONE &&
                        std::any_of(judged.stopped.begin(), judged.stopped.end(),
                                    [&](const Span& s) { return s.begin <= cues.cueAt && cues.cueAt < s.end; });
    // A row that decides was read before the passes: its refusal, reason and
    // words are given, and what the passes stopped stays stopped. A sentence it
    // stops gives way to a refusal of the whole line, as the passes give it
    // (one that leans on the sentence, "Can you ...? Then do it.", gives its reason).
    const bool passesRefuse =
        judged.lineRefusal != LineRefusal::NONE && (!cues.decides || c.lineRefusal == LineRefusal::NONE);
    if (!cues.decides && (passesRefuse || (inside && c.lineRefusal != LineRefusal::NONE))) {
        if (judged.reason == c.reason)
            judged.rule = c.rule;
        return judged;
    }
    SortAndJoin(judged.stopped, c.stopped);
    if (cues.decides && passesRefuse && judged.reason != LineRefusal::NONE)
        return judged;
    if (!passesRefuse)
        judged.lineRefusal = c.lineRefusal;
    // The cue's reason, unless the passes found another first; where they
    // found the same, their words stay the evidence. A take-back outweighs a
    // decline in its words ("Run it. I didn't mean that.").
    if (cues.decides || judged.reason == LineRefusal::NONE ||
        (c.lineRefusal != LineRefusal::NONE && judged.reason != c.reason) ||
        (c.reason == LineRefusal::CANCELLED && judged.reason == LineRefusal::DECLINED)) {
        judged.reason = c.reason;
        judged.evidence = c.evidence;
    }
    if (judged.reason == c.reason)
        judged.rule = c.rule;
    return judged;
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
