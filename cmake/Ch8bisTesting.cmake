# ch8bis_add_test(NAME tst_name SOURCES tst_name.cpp ... LIBS lib ...
#                 [LAUNCHER command ...] [PLATFORM name] [TIMEOUT seconds])
#
# One Qt Test program, registered with CTest under its own name. Test programs
# are named after their first source: tests/<area>/tst_<what>.cpp builds
# tst_<what>. They run on the offscreen platform unless PLATFORM says another,
# through LAUNCHER when given (xvfb-run, a script that starts a spooler), with
# the sanitizers' options for a sanitized build.
#
# No test may reach the machine's printers: every test asks a print system
# at CH8BIS_TEST_PRINT_SYSTEM, a socket nobody listens on, so that it sees
# none. The spooler tests start their own; scripts/with-test-printer.sh
# starts one on that very socket, with a default printer, to run the
# printing tests on a machine that has one.
set(CH8BIS_TEST_PRINT_SYSTEM "${PROJECT_BINARY_DIR}/print-system/cups.sock"
  CACHE INTERNAL "The socket the tests' print system listens on")
function(ch8bis_add_test)
  cmake_parse_arguments(T "" "NAME;PLATFORM;TIMEOUT" "SOURCES;LIBS;LAUNCHER" ${ARGN})
  list(GET T_SOURCES 0 first)
  get_filename_component(stem ${first} NAME_WE)
  if(NOT T_NAME MATCHES "^tst_" OR NOT T_NAME STREQUAL stem)
    message(FATAL_ERROR "Test program ${T_NAME}: name it tst_<what> and build it from tst_<what>.cpp")
  endif()
  if(NOT T_PLATFORM)
    set(T_PLATFORM offscreen)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ch8bis_warnings ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  ch8bis_precompile_test(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${T_PLATFORM};CUPS_SERVER=${CH8BIS_TEST_PRINT_SYSTEM};CH8BIS_MODULE_DIR=$<TARGET_FILE_DIR:ch8bis_chart_module>;${CH8BIS_SANITIZER_ENV}"
    ENVIRONMENT_MODIFICATION "LPDEST=unset:;PRINTER=unset:"
    TIMEOUT ${T_TIMEOUT})
endfunction()

# The X tests' launcher: a server of their own whose display number the
# server takes itself, so that tests started together never share one.
find_program(CH8BIS_XVFB Xvfb)
if(CH8BIS_XVFB)
  set(CH8BIS_XVFB_RUN ${PROJECT_SOURCE_DIR}/tests/support/xvfb-run-free.sh CACHE INTERNAL "")
  set(XVFB_RUN ${CH8BIS_XVFB_RUN} CACHE INTERNAL "")
endif()
