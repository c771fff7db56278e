# Each folder of the source tree is one library whose sources are the .cpp
# files found in it, so that adding a file needs no edit here.
#
#   vellane_module(NAME storage DIRS src/storage DEPS vellane_platform)
#
# A folder without sources yet becomes an interface library, so that callers
# may already name it.
function(vellane_module)
  cmake_parse_arguments(M "" "NAME" "DIRS;DEPS;PCH" ${ARGN})
  set(sources)
  foreach(dir IN LISTS M_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(target vellane_${M_NAME})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
    if(M_PCH)
      target_precompile_headers(${target} PRIVATE ${M_PCH})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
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
