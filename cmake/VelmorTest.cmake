# velmor_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TIMEOUT <s>] [ENV <VAR=value...>])
#
# One QtTest executable registered with CTest. Every test runs on the offscreen
# platform, in a temporary folder of its own (also its TMPDIR), with a time-out.
function(velmor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS} velmor_options)
  set(work "${CMAKE_CURRENT_BINARY_DIR}/${name}.work")
  file(MAKE_DIRECTORY "${work}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${work}")
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;TMPDIR=${work};HOME=${work}/home;XDG_CONFIG_HOME=${work}/config;${T_ENV}")
endfunction()
