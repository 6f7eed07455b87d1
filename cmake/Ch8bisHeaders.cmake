# ch8bis_export_headers(target [HEADERS h ...] [EXCLUDE h ...])
#
# Gives the library an include root of its own, holding only the headers of
# the folder it is declared in, so that #include "register/SlipFile.h" works
# for whoever links ch8bis_register and for nobody else: a layer cannot reach
# a header of a library it does not link. The root holds one-line forwarding
# headers (rewritten only when they change), so the real headers stay where
# they are. HEADERS defaults to every *.h of the folder, less EXCLUDE.
function(ch8bis_export_headers target)
  cmake_parse_arguments(E "" "" "HEADERS;EXCLUDE" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT E_HEADERS)
    file(GLOB E_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(E_EXCLUDE)
    list(REMOVE_ITEM E_HEADERS ${E_EXCLUDE})
  endif()

  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(GLOB stale RELATIVE ${root}/${folder} ${root}/${folder}/*)
  foreach(header ${E_HEADERS})
    file(CONFIGURE OUTPUT ${root}/${folder}/${header}
         CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n" @ONLY)
    list(REMOVE_ITEM stale ${header})
  endforeach()
  foreach(header ${stale})
    file(REMOVE ${root}/${folder}/${header})
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  # For the layer check: the real files, and the names others include them by.
  list(TRANSFORM E_HEADERS PREPEND ${folder}/ OUTPUT_VARIABLE names)
  list(TRANSFORM E_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set_target_properties(${target} PROPERTIES CH8BIS_HEADER_NAMES "${names}"
                                             CH8BIS_HEADER_FILES "${files}")
endfunction()
