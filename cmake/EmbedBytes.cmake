# Writes a C++ source that defines the bytes of INPUT as lumetra::<NAME>().
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=Function -P EmbedBytes.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR count "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include <cstdint>\n#include <span>\n\nnamespace lumetra {\nnamespace {\nconst uint8_t kBytes[] = {\n${bytes}0};\n}  // namespace\n\nstd::span<const uint8_t> ${NAME}() { return {kBytes, ${count}}; }\n\n}  // namespace lumetra\n")
