#include "attachment_names.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "../core/mime_parser.h"
#include "ansi_text.h"

namespace vxmail {

namespace {

constexpr size_t kMaxRemembered = 4096;

std::mutex g_lock;

std::map<std::string, std::string>& Remembered() {
    static std::map<std::string, std::string> names;   // handed-out ANSI name -> UTF-8 name
    return names;
}

std::string DiskSafe(std::string name) {
    for (char& c : name)
        if ((unsigned char)c < 32 || std::strchr("?*:\\/<>\"|", c)) c = '_';
    return SafeFileName(name);
}

} // namespace

std::string HandedOutName(const std::string& utf8) {
    std::string ansi = DiskSafe(Utf8ToAnsi(utf8));
    if (ansi.empty()) ansi = "attachment";
    if (AnsiToUtf8(ansi.c_str()) == utf8) return ansi;
    // Letters were lost: a tag of the real name keeps this name apart from
    // every other name that loses its letters the same way.
    unsigned hash = 2166136261u;
    for (unsigned char c : utf8) hash = (hash ^ c) * 16777619u;
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%06x", hash & 0xFFFFFFu);
    const size_t dot = ansi.rfind('.');
    const bool ext = dot != std::string::npos && dot > 0 && ansi.size() - dot <= 10;
    ansi = ext ? ansi.substr(0, dot) + tag + ansi.substr(dot) : ansi + tag;
    std::lock_guard<std::mutex> g(g_lock);
    if (Remembered().size() >= kMaxRemembered) Remembered().clear();
    Remembered()[ansi] = utf8;
    return ansi;
}

std::string SentName(const std::string& ansiName) {
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto found = Remembered().find(ansiName);
        if (found != Remembered().end()) return found->second;
    }
    return AnsiToUtf8(ansiName.c_str());
}

} // namespace vxmail
