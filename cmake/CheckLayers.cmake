# Run with -P from a file that sets FILES, ALLOWED, PROJECT_FOLDERS and
# FORBIDDEN_DIRS (see tests/layers).
#
# Fails when one of FILES includes a header of this project (a path under one
# of PROJECT_FOLDERS) that is not in ALLOWED (the headers of the library
# itself and of those it links), a path
# that climbs out of its folder, or a header of FORBIDDEN_DIRS (Qt's Widgets
# and PrintSupport modules), by its bare name (<QWidget>) or its module path
# (<QtWidgets/QWidget>).
set(forbidden_names "")
set(forbidden_modules "")
foreach(dir ${FORBIDDEN_DIRS})
  get_filename_component(module ${dir} NAME)
  list(APPEND forbidden_modules ${module})
  file(GLOB names RELATIVE ${dir} ${dir}/*)
  list(APPEND forbidden_names ${names})
endforeach()

set(faults "")
foreach(file ${FILES})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(NOT line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    set(bad FALSE)
    string(REGEX REPLACE "/.*" "" first "${header}")
    if(header MATCHES "\\.\\./")
      set(bad TRUE)
    elseif(first IN_LIST forbidden_modules OR header IN_LIST forbidden_names)
      set(bad TRUE)
    elseif(first IN_LIST PROJECT_FOLDERS AND NOT header IN_LIST ALLOWED)
      set(bad TRUE)
    endif()
    if(bad)
      list(APPEND faults "${file}: ${line}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes above this library's layer:\n  ${text}")
endif()
