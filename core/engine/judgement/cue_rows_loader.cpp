// Reading the cue rows from their text: "row <id>" starts a row, and its
// "category", "direction", "scope", "template", "fires" and "silent" lines
// follow; "class <name>: ..." and "terminators: ..." stand on their own lines.
#include "cue_rows.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace {

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e + 1 - b);
}

std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A template's lexemes: "(" ")" "[" "]" "|" and punctuation marks stand
// alone; "<class>", "...N" and words are whole.
std::vector<std::string> Lexemes(const std::string& t)
{
    static const std::string alone = "()[]{}|,;:?!\"";
    auto space = [&t](size_t p) { return std::isspace(static_cast<unsigned char>(t[p])) != 0; };
    std::vector<std::string> out;
    for (size_t p = 0, e; p < t.size(); p = e) {
        const size_t close = t.find('>', p);
        if (t[p] == '<' && close != std::string::npos)  // "<class>", "<~class>", "<class>*" whole
            e = close + (t.compare(close, 2, ">*") == 0 ? 2 : 1);
        else if (space(p) || alone.find(t[p]) != std::string::npos)
            e = p + 1;
        else
            for (e = p; e < t.size() && !space(e) && alone.find(t[e]) == std::string::npos;)
                ++e;
        if (!space(p))
            out.push_back(t.substr(p, e - p));
    }
    return out;
}

// The value a table gives a name, if it holds it.
template <class T, size_t N>
bool Named(const std::pair<const char*, T> (&table)[N], const std::string& name, T& value)
{
    for (const auto& [n, v] : table)
        if (name == n) {
            value = v;
            return true;
        }
    return false;
}

const std::pair<const char*, CueStep::Kind> kAnchors[] = {
    {"^", CueStep::CLAUSE_START}, {"$", CueStep::CLAUSE_END}, {"_", CueStep::AFTER_WORDS},
    {"^^", CueStep::LINE_START},  {"$$", CueStep::LINE_END},  {"__", CueStep::AFTER_LINE_WORDS},
    {"{", CueStep::COVER_BEGIN},  {"}", CueStep::COVER_END},
};

struct TemplateReader {
    explicit TemplateReader(const std::vector<std::string>& l) : lex(l) {}
    const std::vector<std::string>& lex;
    size_t at = 0;
    int depth = 0;
    std::string closer;  // inside '"...' or "<(>...", which the next '"' or "<)>" closes
    std::string error;

    // A sequence up to "|", ")", "]" or the end.
    std::vector<CueStep> Sequence()
    {
        std::vector<CueStep> steps;
        while (at < lex.size() && error.empty()) {
            const std::string& l = lex[at];
            if (l == "|" || l == ")" || l == "]" || (!closer.empty() && l == closer))
                break;
            CueStep s;
            const bool quote = (l == "\"" || l == "<(>") && closer.empty();
            if (l == "(" || l == "[" || quote) {
                // A choice, "(a|b)" or "[a|b]", or the words inside a quoted or
                // bracketed name, '"..."' or "<(>...<)>", from its start.
                const std::string close = l == "(" ? ")" : l == "[" ? "]" : l == "\"" ? "\"" : "<)>";
                s.kind = quote ? CueStep::QUOTE : CueStep::CHOICE;
                s.optional = l == "[";
                s.text = !quote ? "" : l == "\"" ? "\"" : "(";
                if (quote)
                    closer = close;
                ++at;
                ++depth;
                s.choices.push_back(Sequence());
                while (!quote && at < lex.size() && lex[at] == "|") {
                    ++at;
                    s.choices.push_back(Sequence());
                }
                if (at++ >= lex.size() || lex[at - 1] != close)
                    error = "unclosed " + l;
                --depth;
                if (quote)
                    closer.clear();
            } else if (l == "<name>") {
                s.kind = CueStep::NAME;
                ++at;
            } else if (l.size() > 2 && l.front() == '<' && (l.back() == '>' || l.compare(l.size() - 2, 2, ">*") == 0)) {
                s.kind = CueStep::CLASS;
                s.repeat = l.back() == '*';
                s.negated = l[1] == '^';
                s.outside = l[1] == '~';
                const size_t mark = s.negated || s.outside ? 1 : 0;
                s.text = l.substr(1 + mark, l.size() - (s.repeat ? 3 : 2) - mark);
                ++at;
            } else if ((l.compare(0, 3, "...") == 0 && l.size() > 3 && std::isdigit(static_cast<unsigned char>(l[3]))) ||
                       (l[0] == '~' && l.size() > 1 && std::isdigit(static_cast<unsigned char>(l[1])))) {
                s.kind = CueStep::GAP;
                s.inClause = l[0] == '~';
                s.gap = static_cast<size_t>(std::stoul(l.substr(s.inClause ? 1 : 3)));
                if (s.gap > 8)
                    error = "a gap of more than 8 words";
                ++at;
            } else if (Named(kAnchors, l, s.kind)) {
                // "{" and "}" only at the top, so that every match passes them.
                if (depth > 0 && (s.kind == CueStep::COVER_BEGIN || s.kind == CueStep::COVER_END))
                    error = "\"" + l + "\" inside a choice";
                ++at;
            } else {
                s.text = l;
                ++at;
            }
            // Gaps side by side ("...8 ...8") reach the same ends as one gap
            // of their sum, tried in the same order, with far fewer tries.
            if (s.kind == CueStep::GAP && !steps.empty() && steps.back().kind == CueStep::GAP &&
                steps.back().inClause == s.inClause)
                steps.back().gap += s.gap;
            else
                steps.push_back(s);
        }
        return steps;
    }
};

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

