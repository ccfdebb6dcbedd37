/*
 * Reads a grammar text into a binary tree of words, each pointing at an expression of connectors,
 * and answers lookups on that tree. The constructor drives everything in order: Open gets the
 * text, Read tokenizes it with Advance and GetChar, and parses each entry with Expression, Term
 * and ConnectorTerm. InsertList, InsertName and InsertNode then add the entry's words to the tree;
 * words joined by "_" become chains of numbered idiom parts. Lookups walk the tree with a looser
 * compare than the one that ordered it, so "run" also finds "run.v" and "*" matches anything.
 * After a failure, Unload empties the dictionary and IsLoaded turns false.
 */
#include "parser/dict/dictionary.h"

#include "parser/core/parser_error.h"
#include "parser/core/random_table.h"
#include "parser/core/string_set.h"
#include "parser/dict/connector_set.h"
#include "parser/disjunct/connector.h"
#include "parser/postprocess/post_processor.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Gives the end weight 0 and "." weight 1, below every other character, so "ab" < "ab.c" < "ab0":
// a word's subscripted forms sit right after the bare word and before any longer word.
int Weight(char c)
{
    if (c == 0)
        return 0;
    if (c == '.')
        return 1;
    return 2 * static_cast<unsigned char>(c);
}

// Compare used while looking up: "." counts as the end, "*" matches anything.
int DictMatch(const char* s, const char* t)
{
    while (*s && *s == *t) {
        ++s;
        ++t;
    }
    // Either side reaching "*" ends the compare as a match, so "ru*" matches "run" and everything
    // after it is ignored.
    if (*s == '*' || *t == '*')
        return 0;
    // "." and the end both become 0 here, so "run" and "run.v" compare equal; SubscriptRuleHolds
    // then decides whether such a pair really matches.
    int a = *s == '.' ? 0 : static_cast<unsigned char>(*s);
    int b = *t == '.' ? 0 : static_cast<unsigned char>(*t);
    return a - b;
}

// The subscript: the text after the last "." when a non-digit follows it.
const char* Subscript(const char* s)
{
    const char* dot = std::strrchr(s, '.');
    // A dot followed by a digit is not a subscript, so "3.5" has none, while "x.I2" has ".I2".
    if (!dot || !dot[1] || std::isdigit(static_cast<unsigned char>(dot[1])))
        return nullptr;
    return dot;
}

bool SubscriptRuleHolds(const char* word, const char* dictWord)
{
    const char* ws = Subscript(word);
    const char* ds = Subscript(dictWord);
    // A bare word matches a subscripted entry only when its whole text equals the entry's part
    // before the dot: "run" matches "run.v" but not "runs.v". Two subscripted names, or two bare
    // ones, must be identical.
    if (ds && !ws)
        return std::strlen(word) == static_cast<size_t>(ds - dictWord) &&
               std::strncmp(word, dictWord, static_cast<size_t>(ds - dictWord)) == 0;
    if (ws && !ds)
        return std::strlen(dictWord) == static_cast<size_t>(ws - word) &&
               std::strncmp(word, dictWord, static_cast<size_t>(ws - word)) == 0;
    return std::strcmp(word, dictWord) == 0;
}

// In-order walk, pruned by the matching compare, calling visit(node) for each
// entry that matches until it returns false; iterative, as a tree built from
// entries in descending order can be as deep as the dictionary is long. The
// walk's stack starts on the machine stack: a lookup allocates nothing unless
// the tree is deep there.
template <class Visit> void VisitMatches(const DictNode* root, const char* word, Visit visit)
{
    using Item = std::pair<const DictNode*, int>;
    // Sixty-four levels fit on the machine stack; deeper paths spill into the vector, and pop
    // takes items back from the same place push put them.
    constexpr size_t kInline = 64;
    Item inlineItems[kInline];
    std::vector<Item> spilled;
    size_t depth = 0;
    auto push = [&](Item item) {
        if (depth < kInline)
            inlineItems[depth] = item;
        else
            spilled.push_back(item);
        ++depth;
    };
    auto pop = [&] {
        --depth;
        if (depth < kInline)
            return inlineItems[depth];
        Item item = spilled.back();
        spilled.pop_back();
        return item;
    };
    const DictNode* n = root;
    while (n || depth > 0) {
        while (n) {
            int m = DictMatch(word, n->string);
            push(Item{n, m});
            // A word below or equal to this node may have matches in the left subtree, and one
            // above or equal in the right subtree; one strictly above or below prunes the other
            // side.
            n = m <= 0 ? n->left : nullptr;
        }
        auto [node, m] = pop();
        // Only an equal compare that also passes the subscript rule counts, and visit returning
        // false ends the whole walk.
        if (m == 0 && SubscriptRuleHolds(word, node->string) && !visit(node))
            return;
        n = m >= 0 ? node->right : nullptr;
    }
}

