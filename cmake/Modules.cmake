# The source tree is cut into libraries, each a few folders whose .cpp files
# are found by globbing, so that adding a file needs no edit here. A folder
# belongs to the library that names the deepest folder around it. The
# libraries are declared from the bottom up and built together at the end:
#
#   vellane_module(NAME storage DIRS src/storage DEPS vellane_platform)
#   ...
#   vellane_build_modules()
#
# A library's DEPS may name only libraries declared before it, so that the
# libraries form layers. An include of src/ is allowed only from a library
# to itself or to what its DEPS reach; before a library compiles, the build
# checks each of its files (CheckIncludes.cmake) and stops with the file and
# the include that reach elsewhere. So an include cycle does not build.
#
# The first library that names PCH headers compiles them; every later
# library with sources that links it reuses them. A library without sources
# yet becomes an interface library, so that callers may already name it.
function(vellane_module)
  cmake_parse_arguments(M "" "NAME" "DIRS;DEPS;PCH" ${ARGN})
  get_property(declared GLOBAL PROPERTY VELLANE_MODULES)
  if(M_NAME IN_LIST declared)
    message(FATAL_ERROR "vellane_module: ${M_NAME} is declared twice")
  endif()
  foreach(dep IN LISTS M_DEPS)
    if(dep MATCHES "^vellane_(.+)$")
      if(NOT CMAKE_MATCH_1 IN_LIST declared)
        message(FATAL_ERROR "vellane_module: ${M_NAME} names ${dep}, which is not declared before it")
      endif()
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELLANE_MODULES ${M_NAME})
  set_property(GLOBAL PROPERTY VELLANE_MODULE_${M_NAME}_DIRS ${M_DIRS})
  set_property(GLOBAL PROPERTY VELLANE_MODULE_${M_NAME}_DEPS ${M_DEPS})
  set_property(GLOBAL PROPERTY VELLANE_MODULE_${M_NAME}_PCH ${M_PCH})
endfunction()

# The libraries that a library may include: itself and what its DEPS reach.
function(vellane_module_reach name out)
  set(reach ${name})
  set(todo ${name})
  while(todo)
    list(POP_FRONT todo current)
    get_property(deps GLOBAL PROPERTY VELLANE_MODULE_${current}_DEPS)
    foreach(dep IN LISTS deps)
      if(dep MATCHES "^vellane_(.+)$" AND NOT CMAKE_MATCH_1 IN_LIST reach)
        list(APPEND reach ${CMAKE_MATCH_1})
        list(APPEND todo ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ModuleOwners.cmake)

# The files of a library: those in its folders but in the folders inside
# them that other libraries name.
function(vellane_module_sources name owners out)
  get_property(dirs GLOBAL PROPERTY VELLANE_MODULE_${name}_DIRS)
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(file IN LISTS found)
      vellane_owner_of(${file} "${owners}" owner)
      if(owner STREQUAL name)
        list(APPEND sources ${file})
      endif()
    endforeach()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A file in a folder that no library names would be neither compiled nor
