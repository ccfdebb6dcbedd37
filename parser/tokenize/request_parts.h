// Where the request stands in a line that holds more than the request: a
// greeting and a thank-you around it, a reason before or after it, a polite
// frame around it ("I'd like you to ...", "would you mind ...ing ...").
#pragma once

#include <functional>
#include <string>
#include <vector>

// The most texts RequestParts gives for one line.
constexpr int kMaxRequestParts = 24;

// The texts that may be the line's request read on its own, most likely
// first, the line itself left out (it is read first, as it stands). Each
// sentence of the line, then its parts between commas, a trailing reason cut
// off ("... because ...", "... so that ..."), the words from "please" on, and
// the request inside a polite frame, its "-ing" verb put back to the form
// that `isWord` knows ("would you mind sending me ..." gives "send me ...").
// Quoted and bracketed names are never cut.
std::vector<std::string> RequestParts(const std::string& line, const std::function<bool(const std::string&)>& isWord);

// True when the text asks for something not to be done: its first sentence
// begins, after "please" or a joining word, with "don't", "do not" or
// "never" ("Please don't send me my mail."). Such a text is no request.
bool DeclinesRequest(const std::string& text);
