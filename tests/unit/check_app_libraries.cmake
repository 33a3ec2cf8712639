# The app starts without Qt Multimedia and the audio libraries below it: they load with the first
# sound or camera use, from the media module. Fails when the executable links them again.
execute_process(COMMAND readelf -d ${APP} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${APP}")
endif()
foreach(library libQt6Multimedia)
  if(dynamic MATCHES "${library}")
    message(FATAL_ERROR "${APP} loads ${library} at every start")
  endif()
endforeach()
if(NOT EXISTS ${MODULE})
  message(FATAL_ERROR "the media module is not next to the app: ${MODULE}")
endif()
