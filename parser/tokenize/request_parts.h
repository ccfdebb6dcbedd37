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

// A text RequestParts gives, with the bytes of the line it was cut from
// ([begin, end); its first word may be put back to the form `isWord` knows).
struct RequestPart {
    std::string text;
    size_t begin, end;
};

// The same, with two bounds from the caller: `keep` (when given) says which
// bytes of the line may be offered at all, so that a part it refuses does not
// take the place of one that follows, and `timeUp` (when given) ends the
// search early. The work grows with the line's length, not faster: a line of
// thousands of clauses tries runs of a few clauses only.
std::vector<RequestPart> FindRequestParts(const std::string& line,
                                          const std::function<bool(const std::string&)>& isWord,
                                          const std::function<bool(size_t begin, size_t end)>& keep,
                                          const std::function<bool()>& timeUp);