// The nonzero test is needed because strchr also finds the terminating NUL, which would make 0,
// the end of the text, special.
bool IsSpecialChar(int c) { return c && std::strchr("(){};[]&|:", c) != nullptr; }

} // namespace

// Orders the tree; only the first differing character decides, weighed as Weight gives it.
int DictTreeCompare(const char* s, const char* t)
{
    while (*s && *s == *t) {
        ++s;
        ++t;
    }
    return Weight(*s) - Weight(*t);
}

bool IsIdiomWord(const char* s)
{
    // Tries every ".I" in the name, since an earlier one may be followed by other text: "a.Ib.I3"
    // is an idiom part, "x.I" and "x.I1a" are not.
    const char* p = std::strstr(s, ".I");
    while (p) {
        const char* q = p + 2;
        if (*q) {
            while (std::isdigit(static_cast<unsigned char>(*q)))
                ++q;
            if (!*q)
                return true;
        }
        p = std::strstr(p + 1, ".I");
    }
    return false;
}

CGrammarDictionary::CGrammarDictionary(const char* name_, const char* ruleName_, const void* block_,
                                       unsigned blockLength_, GrammarEscapeCallback callback)
    : block(block_), blockLength(block_ ? blockLength_ : 0xFFFFFFFFu), escapeCallback(block_ ? callback : nullptr)
{
    FillRandomTable();
    stringSet = CreateStringSet();
    name = Intern(stringSet, name_ ? name_ : "");
    if (ruleName_)
        ruleName = Intern(stringSet, ruleName_);

    // The dictionary is read before the walls and sets are looked up, since each of these is an
    // entry of the text.
    if (!Open()) {
        GrammarError(1, "%s", name);
        Unload();
        return;
    }
    if (!Read()) {
        Unload();
        return;
    }
    // These flags and the two connector sets come from entries in the grammar text itself.
    leftWallDefined = BooleanLookup("SENTENCE-START");
    rightWallDefined = BooleanLookup("SENTENCE-END");
    // A rule file that cannot be opened or read leaves the dictionary unusable,
    // as a missing word file does: its caller reports that, not the exception.
    try {
        postProcessor = AcquirePostProcessor(name, ruleName, block, blockLength, escapeCallback);
    } catch (const ParserLimitException& e) {
        GrammarError(4, "%s (%s)", ruleName, e.reason ? e.reason : "");
        Unload();
        return;
    }
    capitalizedWordsDefined = BooleanLookup("WORDS-IN-CAPS");
    unknownWordDefined = BooleanLookup("UNKNOWN-WORD");
    useUnknownWord = 1;
    numbersDefined = BooleanLookup("NUMBERS");
    maxCost = 1000;
    // Only the first matching entry's expression builds the set; without the entry the pointer
    // stays null and IsAndable then accepts every connector.
    std::vector<const DictNode*> found = Lookup("CSentenceParser");
    if (!found.empty())
        andableConnectors = new ConnectorSet(m_arena, found.front()->exp);
    found = Lookup("CCoupledWord");
    if (!found.empty())
        unlimitedConnectors = new ConnectorSet(m_arena, found.front()->exp);
    hyphenatedWordsDefined = BooleanLookup("WORDS-WITH-HYPH");
}

CGrammarDictionary::~CGrammarDictionary()
{
    // A post processor is only acquired by a dictionary that stayed loaded; Unload clears the
    // string set on every failure, so an unloaded one releases nothing.
    if (stringSet) {
        ReleasePostProcessor(postProcessor);
        postProcessor = nullptr;
    }
    Unload();
}

