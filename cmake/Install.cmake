# `cmake --install` lays the programs out as the build does (bin beside
# assets, catalogue and sounds, which they find relative to themselves), in
# one folder under lib, and links them into bin; the desktop entry and the
# icon go where desktops look for them.
include(GNUInstallDirs)
set(VELLANE_INSTALL_ROOT ${CMAKE_INSTALL_LIBDIR}/vellane)

install(TARGETS vellane vellane-service RUNTIME DESTINATION ${VELLANE_INSTALL_ROOT}/bin)
foreach(folder assets catalogue sounds)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${folder} DESTINATION ${VELLANE_INSTALL_ROOT}
          PATTERN "CMakeFiles" EXCLUDE PATTERN "*.cmake" EXCLUDE PATTERN "CTestTestfile.cmake" EXCLUDE)
endforeach()

install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
  foreach(program vellane vellane-service)
    file(CREATE_LINK \"../${VELLANE_INSTALL_ROOT}/bin/\${program}\"
         \"\${root}/${CMAKE_INSTALL_BINDIR}/\${program}\" SYMBOLIC)
  endforeach()
")

install(FILES ${CMAKE_SOURCE_DIR}/assets/desktop/vellane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/assets/art/core/logo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME vellane.png)
