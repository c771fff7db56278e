# cmake -DICONS=icons.json -DLIST=glyphs.txt -DOUT=dir -P IconGlyphs.cmake
#
# Writes OUT/<picture>.svg for each "<picture> <icon>" line of LIST: the
# icon's paths from the package, in the light ink of text on dark, on a
# square of 30 units.
file(READ ${ICONS} package)
string(JSON side ERROR_VARIABLE none GET "${package}" width)
if(NOT side)
  set(side 512)
endif()
file(MAKE_DIRECTORY ${OUT})
file(STRINGS ${LIST} lines REGEX "^[a-z]")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)" found "${line}")
  set(picture ${CMAKE_MATCH_1})
  set(icon ${CMAKE_MATCH_2})
  string(JSON body ERROR_VARIABLE missing GET "${package}" icons ${icon} body)
  if(missing)
    message(FATAL_ERROR "${LIST}: the icon package has no icon \"${icon}\" (for ${picture})")
  endif()
  string(REPLACE "currentColor" "#f6ead0" body "${body}")
  set(drawing "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"30\" viewBox=\"0 0 ${side} ${side}\">${body}</svg>\n")
  file(WRITE ${OUT}/${picture}.svg "${drawing}")
endforeach()
