# cmake -DIN=a.svg -DOUT=b.svg -DMATERIALS=materials.svg -P InlineMaterials.cmake
#
# Copies the <defs> of the materials file into the drawing, after its opening
# <svg> tag, so that url(#name) finds the shared filters and gradients.
file(READ ${MATERIALS} materials)
string(REGEX MATCH "<defs>.*</defs>" defs "${materials}")
file(READ ${IN} drawing)
string(REGEX MATCH "<svg[^>]*>" opening "${drawing}")
if(NOT opening)
  message(FATAL_ERROR "${IN}:1: no <svg> element")
endif()
string(FIND "${drawing}" "${opening}" at)
string(LENGTH "${opening}" length)
math(EXPR after "${at} + ${length}")
string(SUBSTRING "${drawing}" 0 ${after} head)
string(SUBSTRING "${drawing}" ${after} -1 tail)
file(WRITE ${OUT} "${head}${defs}${tail}")