void CGrammarDictionary::Unload()
{
    delete andableConnectors;
    andableConnectors = nullptr;
    delete unlimitedConnectors;
    unlimitedConnectors = nullptr;
    DeleteStringSet(stringSet);
    stringSet = nullptr;
    // The names are interned in the string set just deleted, so they must not outlive it.
    name = ruleName = nullptr;
    root = nullptr;
    wordFiles = nullptr;
    numEntries = 0;
    source.reset();
    // Word nodes, expressions and word-file records all live in the arena, so resetting it frees
    // the whole tree that root pointed to.
    m_arena.Reset();
}

bool CGrammarDictionary::Open()
{
    // A missing or unreadable container makes the dictionary unusable; it is not
    // an exception for the caller.
    try {
        // A named dictionary is read from that file alone, with no search path; only an unnamed
        // one uses the in-memory block.
        if (name && *name)
            source = OpenGrammarFile(nullptr, name, 0);
        else
            source = ReadGrammarContainer(0, block, block ? blockLength : 0, escapeCallback);
    } catch (const ParserLimitException&) {
        source.reset();
    }
    return source != nullptr;
}

int CGrammarDictionary::GetChar()
{
    int c = source->Get();
    if (c < 0)
        return 0;
    // Outside quotes, "%" starts a comment running to the end of the line; the newline itself is
    // still returned and counted, so it ends the token before the comment.
    if (c == '%' && !m_inQuotes) {
        do {
            c = source->Get();
        } while (c >= 0 && c != '\n');
        if (c < 0)
            return 0;
    }
    if (c == '\n')
        ++lineNumber;
    return c ? c : ' '; // a NUL byte inside the text is white space, not the end
}

bool CGrammarDictionary::SyntaxError(const char* what)
{
    GrammarError(2, "line %d: %s (at \"%s\")\n", lineNumber, what, token);
    return false;
}

bool CGrammarDictionary::Advance()
{
    size_t len = 0;
    token[0] = 0;
    isSpecial = 0;
    // A special character that ended the previous word was kept back and becomes this token on its
    // own.
    if (pendingChar) {
        token[0] = static_cast<char>(pendingChar);
        token[1] = 0;
        isSpecial = IsSpecialChar(pendingChar);
        pendingChar = 0;
        return true;
    }
    int c;
    do {
        c = GetChar();
    } while (c && std::isspace(static_cast<unsigned char>(c)));
    m_inQuotes = false;
    for (;;) {
        if (!m_inQuotes) {
            if (IsSpecialChar(c) || c == 0) {
                if (len > 0) {
                    // Ends the word here and keeps the special character for the next call; a 0
                    // stored here means nothing is pending, and the next read returns the end
                    // again.
                    pendingChar = c;
                } else if (c) {
                    token[0] = static_cast<char>(c);
                    len = 1;
                    isSpecial = 1;
                }
                break;
            }
            if (std::isspace(static_cast<unsigned char>(c)))
                break;
            // A quote may start mid-word, so abc"def" reads as abcdef; inside quotes, special
            // characters and "%" are ordinary characters.
            if (c == '"') {
                m_inQuotes = true;
                c = GetChar();
                continue;
            }
        } else {
            if (c == '"') {
                m_inQuotes = false;
                if (len == 0) // an empty token would read as the end of the text
                    return SyntaxError("empty quoted word");
                break;
            }
            if (c == 0 || std::isspace(static_cast<unsigned char>(c))) {
                m_inQuotes = false;
                token[len] = 0;
                return SyntaxError(c ? "white space inside quotes" : "unfinished quotes");
            }
        }
        // The token buffer holds at most 399 characters plus the terminator.
        if (len >= sizeof token - 1) {
            token[len] = 0;
            m_inQuotes = false;
            return SyntaxError("token too long");
        }
        token[len++] = static_cast<char>(c);
        c = GetChar();
    }
    token[len] = 0;
    return true;
}

// Only a special token counts, so a quoted word such as ";" never closes an entry.
bool CGrammarDictionary::IsEqual(char c) const { return isSpecial && token[0] == c && token[1] == 0; }

