# ch8bis_add_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# One Qt Test executable, registered with CTest, run on the offscreen platform.
function(ch8bis_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ch8bis_warnings ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${CH8BIS_SANITIZER_ENV}"
    TIMEOUT 300)
endfunction()
