# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P EmbedFile.cmake
# Writes a C++ source that holds the bytes of INPUT as `extern const std::span<const std::byte> SYMBOL`.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "std::byte{0x\\1}," bytes "${hex}")
string(REGEX REPLACE "((std::byte\\{0x..\\},){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n#include <span>\n\n"
  "namespace {\nconst std::byte data[${size} + 1] = {\n  ${bytes}std::byte{0}};\n}  // namespace\n\n"
  "extern const std::span<const std::byte> ${SYMBOL}(data, ${size});\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
