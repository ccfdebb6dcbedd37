/*
 * Keeps the identifiers of taken requests with their attempt counts in two parallel vectors, and
 * mirrors them to a text file of "<id> <attempts>" lines. Open clears the list and reads what an
 * earlier run left. Every change after that rewrites the whole file through Save. Append and
 * AddAll undo their additions when the write fails, so the memory and the disk stay the same. Call
 * Open before anything else, because it discards the list.
 */
#include "pending_requests.h"

#include "whole_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Open reads the file with one ReadFile call of at most this many bytes, and ignores anything
// beyond that.
const DWORD kMaxFileBytes = 1u << 20;

bool IsPlausibleId(const std::string& id)
{
    if (id.empty() || id.size() > CPendingRequests::MAX_ID_LENGTH)
        return false;
    // Rejects any byte at or below a space, so an id cannot hold the blank that separates the
    // count or a line end. Bytes above 127 pass because each char is cast to unsigned.
    return std::all_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

} // namespace

void CPendingRequests::Open(const CString& path)
{
    m_path = path;
    m_bOpen = true;
    m_ids.clear();
    m_attempts.clear();
    if (m_path.IsEmpty())
        return;
    ::DeleteFileA(AsideOf(m_path));  // a save cut short: the list itself is whole
    HANDLE h = ::CreateFileA(m_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::string text(kMaxFileBytes, '\0');
    DWORD read = 0;
    if (!::ReadFile(h, &text[0], kMaxFileBytes, &read, nullptr))
        read = 0;
    ::CloseHandle(h);
    text.resize(read);
    size_t start = 0;
    // Lines beyond MAX_PENDING are dropped without being read.
    while (start < text.size() && m_ids.size() < MAX_PENDING) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;  // a last line without its end was never finished
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // "<id>" or "<id> <attempts>"
        int attempts = 0;
        size_t blank = line.find(' ');
        if (blank != std::string::npos) {
            // For "abc 7" the count is 7; for "abc x" atoi gives 0. A count outside 0..1000 is
            // also reset to 0.
            attempts = std::atoi(line.c_str() + blank + 1);
            if (attempts < 0 || attempts > 1000)
                attempts = 0;
            line.resize(blank);
        }
        CString id = line.c_str();
        // When an id appears twice, the first line's count is kept.
        if (IsPlausibleId(line) && !Contains(id)) {
            m_ids.push_back(id);
            m_attempts.push_back(attempts);
        }
        start = end + 1;
    }
}

int CPendingRequests::IndexOf(const CString& id) const
{
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    // A linear search that returns the position shared by both vectors, or -1 if the id is absent.
    return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
}

bool CPendingRequests::Contains(const CString& id) const { return IndexOf(id) >= 0; }

int CPendingRequests::Attempts(const CString& id) const
{
    int i = IndexOf(id);
    return i < 0 ? 0 : m_attempts[static_cast<size_t>(i)];
}

int CPendingRequests::Begin(const CString& id)
{
    int i = IndexOf(id);
    if (i < 0) {
        // Listed with its first attempt in one write; when it cannot be
        // noted it is carried out once, as without the list.
        Append(id, 1, false);
        return 1;
    }
    int& attempts = m_attempts[static_cast<size_t>(i)];
    ++attempts;
    Save(false);
    return attempts;
}

void CPendingRequests::GiveUp(const CString& id)
{
    int i = IndexOf(id);
    if (i < 0) {
        // An unlisted request is added already at MAX_ATTEMPTS and flushed. If it cannot be added,
        // nothing records the give-up.
        Append(id, MAX_ATTEMPTS, true);
        return;
    }
    if (m_attempts[static_cast<size_t>(i)] < MAX_ATTEMPTS)
        m_attempts[static_cast<size_t>(i)] = MAX_ATTEMPTS;
    Save(true);
}

bool CPendingRequests::Add(const CString& id) { return Contains(id) || Append(id, 0, true); }

bool CPendingRequests::AddAll(const std::vector<CString>& ids)
{
    const size_t before = m_ids.size();
    for (const CString& id : ids) {
        if (Contains(id))
            continue;
        if (m_ids.size() >= MAX_PENDING || !IsPlausibleId(static_cast<const char*>(id)))
            break;
        m_ids.push_back(id);
        m_attempts.push_back(0);
    }
    // A rejected id stops the loop and leaves later ids out. This check then fails, and every id
    // added by this call is removed.
    const bool all = std::all_of(ids.begin(), ids.end(), [&](const CString& id) { return Contains(id); });
    // No write is needed when every id was already listed.
    if (all && (m_ids.size() == before || Save(true)))
        return true;
    m_ids.resize(before);
    m_attempts.resize(before);
    return false;
}

bool CPendingRequests::Append(const CString& id, int attempts, bool flush)
{
    if (m_ids.size() >= MAX_PENDING || !IsPlausibleId(static_cast<const char*>(id)))
        return false;
    m_ids.push_back(id);
    m_attempts.push_back(attempts);
    if (Save(flush))
        return true;
    m_ids.pop_back();
    m_attempts.pop_back();
    return false;
}

void CPendingRequests::Remove(const CString& id)
{
    int i = IndexOf(id);
    if (i < 0)
        return;
    m_ids.erase(m_ids.begin() + i);
    m_attempts.erase(m_attempts.begin() + i);
    Save(false);
}

bool CPendingRequests::Save(bool flush) const
{
    if (m_path.IsEmpty())
        return true;
    if (m_ids.empty())
        return ::DeleteFileA(m_path) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
    std::string text;
    for (size_t i = 0; i < m_ids.size(); ++i)
        text += std::string(static_cast<const char*>(m_ids[i])) + " " + std::to_string(m_attempts[i]) + "\r\n";
    return ReplaceWholeFile(m_path, text, flush);
}
