# The library of a file: the one that names the deepest folder around it.
# `owners` lists every library's folders as "folder=library", with absolute
# folders; a file outside all of them has none ("").
function(vellane_owner_of file owners out)
  set(best "")
  set(best_length 0)
  foreach(owner IN LISTS owners)
    string(REGEX REPLACE "=[^=]*$" "" folder "${owner}")
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${file}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      string(REGEX REPLACE ".*=" "" best "${owner}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()
