# veloma_qml_module(<target> URI <Uri> [QML_FILES ...] [SINGLETONS ...] [SOURCES ...] [RESOURCES ...]
#                   [IMPORTS <Uri> ...] [LIBRARIES ...])
# A static QML module: C++ state classes (QML_ELEMENT) in SOURCES, views in QML_FILES, QML singletons in
# SINGLETONS (also QML files). The generated qmldir lands in <build>/qml/<Uri as path> so qmllint and the
# QML tests find it; the files are compiled ahead of time and served from qrc:/qt/qml/<Uri as path>/.
function(veloma_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;SINGLETONS;SOURCES;RESOURCES;IMPORTS;LIBRARIES" ${ARGN})
  set(import_targets "")
  foreach(uri ${ARG_IMPORTS})
    string(REGEX REPLACE "^Veloma\\." "" t "${uri}")
    string(REPLACE "." "_" t "${t}")
    string(TOLOWER "${t}" t)
    list(APPEND import_targets veloma_qml_${t})
  endforeach()
  string(REPLACE "." "/" uri_path "${ARG_URI}")
  if(ARG_SINGLETONS)
    set_source_files_properties(${ARG_SINGLETONS} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endif()
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    QML_FILES ${ARG_SINGLETONS} ${ARG_QML_FILES}
    SOURCES ${ARG_SOURCES}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES QtQuick ${ARG_IMPORTS}
    NO_PLUGIN_OPTIONAL)
  target_link_libraries(${target} PUBLIC veloma_core Qt6::Quick Qt6::QuickControls2 ${import_targets} ${ARG_LIBRARIES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY VELOMA_QML_PLUGINS ${target}plugin)
  string(REPLACE "." "_" plugin_class "${ARG_URI}")
  set_property(GLOBAL APPEND PROPERTY VELOMA_QML_PLUGIN_CLASSES ${plugin_class}Plugin)
  foreach(f ${ARG_SINGLETONS} ${ARG_QML_FILES})
    set_property(GLOBAL APPEND PROPERTY VELOMA_QML_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
endfunction()
