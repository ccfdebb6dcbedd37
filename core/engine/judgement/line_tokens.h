// The judgement reads the request line's tokens as the finder does: one
// tokenizer, shared with the parser's side.
#pragma once

#include "parser/tokenize/line_tokens.h"
