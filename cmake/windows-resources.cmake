# The resources every Windows program of the project carries, from one
# template: the manifest (common controls 6, real pixels on every monitor),
# version information from project(VERSION), and an icon where one is given.
#   lansuo_windows_resources(TARGET DESCRIPTION "text" [ICON file.ico])
# Included at file scope: the RC language must be enabled there.
enable_language(RC)

function(lansuo_windows_resources target)
  cmake_parse_arguments(R "" "DESCRIPTION;ICON" "" ${ARGN})
  set(LANSUO_RESOURCE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows)
  set(LANSUO_RC_NAME ${target})
  set(LANSUO_RC_DESCRIPTION "${R_DESCRIPTION}")
  set(LANSUO_RC_MANIFEST "${LANSUO_RESOURCE_DIR}/lansuo.manifest")
  set(LANSUO_RC_ICON "")
  if(R_ICON)
    # Resource 1: the window toolkit takes the program's icon from it.
    set(LANSUO_RC_ICON "1 ICON \"${R_ICON}\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${LANSUO_RESOURCE_DIR}/resources.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${LANSUO_RC_MANIFEST} ${R_ICON})
endfunction()
