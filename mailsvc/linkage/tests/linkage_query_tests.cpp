// Link records and the queries with which the plug-ins read a parse.
#include "word_linkage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Six records of one sentence. The first has "/////" as its left word, so listings skip it. Word 4
// ends two links and starts one, which the chained searches rely on.
WordLinkageList Sample()
{
    return {
        WordLinkage("/////", "Wi", "send.v", 0, 1),
        WordLinkage("send.v", "Y", "me", 1, 2),
        WordLinkage("send.v", "Osn", "mail.n", 1, 4),
        WordLinkage("new", "A", "mail.n", 3, 4),
        WordLinkage("mail.n", "M", "from", 4, 5),
        WordLinkage("from", "Js", "Time.n", 5, 6),
    };
}

} // namespace

TEST(WordLinkage, ValueSemanticsAndOrder)
{
    // Copies keep every field, while == and < look only at the left index, so records with
    // different words and labels still compare equal.
    WordLinkage a("x", "S", "y", 3, 4);
    WordLinkage b = a;
    EXPECT_STREQ(b.m_strLinkLabel, "S");
    WordLinkage c("p", "O", "q", 3, 9);
    EXPECT_TRUE(a == c) << "equal when they start at the same word";
    WordLinkage d("p", "O", "q", 1, 9);
    EXPECT_TRUE(d < a);
    EXPECT_FALSE(a < d);
    WordLinkage e;
    EXPECT_EQ(e.m_strLeftWord.GetLength(), 0);
    EXPECT_EQ(e.m_nLeftIndex, -1) << "an unfilled record names no word";
    EXPECT_EQ(e.m_nRightIndex, -1);
    e = d;
    EXPECT_EQ(e.m_nRightIndex, 9);
}

TEST(WordLinkage, FindLinkage)
{
    WordLinkageList links = Sample();
    const char* adjectives[] = {"old", "new", "unread"};
    int side = -5, index = -5;
    // "new" is list word 1 and the left word of record 3, the first "A" record, so side 1 and
    // index 1 come back.
    EXPECT_EQ(FindLinkage(&links, "A", adjectives, 3, 1, 0, side, index, 0, -1), 3);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(index, 1);

    const char* times[] = {"time"};
    side = index = -5;
    // Record 5's right word "Time.n" lowers to "time.n", which begins with "time"; a right-word
    // match sets side 0.
    EXPECT_EQ(FindLinkage(&links, "J", times, 1, 1, 1, side, index, 0, -1), 5) << "time matches Time.n lower-cased";
    EXPECT_EQ(side, 0);
    EXPECT_EQ(index, 0);

    const char* tim[] = {"tim"};
    // Matching is one-way here: "tim" begins the record word, but "timer" is not begun by
    // "time.n".
    EXPECT_EQ(FindLinkage(&links, "", tim, 1, 1, 1, side, index, 0, -1), 5) << "record word begins with the list word";
    const char* longer[] = {"timer"};
    EXPECT_EQ(FindLinkage(&links, "", longer, 1, 1, 1, side, index, 0, -1), -1);

    const char* caps[] = {"Time"};
    EXPECT_EQ(FindLinkage(&links, "", caps, 1, 1, 1, side, index, 0, -1), -1) << "list words are not lowered";

    const char* send[] = {"send"};
    // Record 0's right word "send.v" matches first; with right matching off, record 1's left word
    // is found instead.
    EXPECT_EQ(FindLinkage(&links, "", send, 1, 1, 1, side, index, 0, -1), 0) << "empty label: every record; right word";
    EXPECT_EQ(side, 0);
    EXPECT_EQ(FindLinkage(&links, "", send, 1, 1, 0, side, index, 0, -1), 1);
    EXPECT_EQ(side, 1);
    // Record 2 is the only "O" record, so starting at 3 or ending before 2 skips it.
    EXPECT_EQ(FindLinkage(&links, "O", send, 1, 1, 1, side, index, 3, -1), -1) << "search from start";
    EXPECT_EQ(FindLinkage(&links, "O", send, 1, 1, 1, side, index, 0, 2), -1) << "end is exclusive";

    side = index = 42;
    // Empty and reversed ranges return -1 and leave both outputs as they were.
    EXPECT_EQ(FindLinkage(&links, "", send, 1, 1, 1, side, index, 3, 3), -1);
    EXPECT_EQ(FindLinkage(&links, "", send, 1, 1, 1, side, index, 4, 3), -1);
    EXPECT_EQ(side, 42);
    EXPECT_EQ(index, 42);
}

