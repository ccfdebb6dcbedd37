/*
 * Remembers, per mail address, the newest few answers in a compared form, and tells whether an
 * incoming mail's lines all appear whole among them. It also records which request the calling
 * thread is answering. Note moves an address to the end of m_answers, so the front is always the
 * least recently noted address. OnlyRepeats passes the mail through the same PlainText as the
 * stored answers, so quote marks, blank runs and case never decide a match. One mutex serves both
 * the static memory and the current-request record.
 */
#include "reply/answer_memory.h"

#include "fx/mail_address_rule.h"

#include <mutex>
#include <thread>

namespace reply {

namespace {

// A line as compared: quote marks and runs of blanks away, lower case.
CString Plain(const CString& line)
{
    CString out;
    bool blank = false;
    bool start = true;
    for (int i = 0; i < line.GetLength(); ++i) {
        char c = line[i];
        // Any mix of '>' and blanks at the start is quoting: "> > x" keeps only "x".
        if (start && (c == '>' || c == ' ' || c == '\t'))
            continue;
        start = false;
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        // A space is added only before a following character, so trailing blanks add nothing: "It
        // is 10:42   in " gives "it is 10:42 in".
        if (blank && !out.IsEmpty())
            out += ' ';
        blank = false;
        out += c;
    }
    out.MakeLower();
    return out;
}

CString PlainText(const CString& text)
{
    CString out;
    int start = 0;
    // Runs one past the end so a last line without a break is still taken; the empty piece between
    // '\r' and '\n' is dropped below.
    for (int i = 0; i <= text.GetLength(); ++i) {
        if (i == text.GetLength() || text[i] == '\r' || text[i] == '\n') {
            CString line = Plain(text.Mid(start, i - start));
            if (!line.IsEmpty())
                out += line + "\n";
            start = i + 1;
        }
    }
    return out;
}

} // namespace

void AnswerMemory::Note(const CString& address, const CString& text)
{
    if (address.IsEmpty())
        return;
    std::vector<CString> texts;
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
        if (SameMailAddress(it->first, address)) {
            // The old entry is taken out and appended again below, which makes this address the
            // newest.
            texts = std::move(it->second);
            m_answers.erase(it);
            break;
        }
    }
    texts.push_back(PlainText(text.GetLength() > kTextBound ? text.Left(kTextBound) : text));
    if (texts.size() > kPerAddress)
        texts.erase(texts.begin());
    m_answers.emplace_back(address, std::move(texts));
    if (m_answers.size() > kAddresses)
        m_answers.erase(m_answers.begin());
}

bool AnswerMemory::OnlyRepeats(const CString& address, const CString& text) const
{
    const std::vector<CString>* texts = nullptr;
    for (const auto& entry : m_answers)
        if (SameMailAddress(entry.first, address))
            texts = &entry.second;
    if (!texts)
        return false;
    bool some = false;
    int start = 0;
    const CString plain = PlainText(text);
    // Each line of plain ends in '\n', so every line is reached.
    for (int i = 0; i < plain.GetLength(); ++i) {
        if (plain[i] != '\n')
            continue;
        CString line = plain.Mid(start, i - start);
        start = i + 1;
        // The line a mail program puts above what it quotes.
        if (line.GetLength() >= 6 && line.Right(6) == "wrote:")
            continue;
        // Whole lines: a word or a sentence of an answer, written into a
        // line of one's own, is something new.
        const CString whole = "\n" + line + "\n";
        bool found = false;
        for (const CString& answer : *texts)
            if (("\n" + answer).Find(whole) >= 0)
                found = true;
        if (!found)
            return false;
        some = true;
    }
    // False when nothing is left after normalising, e.g. "\r\n>\r\n".
    return some;
}

namespace {

std::mutex g_lock;

AnswerMemory& Memory()
{
    static AnswerMemory memory;
    return memory;
}

struct Answered {
    std::thread::id thread;
    CString address;
    CString conversation;
};

Answered& Current()
{
    static Answered current;
    return current;
}

} // namespace

void NoteMailAnswer(const CString& address, const CString& text)
{
    std::lock_guard<std::mutex> g(g_lock);
    Memory().Note(address, text);
}

bool OnlyRepeatsMailAnswer(const CString& address, const CString& text)
{
    std::lock_guard<std::mutex> g(g_lock);
    return Memory().OnlyRepeats(address, text);
}

void SetAnsweredRequest(const CString& address, const CString& conversation)
{
    std::lock_guard<std::mutex> g(g_lock);
    // The thread id makes AnsweredConversation answer only this thread.
    Current() = Answered{std::this_thread::get_id(), address, conversation};
}

CString AnsweredConversation(const CString& to)
{
    std::lock_guard<std::mutex> g(g_lock);
    const Answered& a = Current();
    // An empty address means the record was cleared.
    if (a.address.IsEmpty() || a.thread != std::this_thread::get_id() || !SameMailAddress(a.address, to))
        return CString();
    return a.conversation;
}

} // namespace reply