Exp* CGrammarDictionary::ConnectorTerm()
{
    size_t len = std::strlen(token);
    const char* p = token;
    bool multi = false;
    if (*p == '@') {
        multi = true;
        ++p;
    }
    // The last character is the direction, "+" or "-"; a leading "@" sets the multi flag. For
    // "@Ss*b+" the label is "Ss*b", the direction "+", multi set.
    const char* end = token + len - 1; // the direction
    if (p >= end || !IsUpper(*p)) {
        SyntaxError("connector must begin with an upper-case letter");
        return nullptr;
    }
    // Labels starting with "ID" are kept for the connectors InsertIdiom makes, so the grammar's
    // own connectors cannot join idiom chains.
    if (p[0] == 'I' && p[1] == 'D') {
        SyntaxError("connector labels beginning with ID are reserved");
        return nullptr;
    }
    for (const char* q = p; q < end; ++q) {
        if (!std::isalnum(static_cast<unsigned char>(*q)) && *q != '*' && *q != '^') {
            SyntaxError("bad character in a connector");
            return nullptr;
        }
    }
    std::string label(p, static_cast<size_t>(end - p));
    Exp* e = NewConnectorExp(m_arena, Intern(stringSet, label.c_str()), *end, multi);
    if (!Advance())
        return nullptr;
    return e;
}

Exp* CGrammarDictionary::Term()
{
    // The bracket is left for the caller to consume, so "()" or "[]" parses as an empty
    // expression.
    if (IsEqual(')') || IsEqual(']'))
        return NewEmptyExp(m_arena); // "()" and "[]": the bracket consumes it
    if (IsEqual('(') || IsEqual('{') || IsEqual('[')) {
        char open = token[0];
        char close = open == '(' ? ')' : open == '{' ? '}' : ']';
        if (!Advance())
            return nullptr;
        Exp* inner = Expression();
        if (!inner)
            return nullptr;
        if (!IsEqual(close)) {
            SyntaxError("missing closing bracket");
            return nullptr;
        }
        if (!Advance())
            return nullptr;
        // "{x}" becomes "x or nothing", making x optional; "[x]" keeps x and raises its cost by
        // one.
        if (open == '{')
            return Checked(NewListExp(m_arena, OR_TYPE, NewEmptyExp(m_arena), inner));
        if (open == '[')
            inner->cost += 1;
        return inner;
    }
    if (isSpecial || token[0] == 0) {
        SyntaxError("expression expected");
        return nullptr;
    }
    size_t len = std::strlen(token);
    if (token[len - 1] == '+' || token[len - 1] == '-')
        return ConnectorTerm();
    const DictNode* word = nullptr;
    // Lookup also matches subscripted forms and "*" patterns, so only an exact name is taken; with
    // several, the last in tree order wins.
    for (const DictNode* n : AbridgedLookup(token))
        if (std::strcmp(n->string, token) == 0)
            word = n;
    if (!word) {
        SyntaxError("unknown word used in an expression");
        return nullptr;
    }
    // The word's expression is wrapped in a one-operand AND node rather than used as it is.
    Exp* e = Checked(NewListExp(m_arena, AND_TYPE, word->exp, nullptr));
    if (!e || !Advance())
        return nullptr;
    return e;
}

Exp* CGrammarDictionary::Checked(Exp* e)
{
    if (e && e->depth > kMaxExpressionDepth) {
        SyntaxError("expression nested too deeply");
        return nullptr;
    }
    return e;
}

Exp* CGrammarDictionary::Expression()
{
    // Brackets and operands nest by recursion here: bounded like the trees.
    if (++m_nesting > kMaxExpressionDepth) {
        --m_nesting;
        SyntaxError("expression nested too deeply");
        return nullptr;
    }
    Exp* e = ExpressionBody();
    --m_nesting;
    return e;
}

Exp* CGrammarDictionary::ExpressionBody()
{
    Exp* first = Term();
    if (!first)
        return nullptr;
    if (!IsEqual('&') && !IsEqual('|'))
        return first;
    uint8_t type = IsEqual('&') ? AND_TYPE : OR_TYPE;
    if (!Advance())
        return nullptr;
    // The right operand is a whole expression, so operators group from the right with no
    // precedence: "a & b | c" reads as a & (b | c).
    Exp* rest = Expression();
    if (!rest)
        return nullptr;
    return Checked(NewListExp(m_arena, type, first, rest));
}

