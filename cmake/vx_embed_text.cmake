# cmake -DINPUT=<text file>[|<text file>...] -DOUTPUT=<source> -DFUNCTION=<name> -P vx_embed_text.cmake
# Writes a source whose function <name>() returns the text file's bytes, so a
# program carries its data with it on every target.
# INPUT may name several files, "|" between them: their texts are joined in
# that order, a line end between each.
string(REPLACE "|" ";" inputs "${INPUT}")
set(bytes "")
foreach(input IN LISTS inputs)
  file(READ "${input}" part HEX)
  if(bytes AND NOT bytes MATCHES "0a$")
    string(APPEND bytes "0a")
  endif()
  string(APPEND bytes "${part}")
endforeach()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit that file instead.\n#include <string>\n"
  "const std::string& ${FUNCTION}()\n{\n    static const char bytes[] = {${bytes} 0};\n"
  "    static const std::string text(bytes, sizeof bytes - 1);\n    return text;\n}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
