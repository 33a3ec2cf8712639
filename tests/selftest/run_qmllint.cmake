# qmllint over every QML file; any warning fails (qmllint's own exit code, plus its output checked,
# since some findings are printed without changing it).
execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${FILES}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT status EQUAL 0 OR all MATCHES "Warning|Error")
  message(FATAL_ERROR "qmllint found problems:\n${all}")
endif()
message(STATUS "qmllint: no warnings")
