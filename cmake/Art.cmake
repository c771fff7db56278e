# Art is drawn as SVG and rendered to PNG at build time by librsvg. The
# shared filters and gradients of assets/art/materials.svg (paper, torn, wood,
# hand, lift, glow, brass, steel, dome, ...) are copied into each drawing
# before it is rendered, so a drawing refers to them as url(#paper).
#
#   vellane_render_svg(pngs SVG in.svg PNG out.png [ZOOM 2])
#
# appends the PNG to the list `pngs`; a target that depends on the list
# renders only what changed, in parallel. PLAIN renders a drawing that uses
# no shared materials as it stands, into a folder that must exist (much
# faster for thousands of icons).
set(VELLANE_MATERIALS ${CMAKE_SOURCE_DIR}/assets/art/materials.svg)

function(vellane_render_svg list_var)
  cmake_parse_arguments(R "PLAIN" "SVG;PNG;ZOOM" "DEPENDS" ${ARGN})
  if(NOT R_ZOOM)
    set(R_ZOOM 1)
  endif()
  get_filename_component(out_dir ${R_PNG} DIRECTORY)
  if(R_PLAIN)
    add_custom_command(
      OUTPUT ${R_PNG}
      COMMAND ${RSVG_CONVERT} --zoom ${R_ZOOM} --output ${R_PNG} ${R_SVG}
      DEPENDS ${R_SVG} ${R_DEPENDS}
      COMMENT "Rendering ${R_PNG}"
      VERBATIM)
    set(${list_var} ${${list_var}} ${R_PNG} PARENT_SCOPE)
    return()
  endif()
  set(prepared ${R_PNG}.svg)
  add_custom_command(
    OUTPUT ${R_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CMAKE_COMMAND} -DIN=${R_SVG} -DOUT=${prepared} -DMATERIALS=${VELLANE_MATERIALS}
            -P ${CMAKE_SOURCE_DIR}/cmake/InlineMaterials.cmake
    COMMAND ${RSVG_CONVERT} --zoom ${R_ZOOM} --output ${R_PNG} ${prepared}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${prepared}
    DEPENDS ${R_SVG} ${VELLANE_MATERIALS} ${CMAKE_SOURCE_DIR}/cmake/InlineMaterials.cmake ${R_DEPENDS}
    COMMENT "Rendering ${R_PNG}"
    VERBATIM)
  set(${list_var} ${${list_var}} ${R_PNG} PARENT_SCOPE)
endfunction()
