# Runs the include check on one library of the tree and checks its verdict:
# "down": the high library includes the low one and its own files, and
# passes; "up": the low library includes the high one, by its path and by a
# path beside the file, and the check fails, names both and leaves no stamp.
set(owners "${TREE}/low=low;${TREE}/high=high")
if(CASE STREQUAL "down")
  set(library high)
  set(reach "high;low")
  set(sources "${TREE}/high/High.h;${TREE}/low/Low.h")
else()
  set(library low)
  set(reach "low")
  set(sources "${TREE}/low/Low.h;${TREE}/low/Up.h;${TREE}/low/UpBeside.h")
endif()
file(MAKE_DIRECTORY ${WORK})
file(REMOVE ${WORK}/checked)
file(WRITE ${WORK}/layer.cmake
  "set(LIBRARY ${library})\nset(SOURCE_ROOT \"${TREE}\")\nset(REACH \"${reach}\")\n"
  "set(OWNERS \"${owners}\")\nset(SOURCES \"${sources}\")\n")
execute_process(COMMAND ${CMAKE_COMMAND} -D LAYER=${WORK}/layer.cmake -D STAMP=${WORK}/checked -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE said)
if(CASE STREQUAL "down")
  if(NOT result EQUAL 0 OR NOT EXISTS ${WORK}/checked)
    message(FATAL_ERROR "an include down was refused:\n${said}")
  endif()
  return()
endif()
string(REGEX REPLACE "[ \n]+" " " said "${said}")
if(result EQUAL 0 OR EXISTS ${WORK}/checked)
  message(FATAL_ERROR "an include up passed")
endif()
foreach(expected "low/Up.h: #include \"high/High.h\" is in vellane_high"
                 "low/UpBeside.h: #include \"../high/High.h\" is in vellane_high")
  string(FIND "${said}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the refusal does not say '${expected}':\n${said}")
  endif()
endforeach()
string(FIND "${said}" "Low.h:" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the refusal names an allowed include:\n${said}")
endif()
