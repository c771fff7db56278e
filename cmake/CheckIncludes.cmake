# Refuses an include of src/ that reaches a library which the including
# library's DEPS do not reach (see vellane_module). Run by the build as
#
#   cmake -D LAYER=<library>.cmake -D STAMP=<file> -P CheckIncludes.cmake
#
# where the layer file, written at configure time, sets LIBRARY, SOURCE_ROOT,
# REACH (the libraries allowed), OWNERS ("folder=library" for every library)
# and SOURCES. The stamp is touched when every include is allowed.
cmake_minimum_required(VERSION 3.25)
include(${LAYER})

include(${CMAKE_CURRENT_LIST_DIR}/ModuleOwners.cmake)

set(refused)
foreach(source IN LISTS SOURCES)
  get_filename_component(here "${source}" DIRECTORY)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    # Quoted includes look beside the file first, then in the source root;
    # anything else (generated files, installed headers) is not ours to check.
    if(EXISTS "${here}/${name}")
      get_filename_component(target "${here}/${name}" ABSOLUTE)
    elseif(EXISTS "${SOURCE_ROOT}/${name}")
      set(target "${SOURCE_ROOT}/${name}")
    else()
      continue()
    endif()
    vellane_owner_of("${target}" "${OWNERS}" library)
    if(library AND NOT library IN_LIST REACH)
      file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${source}")
      list(APPEND refused "  ${shown}: #include \"${name}\" is in vellane_${library}")
    endif()
  endforeach()
endforeach()

if(refused)
  list(JOIN refused "\n" listed)
  list(REMOVE_ITEM REACH ${LIBRARY})
  list(JOIN REACH ", " below)
  message(FATAL_ERROR
    "vellane_${LIBRARY} includes a library that its DEPS do not reach:\n${listed}\n"
    "vellane_${LIBRARY} may include only itself and ${below} (DEPS in src/CMakeLists.txt).")
endif()
file(TOUCH "${STAMP}")
