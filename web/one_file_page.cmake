# Writes the one-file page: the page with its licence in a comment, the shader folder's texts (the
# fractals' keys among them) as data, its script and the program (its WebAssembly inside) written in
# place of the script's address.
#   cmake -DPAGE= -DSCRIPT= -DPROGRAM= -DLICENSE= -DSHADER_FOLDER= -DSHADERS=a;b -DOUT= -P one_file_page.cmake
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
file(READ ${PROGRAM} program)
file(READ ${LICENSE} licence)

# Inside a script element the HTML parser ends the script at "</script" and changes its reading
# at "<!--": text written in must hold neither.
foreach(part script program)
  string(TOLOWER "${${part}}" lowered)
  foreach(marker "</script" "<!--")
    string(FIND "${lowered}" "${marker}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the page's ${part} holds ${marker}, which would end its script element early")
    endif()
  endforeach()
endforeach()

# Each text as hexadecimal digits of its bytes, so that every byte (line ends, any encoding) is the
# file's own, for the page to read as it reads a fetched file.
set(files "")
foreach(name ${SHADERS})
  file(READ ${SHADER_FOLDER}/${name} digits HEX)
  if(NOT files STREQUAL "")
    string(APPEND files ",\n")
  endif()
  string(APPEND files "  \"src/tavolune/shaders/${name}\": \"${digits}\"")
endforeach()

set(marker "<script src=\"page.js\"></script>")
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no ${marker} to write the scripts in place of")
endif()
set(scripts "<script>\nvar brelvikEmbeddedFiles = {\n${files}\n};\n</script>\n")
string(APPEND scripts "<script>\n${script}</script>\n<script>\n${program}\n</script>")
string(REPLACE "${marker}" "${scripts}" page "${page}")

string(FIND "${licence}" "--" dashes)
if(NOT dashes EQUAL -1)
  message(FATAL_ERROR "${LICENSE} holds --, which an HTML comment cannot")
endif()
string(REPLACE "<!doctype html>\n"
  "<!doctype html>\n<!--\nBrelvik in one file: the page, its program and its shaders.\nIt is under the MIT licence:\n\n${licence}-->\n"
  page "${page}")

# Whole or absent: written beside its name, then renamed.
file(WRITE ${OUT}.partial "${page}")
file(RENAME ${OUT}.partial ${OUT})