bool CGrammarDictionary::ReadWordFile(const char* fileName,
                                      std::vector<std::pair<const char*, WordFile*>>& names)
{
    std::unique_ptr<GrammarSource> file;
    try {
        file = OpenGrammarFile(name, fileName, 0);
    } catch (const ParserLimitException&) {
        GrammarError(3, "%s\n", fileName);
        return false;
    }
    WordFile* record = m_arena.New<WordFile>();
    std::snprintf(record->name, sizeof record->name, "%s", fileName);
    record->changed = 0;
    // Each file read is pushed on the front of the wordFiles list.
    record->next = wordFiles;
    wordFiles = record;

    std::string word;
    const std::string& text = file->Text();
    // The extra pass past the end acts as a final space, so the last word is kept even without
    // trailing white space.
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (std::isspace(static_cast<unsigned char>(c)) || c == 0) {
            if (!word.empty())
                names.emplace_back(Intern(stringSet, word.c_str()), record);
            word.clear();
        } else {
            if (word.size() >= 500) {
                GrammarError(3, "word too long in %s\n", fileName);
                return false;
            }
            word.push_back(c);
        }
    }
    return true;
}

bool CGrammarDictionary::ReadEntry()
{
    std::vector<std::pair<const char*, WordFile*>> names;
    for (;;) {
        if (IsEqual(':'))
            break;
        if (isSpecial)
            return SyntaxError("':' expected after the words of an entry");
        if (token[0] == 0)
            return SyntaxError("unfinished entry at the end of the text");
        // A token "/name" reads all the words of that file; the file is searched for in the
        // folders of the dictionary's name.
        if (token[0] == '/') {
            char fileName[201];
            std::snprintf(fileName, sizeof fileName, "%s", token + 1);
            if (!ReadWordFile(fileName, names)) {
                GrammarError(3, " %s\n", token);
                return false;
            }
        } else {
            names.emplace_back(Intern(stringSet, token), nullptr);
        }
        if (!Advance())
            return false;
    }
    if (names.empty())
        return SyntaxError("entry without words");
    if (!Advance())
        return false;
    Exp* exp = Expression();
    if (!exp)
        return false;
    if (!IsEqual(';'))
        return SyntaxError("';' expected at the end of an entry");
    if (!Advance())
        return false;
    // The same expression object is shared by every word of the entry.
    InsertList(names, 0, names.size(), exp);
    return true;
}

bool CGrammarDictionary::Read()
{
    bool ok = Advance();
    // The loop ends at the end token: empty and not special.
    while (ok && (token[0] != 0 || isSpecial))
        ok = ReadEntry();
    // The text is dropped once parsed, so Read works only once after each Open.
    source.reset();
    return ok;
}

void CGrammarDictionary::InsertList(std::vector<std::pair<const char*, WordFile*>>& names, size_t begin,
                                    size_t end, Exp* exp)
{
    if (begin >= end)
        return;
    // The middle name goes in first and each half follows the same way; for five names the order
    // is 2, 0, 1, 3, 4, which keeps the tree shallower when the names come sorted.
    size_t mid = begin + (end - begin - 1) / 2;
    InsertName(names[mid].first, names[mid].second, exp);
    InsertList(names, begin, mid, exp);
    InsertList(names, mid + 1, end, exp);
}

void CGrammarDictionary::InsertName(const char* word, WordFile* file, Exp* exp)
{
    // Any name with "_" is an idiom and takes this path whatever its other characters.
    if (std::strchr(word, '_')) {
        InsertIdiom(word, exp);
        return;
    }
    // Idiom parts are only made by InsertIdiom; such a name written in the grammar is dropped.
    if (IsIdiomWord(word))
        return;
    // A name already matched (subscript rule and "*" included) is dropped, so the first definition
    // wins: "run" is skipped when "run.v" exists.
    if (BooleanAbridgedLookup(word))
        return;
    InsertNode(word, file, exp);
}

void CGrammarDictionary::InsertNode(const char* word, WordFile* file, Exp* exp)
{
    DictNode* n = m_arena.New<DictNode>();
    n->string = word;
    n->file = file;
    n->exp = exp;
    n->left = n->right = nullptr;
    DictNode** slot = &root;
    while (*slot)
        slot = DictTreeCompare(word, (*slot)->string) < 0 ? &(*slot)->left : &(*slot)->right;
    *slot = n;
    ++numEntries;
}