TEST(WordLinkage, CompareLinkWord)
{
    WordLinkage rec("Time.n", "Js", "tim", 5, 6);
    const char* words[] = {"day", "time"};
    EXPECT_EQ(CompareLinkWord(&rec, words, 2, 1, 0), 1);
    // Unlike FindLinkage, either word may begin the other: the record's "tim" is shorter than the
    // list word "time" and still matches.
    EXPECT_EQ(CompareLinkWord(&rec, words, 2, 0, 1), 1) << "tim is the beginning of time";
    const char* none[] = {"day"};
    EXPECT_EQ(CompareLinkWord(&rec, none, 1, 1, 1), -1);
    WordLinkage empty("", "X", "", 0, 1);
    // An empty record word is cut to nothing, so it agrees with whichever list word comes first.
    EXPECT_EQ(CompareLinkWord(&empty, words, 2, 1, 0), 0) << "an empty word matches the first list word";
    const char* caps[] = {"TIME"};
    // Upper-case list words never match, since only the record side is lowered.
    EXPECT_EQ(CompareLinkWord(&rec, caps, 1, 1, 1), -1);
}

TEST(WordLinkage, FindChainedLinkage)
{
    WordLinkageList links = Sample();
    // Side 0 looks at right indices: records 2 and 3 both end at word 4, and the label decides
    // which one is found.
    EXPECT_EQ(FindChainedLinkage(&links, 4, "", 0), 2) << "first record ending at word 4";
    EXPECT_EQ(FindChainedLinkage(&links, 4, "A", 0), 3);
    // Side 1 looks at left indices: record 4 is the only one starting at word 4.
    EXPECT_EQ(FindChainedLinkage(&links, 4, "", 1), 4) << "first record starting at word 4";
    EXPECT_EQ(FindChainedLinkage(&links, 4, "Z", 1), -1);
}

TEST(WordLinkage, BuildParameter)
{
    struct Case {
        const char* word;
        const char* parameter;
    } cases[] = {
        {"(abc", "abc"},          {"(abc)def", "abc"},        {"\"two words\"", "two words"},
        {"\"open", "open"},       {"plain", "plain"},         {"", ""},
        {"(", ""},                {"x(y)", "x(y)"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(BuildParameter(CString(c.word)), c.parameter) << c.word;
}

TEST(WordLinkage, WordAsWrittenDropsOnlyTheDictionarySuffix)
{
    struct Case {
        const char* word;
        const char* written;
    } cases[] = {
        {"documents.n", "documents"}, {"run.v", "run"},         {"new.a", "new"},
        {"report.txt", "report.txt"}, {"main.c", "main.c"},     {"plain", "plain"},
        {"\"my.n\"", "my.n"},         {"(C:\\x.v)", "C:\\x.v"}, {".n", ".n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(WordAsWritten(CString(c.word)), c.written) << c.word;
}

TEST(WordLinkage, PrintLinkages)
{
    WordLinkageList empty;
    EXPECT_STREQ(PrintLinkages(&empty), "\r\n");
    WordLinkageList links = Sample();
    // Record 0 carries the "/////" word and is missing from the output.
    EXPECT_STREQ(PrintLinkages(&links), "send.v (1) <- Y -> (2) me\r\n"
                                        "send.v (1) <- Osn -> (4) mail.n\r\n"
                                        "new (3) <- A -> (4) mail.n\r\n"
                                        "mail.n (4) <- M -> (5) from\r\n"
                                        "from (5) <- Js -> (6) Time.n\r\n"
                                        "\r\n");
}

TEST(WordLinkage, FindFullLink)
{
    WordLinkageList links = Sample();
    const char* send[] = {"send"};
    const char* mail[] = {"mail"};
    const char* me[] = {"me"};
    // The first send.v record (to me) does not match: the search goes on.
    EXPECT_EQ(FindFullLink(&links, "", send, 1, mail, 1, 1), 2);
    EXPECT_EQ(FindFullLink(&links, "", send, 1, mail, 1, 0), 1);
    EXPECT_EQ(FindFullLink(&links, "", send, 1, me, 1, 1), 1);
    const char* nothing[] = {"zzz"};
    // No matching record gives -1 as an index but 0 as a found flag.
    EXPECT_EQ(FindFullLink(&links, "", send, 1, nothing, 1, 1), -1);
    EXPECT_EQ(FindFullLink(&links, "", send, 1, nothing, 1, 0), 0);
}
