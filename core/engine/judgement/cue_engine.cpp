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
// a "*" that begins it for one or more characters of any kind ("*n't").
bool Shaped(const std::string& shape, const std::string& word)
{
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
        if (s.kind == CueStep::CLASS || s.kind == CueStep::NAME || s.kind == CueStep::GAP) {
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
    Matcher(const std::vector<LineToken>& t, const CueRows& rows) : m_t(t), m_rows(rows)
    {
        for (size_t r = 0; r < rows.rows.size(); ++r) {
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
        return m;
    }

private:
    bool InClass(const std::string& name, const LineToken& t) const
    {
        if (t.name || t.punctuation)
            return false;
        auto c = m_rows.classes.find(name);
        if (c == m_rows.classes.end())
            return false;
        for (const std::string& m : c->second)
            if (m.find_first_of("#*") != std::string::npos ? Shaped(m, t.word) : m == t.word)
                return true;
        return false;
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
            // "<~class>": a word of none of the class's members.
            if (step.text[0] == '~')
                return p < n && !m_t[p].name && !m_t[p].punctuation && !InClass(step.text.substr(1), m_t[p]) &&
                       Sequence(s, k + 1, p + 1, done);
            return p < n && InClass(step.text, m_t[p]) && Sequence(s, k + 1, p + 1, done);
        case CueStep::NAME:
            return p < n && m_t[p].name && Sequence(s, k + 1, p + 1, done);
        case CueStep::CLAUSE_START:
            return (p == 0 || m_t[p - 1].punctuation) && Sequence(s, k + 1, p, done);
        case CueStep::CLAUSE_END:
            return (p == n || m_t[p].punctuation) && Sequence(s, k + 1, p, done);
        case CueStep::AFTER_WORDS:
            return p > 0 && !EndsSentence(m_t[p - 1]) && Sequence(s, k + 1, p, done);
        case CueStep::COVER_BEGIN:
            m_coverBegin = p;
            return Sequence(s, k + 1, p, done);
        case CueStep::COVER_END:
            m_coverEnd = p;
            return Sequence(s, k + 1, p, done);
        case CueStep::GAP:
            for (size_t g = 0; g <= step.gap && p + g <= n; ++g) {
                if (g > 0 && EndsSentence(m_t[p + g - 1]))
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

    const std::vector<LineToken>& m_t;
    const CueRows& m_rows;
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

}  // namespace

CueReading ReadCues(const std::string& line, const CueRows& rows)
{
    CueReading out;
    out.masked = line;
    // Frames, over the line as written.
    const std::vector<LineToken> t = CutLine(line);
    Matcher frames(t, rows);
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
    Matcher cues(m, rows);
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
            if (!match.end || (neutral[match.coverBegin] && !row.overNeutral))
                return;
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
            if (row.smallTalk) {
                j.smallTalk = true;
                return;
            }
            const bool wholeLine = row.scope == CueScope::LINE;
            if (wholeLine && j.lineRefusal == LineRefusal::NONE) {
                j.lineRefusal = row.refusal;
                decided = false;  // the line's refusal is the reason given
            }
            if (!wholeLine)
                j.stopped.push_back({m[first].begin, m[last - 1].end});
            if (!decided && (wholeLine || j.lineRefusal == LineRefusal::NONE)) {
                decided = true;
                j.reason = row.refusal;
                size_t ev = e - 1;
                while (ev > c && m[ev].punctuation)
                    --ev;
                j.evidence = line.substr(m[c].begin, m[ev].end - m[c].begin);
                j.rule = row.id;
                out.cueAt = m[c].begin;
            }
        });
    SortAndJoin(j.stopped);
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

RequestJudgement JoinCueStops(RequestJudgement judged, const CueReading& cues)
{
    const RequestJudgement& c = cues.judgement;
    judged.smallTalk = judged.smallTalk || c.smallTalk;
    if (c.lineRefusal == LineRefusal::NONE && c.stopped.empty())
        return judged;
    // A line the passes refuse as a whole, or a cue inside what they stopped
    // already ("Vindi ran it at noon": told, not asked for noon), keeps
    // their reason; the row names itself where it found the same.
    const bool inside = judged.reason != LineRefusal::NONE && std::any_of(judged.stopped.begin(), judged.stopped.end(), [&](const RequestJudgement::Span& s) {
        return s.begin <= cues.cueAt && cues.cueAt < s.end;
    });
    if (judged.lineRefusal != LineRefusal::NONE || (inside && c.lineRefusal != LineRefusal::NONE)) {
        // (Refused only by leaning on a sentence the cues stopped: theirs is the reason.)
        if (judged.reason == LineRefusal::NONE) {
            judged.reason = c.reason;
            judged.evidence = c.evidence;
            judged.stopped.insert(judged.stopped.end(), c.stopped.begin(), c.stopped.end());
            SortAndJoin(judged.stopped);
        }
        if (judged.reason == c.reason)
            judged.rule = c.rule;
        return judged;
    }
    judged.stopped.insert(judged.stopped.end(), c.stopped.begin(), c.stopped.end());
    SortAndJoin(judged.stopped);
    judged.lineRefusal = c.lineRefusal;
    // The reason whose words come first in the line; where the passes found
    // the same, their words stay the evidence.
    // (Evidence is a few words; a long one is not looked for, so that the
    // search stays linear in the line.)
    const size_t passesAt = judged.evidence.empty() || judged.evidence.size() > 160 ? std::string::npos
                                                                                   : cues.masked.find(judged.evidence);
    const bool cueFirst = passesAt != std::string::npos && cues.cueAt < passesAt;
    if (judged.reason == LineRefusal::NONE || (judged.reason != c.reason && (c.lineRefusal != LineRefusal::NONE || cueFirst))) {
        judged.reason = c.reason;
        judged.evidence = c.evidence;
    }
    if (judged.reason == c.reason)
        judged.rule = c.rule;
    return judged;
}