# checked; the configuration stops instead.
function(vellane_every_file_owned owners)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*.cpp ${CMAKE_SOURCE_DIR}/src/*/*.h)
  foreach(file IN LISTS files)
    vellane_owner_of(${file} "${owners}" owner)
    if(NOT owner)
      message(FATAL_ERROR "${file} lies in no library: name its folder in a vellane_module of src/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

function(vellane_build_modules)
  get_property(modules GLOBAL PROPERTY VELLANE_MODULES)
  set(owners)
  foreach(name IN LISTS modules)
    get_property(dirs GLOBAL PROPERTY VELLANE_MODULE_${name}_DIRS)
    foreach(dir IN LISTS dirs)
      list(APPEND owners "${CMAKE_SOURCE_DIR}/${dir}=${name}")
    endforeach()
  endforeach()
  vellane_every_file_owned("${owners}")
  set(pch_module)
  foreach(name IN LISTS modules)
    get_property(deps GLOBAL PROPERTY VELLANE_MODULE_${name}_DEPS)
    get_property(pch GLOBAL PROPERTY VELLANE_MODULE_${name}_PCH)
    vellane_module_sources(${name} "${owners}" sources)
    vellane_module_reach(${name} reach)
    set(target vellane_${name})
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
      add_library(${target} STATIC ${sources})
      target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
      target_link_libraries(${target} PUBLIC ${deps})
      if(pch AND NOT pch_module)
        target_precompile_headers(${target} PRIVATE ${pch})
        set(pch_module ${name})
      elseif(pch_module AND pch_module IN_LIST reach)
        target_precompile_headers(${target} REUSE_FROM vellane_${pch_module})
      endif()
    else()
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
      target_link_libraries(${target} INTERFACE ${deps})
    endif()
    vellane_check_includes(${name} "${sources}" "${reach}" "${owners}")
  endforeach()
endfunction()

# Checks the includes of one library whenever one of its files changes,
# before any of them compiles.
function(vellane_check_includes name sources reach owners)
  set(dir ${CMAKE_BINARY_DIR}/layers)
  set(layer ${dir}/${name}.cmake)
  string(JOIN "\n" text
    "set(LIBRARY ${name})"
    "set(SOURCE_ROOT \"${CMAKE_SOURCE_DIR}/src\")"
    "set(REACH \"${reach}\")"
    "set(OWNERS \"${owners}\")"
    "set(SOURCES \"${sources}\")")
  # Written through configure_file, so that an unchanged list keeps its time.
  file(WRITE ${layer}.in "${text}\n")
  configure_file(${layer}.in ${layer} COPYONLY)
  set(stamp ${dir}/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -D LAYER=${layer} -D STAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${sources} ${layer} ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
            ${CMAKE_SOURCE_DIR}/cmake/ModuleOwners.cmake
    COMMENT "Checking the includes of vellane_${name}"
    VERBATIM)
  add_custom_target(vellane_${name}_includes DEPENDS ${stamp})
  add_dependencies(vellane_${name} vellane_${name}_includes)
endfunction()

# One test program for each folder under tests/, run by CTest.
#
#   vellane_tests(NAME storage DEPS vellane_storage)
#   vellane_tests(NAME journey DEPS vellane_app LAYOUTS)
#   vellane_tests(NAME maps_in_use FOLDER maps SOURCES maps_in_use_test.cpp LAYOUTS)
#
# A folder's program takes all its sources but those named in EXCLUDE; a
# second program of the same folder names its own in SOURCES. SUPPORT names
# headers of tests/support/ that declare Qt objects, so that they are moc'ed.
#
# The off-screen platform shows one screen of 600 x 1000, the portrait
# design; with LAYOUTS every test runs three times, on a screen of each of
# the layouts that users meet, its name ending in the size ("/1920x1080");
# with WIDE_TOO, only the tests that its gtest filter names run on the
# other two layouts as well.
# Each test carries its folder's name as its label, so that a run can leave
# a folder out (ctest -LE '^monkey$').
set(VELLANE_TEST_LAYOUTS 600x1000 1920x1080 1080x2400)

function(vellane_test_screen size out)
  string(REPLACE "x" ";" wh ${size})
  list(GET wh 0 w)
  list(GET wh 1 h)
  set(file ${CMAKE_BINARY_DIR}/screens/${size}.json)
  file(WRITE ${file}.in "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": ${w}, \"height\": ${h}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1.0}]}\n")
  configure_file(${file}.in ${file} COPYONLY)
  set(${out} "QT_QPA_PLATFORM=offscreen:configfile=${file}" PARENT_SCOPE)
endfunction()

function(vellane_tests)
  cmake_parse_arguments(T "LAYOUTS" "NAME;FOLDER;WIDE_TOO" "DEPS;SOURCES;EXCLUDE;SUPPORT" ${ARGN})
  if(NOT T_FOLDER)
    set(T_FOLDER ${T_NAME})
  endif()
  set(folder ${CMAKE_SOURCE_DIR}/tests/${T_FOLDER})
  if(T_SOURCES)
    list(TRANSFORM T_SOURCES PREPEND ${folder}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  endif()
  foreach(excluded IN LISTS T_EXCLUDE)
    list(REMOVE_ITEM sources ${folder}/${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  list(TRANSFORM T_SUPPORT PREPEND ${CMAKE_SOURCE_DIR}/tests/support/)
  list(APPEND sources ${T_SUPPORT})
  set(target test_${T_NAME})
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main)
  if(NOT T_LAYOUTS)
    vellane_test_screen(600x1000 platform)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "${platform}" LABELS "${T_NAME}"
                                    ENVIRONMENT_MODIFICATION "VELLANE_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
    if(NOT T_WIDE_TOO)
      return()
    endif()
    foreach(size 1920x1080 1080x2400)
      vellane_test_screen(${size} platform)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_FILTER "${T_WIDE_TOO}"
                           TEST_SUFFIX "/${size}" TEST_LIST ${target}_${size}
                           PROPERTIES ENVIRONMENT "${platform}" LABELS "${T_NAME}"
                                      ENVIRONMENT_MODIFICATION "VELLANE_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
    endforeach()
    return()
  endif()
  foreach(size IN LISTS VELLANE_TEST_LAYOUTS)
    vellane_test_screen(${size} platform)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_SUFFIX "/${size}"
                         PROPERTIES ENVIRONMENT "${platform}" LABELS "${T_NAME}"
                                    ENVIRONMENT_MODIFICATION "VELLANE_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# so that a new feature's tests, tools or assets need no edit of the parent.
function(vellane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
