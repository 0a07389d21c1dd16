# Writes OUTPUT, a C++ file holding the bytes of INPUT (a compiled .qm catalogue) as
# kTagToolCatalogue; with no INPUT the catalogue is empty and the tool speaks Japanese only.
set(bytes "")
set(size 0)
if(INPUT AND EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by tools/EmbedCatalogue.cmake.\n"
  "#include <cstddef>\n"
  "extern const unsigned char kTagToolCatalogue[] = {${bytes}0};\n"
  "extern const size_t kTagToolCatalogueSize = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
