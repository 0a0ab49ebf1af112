# zq_export_list(target): on Linux the deliverable's export list,
# cmake/exports/<target>.txt, becomes its linker version script, so that nothing
# else is visible: hidden visibility alone still lets the standard library's
# template instantiations out as weak symbols. On Windows a DLL exports what is
# marked dllexport, and scripts/check-dll.sh holds it to the same list.
function(zq_export_list target)
  set(list ${PROJECT_SOURCE_DIR}/cmake/exports/${target}.txt)
  if(WIN32 OR NOT EXISTS ${list})
    return()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      string(APPEND names "    ${line};\n")
    endif()
  endforeach()
  if(names)
    set(names "  global:\n${names}")
  endif()
  set(map ${CMAKE_BINARY_DIR}/exports/${target}.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "{\n${names}  local: *;\n};\n" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