std::string CGrammarDictionary::NextIdiomLabel()
{
    const char* p = m_idCounter;
    // The leading "A"s are left out, so a counter of "AAAAAAAB" gives the label "IDB".
    while (*p == 'A')
        ++p;
    return std::string("ID") + p;
}

void CGrammarDictionary::InsertIdiom(const char* idiom, Exp* exp)
{
    size_t len = std::strlen(idiom);
    // Rejects dots, a leading or trailing "_" and "__", so every idiom kept has at least two
    // nonempty parts.
    if (std::strchr(idiom, '.') || idiom[0] == '_' || idiom[len - 1] == '_' || std::strstr(idiom, "__"))
        return;
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= len; ++i) {
        if (i == len || idiom[i] == '_') {
            parts.emplace_back(idiom + start, i - start);
            start = i + 1;
        }
    }
    auto step = [this] {
        // Counts like an odometer from the right: a "Z" wraps to "A" and carries, so "AAAAAAAZ"
        // becomes "AAAAAABA".
        for (int i = 7; i >= 0; --i) {
            if (m_idCounter[i] != 'Z') {
                ++m_idCounter[i];
                return;
            }
            m_idCounter[i] = 'A';
        }
    };
    size_t n = parts.size();
    std::vector<Exp*> exps(n);
    std::string label = NextIdiomLabel();
    // The parts are linked by a chain of new connectors from the last part back. For "a_b_c" with
    // the label at IDB: c gets IDB- & exp, b gets IDC- & IDB+, a gets IDC+, and the counter ends
    // ready for IDD.
    exps[n - 1] = NewListExp(m_arena, AND_TYPE, NewConnectorExp(m_arena, Intern(stringSet, label.c_str()), '-', false), exp);
    for (size_t i = n - 2; i >= 1; --i) {
        step();
        std::string inner = NextIdiomLabel();
        exps[i] = NewListExp(m_arena, AND_TYPE, NewConnectorExp(m_arena, Intern(stringSet, inner.c_str()), '-', false),
                             NewConnectorExp(m_arena, Intern(stringSet, label.c_str()), '+', false));
        label = inner;
    }
    exps[0] = NewConnectorExp(m_arena, Intern(stringSet, label.c_str()), '+', false);
    // Advancing after the chain keeps the next idiom's labels apart from this one's.
    step();

    for (size_t i = 0; i < n; ++i) {
        int highest = 0;
        // Finds the part's existing idiom copies through the subscript rule; with "a.I1" and
        // "a.I2" present, the new one is "a.I3".
        for (const DictNode* d : Lookup(parts[i].c_str())) {
            const char* mark = std::strstr(d->string, ".I");
            if (mark && IsIdiomWord(d->string)) {
                int v = std::atoi(mark + 2);
                if (v > highest)
                    highest = v;
            }
        }
        std::string base = parts[i].substr(0, parts[i].find('.'));
        char numbered[540];
        std::snprintf(numbered, sizeof numbered, "%s.I%d", base.c_str(), highest + 1);
        InsertNode(Intern(stringSet, numbered), nullptr, exps[i]);
    }
}

std::vector<const DictNode*> CGrammarDictionary::Lookup(const char* word) const
{
    std::vector<const DictNode*> out;
    if (word)
        VisitMatches(root, word, [&](const DictNode* n) {
            out.push_back(n);
            return true;
        });
    return out;
}

bool CGrammarDictionary::BooleanLookup(const char* word) const
{
    bool found = false;
    if (word)
        VisitMatches(root, word, [&](const DictNode*) {
            found = true;
            return false;
        });
    return found;
}

std::vector<const DictNode*> CGrammarDictionary::AbridgedLookup(const char* word) const
{
    std::vector<const DictNode*> out = Lookup(word);
    std::vector<const DictNode*> kept;
    for (const DictNode* n : out)
        if (!IsIdiomWord(n->string))
            kept.push_back(n);
    return kept;
}

bool CGrammarDictionary::IsAndable(const Connector* c, char dir) const
{
    // With no such set every connector counts as andable.
    return !andableConnectors || andableConnectors->Contains(c, dir);
}

bool CGrammarDictionary::IsUnlimited(const Connector* c, char dir) const
{
    // With no such set no connector counts as unlimited.
    return unlimitedConnectors && unlimitedConnectors->Contains(c, dir);
}
