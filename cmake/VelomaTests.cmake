# veloma_add_test(<name> [SOURCE <file>] [LIBS ...] [LABEL <label>] [ENVIRONMENT ...])
# One Qt Test executable <name> from <name>.cpp (or SOURCE), linked with the test support library and
# only the LIBS it uses (a feature's QML module library for its page states, never every module), run
# by CTest as <label>_<name> under the offscreen platform.
function(veloma_add_test name)
  cmake_parse_arguments(ARG "" "SOURCE;LABEL" "LIBS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCE)
    set(ARG_SOURCE ${name}.cpp)
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE veloma_test_support ${ARG_LIBS})
  add_test(NAME ${ARG_LABEL}_${name} COMMAND ${name})
  set_tests_properties(${ARG_LABEL}_${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}" LABELS ${ARG_LABEL})
endfunction()
