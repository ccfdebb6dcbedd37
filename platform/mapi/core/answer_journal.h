// The answers sent while a request is being answered, noted in the outbox's
// folder, so that a request carried out again after the program was killed
// sends each of its answers once: an answer already noted is not sent again.
// The caller names the request it answers (a tag); each answer's key is the
// tag, a hash of what the answer says and to whom, and how many times the
// same answer went out before under that tag.
//
// An answer costs one flush to the disk: its stored copy, which names its
// key itself (kAnswerKeyField), is flushed before its line is noted, and the
// line is not. A power loss may lose the line; the copy, as long as it waits
// in the outbox, brings it back at the next logon (RestoreFrom), and before
// the copy leaves the outbox its line is made durable (MakeDurable).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mime_composer.h"

namespace vxmail {

class AnswerJournal {
public:
    static constexpr size_t kMaxBytes = 256 * 1024;   // older entries go beyond it

    explicit AnswerJournal(std::string path) : m_path(std::move(path)) {}

    // Whether an answer of this key was noted.
    bool Has(const std::string& key) const;
    // Notes the key with the name of the file that carries the answer, before
    // the file is delivered; flushed unless told not to (the file names the
    // key and was flushed). False when it could not be noted. Right after
    // Has, on the same object, it takes the journal as Has read it.
    bool Note(const std::string& key, const std::string& fileName, bool flush = true) const;
    // The key noted and on the disk, as a stored answer that named it leaves
    // the outbox (sent or set aside). False when that could not be made sure.
    bool MakeDurable(const std::string& key, const std::string& fileName) const;
    // The keys that the stored answers in these folders name, noted again
    // (flushed) where the journal lost them. Only answers written from a
    // while before the journal's last change are read. How many were noted.
    size_t RestoreFrom(const std::vector<std::string>& folders) const;
    // Whether a file of this name was noted (an answer to deliver, not drop).
    bool Noted(const std::string& fileName) const;

private:
    std::string Read() const;
    std::string m_path;
    mutable std::string m_read;   // what Has read, for the Note that follows it
    mutable bool m_haveRead = false;
};

// What an answer says and to whom, as a hash in hex (the date and message id left out).
std::string AnswerHash(const OutgoingMessage& m);

// The answer key a stored message names in its first line, or empty.
std::string StoredAnswerKey(std::string_view stored);

// A request tag as the caller gave it, when it is usable: printable, no
// blanks, at most 200 characters; else empty.
std::string UsableTag(const std::string& tag);

} // namespace vxmail