// Gives each class step its set: false where the data lacks a class it names.
bool Resolve(std::vector<CueStep>& steps, CueRows& rows, const std::string& id)
{
    bool known = true;
    for (CueStep& s : steps) {
        auto set = rows.setOf.find(s.text);
        if (s.kind == CueStep::CLASS && set == rows.setOf.end()) {
            rows.errors.push_back("row " + id + ": no class <" + s.text + ">");
            known = false;
        } else if (s.kind == CueStep::CLASS) {
            s.set = set->second;
        }
        for (auto& c : s.choices)
            known = Resolve(c, rows, id) && known;
    }
    return known;
}

// A row is whole when every field is given and agrees with the others.
std::string Check(const CueRow& row)
{
    if (row.category.empty() || row.steps.empty())
        return "a category and a template are needed";
    if (row.frame != (row.category == "frame") || (row.frame && row.scope != CueScope::WORDS))
        return "a frame, and only a frame, has the category frame, the direction frame, neutral or asking; a frame has the scope words";
    if (row.fires.empty())
        return "no line it fires on";
    return "";
}

}  // namespace

CueRows ParseCueRows(const std::string& text)
{
    CueRows out;
    std::map<std::string, std::vector<std::string>> classes;  // "<ordinal>" -> its members
    std::istringstream in(text);
    CueRow row;
    bool open = false;
    size_t errorsBefore = 0;  // a row with an error of its own is left out
    auto close = [&]() {
        if (!open)
            return;
        open = false;
        if (out.errors.size() > errorsBefore)
            return;
        const std::string problem = Check(row);
        if (problem.empty())
            out.rows.push_back(row);
        else
            out.errors.push_back("row " + row.id + " (line " + std::to_string(row.line) + "): " + problem);
    };
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        const std::string l = Trim(raw);
        if (l.empty() || l[0] == '#')
            continue;
        const size_t space = l.find_first_of(" \t");
        const std::string key = l.substr(0, space);
        const std::string value = space == std::string::npos ? "" : Trim(l.substr(space));
        auto bad = [&](const std::string& what) { out.errors.push_back("line " + std::to_string(number) + ": " + what); };
        if (key == "class") {
            const size_t colon = value.find(':');
            if (colon == std::string::npos)
                bad("a class needs \"<name>: members\"");
            else
                classes[Trim(value.substr(0, colon))] = Split(value.substr(colon + 1));
        } else if (key == "terminators:") {
            out.terminators = Split(value);
        } else if (key == "row") {
            close();
            row = CueRow();
            row.id = value;
            row.line = number;
            open = true;
            errorsBefore = out.errors.size();
        } else if (!open) {
            bad("\"" + key + "\" outside a row");
        } else if (key == "category") {
            static const std::pair<const char*, LineRefusal> kinds[] = {
                {"declined", LineRefusal::DECLINED},  {"cancelled", LineRefusal::CANCELLED},
                {"condition", LineRefusal::CONDITION}, {"later", LineRefusal::LATER},
                {"reported", LineRefusal::REPORTED},  {"past", LineRefusal::PAST},
                {"hypothetical", LineRefusal::HYPOTHETICAL}, {"statement", LineRefusal::STATEMENT},
            };
            row.category = value;
            row.smallTalk = value == "small-talk";
            if (!Named(kinds, value, row.refusal) && !row.smallTalk && value != "frame")
                bad("unknown category " + value);
        } else if (key == "direction") {
            static const std::pair<const char*, CueRow::Direction> directions[] = {
                {"stop", CueRow::STOP},   {"decide", CueRow::DECIDE}, {"overrule", CueRow::OVERRULE},
                {"quiet", CueRow::QUIET}, {"talk", CueRow::TALK},     {"late", CueRow::LATE},
                {"frame", CueRow::FRAME}, {"neutral", CueRow::NEUTRAL}, {"asking", CueRow::ASKING},
            };
            if (!Named(directions, value, row.direction))
                bad("unknown direction " + value);
            row.frame = row.direction >= CueRow::FRAME;
        } else if (key == "scope") {
            static const std::pair<const char*, CueScope> scopes[] = {
                {"words", CueScope::WORDS},   {"line", CueScope::LINE},     {"sentence", CueScope::SENTENCE},
                {"clause", CueScope::CLAUSE}, {"to-end", CueScope::TO_END}, {"from-start", CueScope::FROM_START},
                {"rest", CueScope::REST},
            };
            if (!Named(scopes, value, row.scope))
                bad("unknown scope " + value);
        } else if (key == "template" || key == "unless") {
            std::vector<CueStep>& steps = key == "template" ? row.steps : row.unless;
            const std::vector<std::string> lex = Lexemes(value);
            TemplateReader reader(lex);
            steps = reader.Sequence();
            if (reader.error.empty() && reader.at < lex.size())
                reader.error = "stray \"" + lex[reader.at] + "\"";
            if (!reader.error.empty()) {
                bad(key + ": " + reader.error);
                steps.clear();
            }
        } else if (key == "fires") {
            row.fires.push_back(value);
        } else if (key == "silent") {
            row.silent.push_back(value);
        } else {
            bad("unknown field " + key);
        }
    }
    close();
    // The classes as sets: left-out and shaped members apart, so that a
    // plain word is one lookup.
    for (const auto& [name, members] : classes) {
        CueClass c;
        for (const std::string& m : members) {
            if (m[0] == '-')
                c.without.insert(m.substr(1));
            if (m == "Aa")
                c.capital = true;
            else if (m.find_first_of("#*") != std::string::npos)
                c.shapes.push_back(m);
            else
                c.words.insert(m);
        }
        out.setOf[name] = out.sets.size();
        out.sets.push_back(std::move(c));
    }
    // A row whose template names a class the data lacks is left out; each
    // other goes to the index of its reading, by the words it may begin with.
    std::vector<CueRow> whole;
    for (CueRow& r : out.rows) {
        const bool known = Resolve(r.steps, out, r.id);  // (both: every missing class is told)
        if (!Resolve(r.unless, out, r.id) || !known)
            continue;
        std::set<std::string> words;
        bool any = false;
        CueRows::Index& index = !r.frame ? out.stopping : r.direction == CueRow::FRAME ? out.blanking : out.marking;
        if (Firsts(r.steps, 0, words, any) || any)
            index.anywhere.push_back(whole.size());
        for (const std::string& w : words)
            index.byFirst[w].push_back(whole.size());
        whole.push_back(std::move(r));
    }
    out.rows.swap(whole);
    return out;
}

const CueRows& BuiltInCueRows()
{
    static const CueRows rows = ParseCueRows(BuiltInCueText());
    return rows;
}
