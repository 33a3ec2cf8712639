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
    # No plugin: the module registers its types with the engine when an import first names it, without
    # the plugin lookup by metadata that each import (and every later plugin query) would otherwise pay.
    NO_PLUGIN)
  target_link_libraries(${target} PUBLIC veloma_core Qt6::Quick Qt6::QuickControls2 ${import_targets} ${ARG_LIBRARIES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY VELOMA_QML_MODULES ${target})
  # An object file that names the module's registration function, given to every executable that
  # links the module (as object files always are): it keeps the type registration of the static
  # library in that executable (see src/app/qml_module_link.h).
  string(REPLACE "." "_" uri_name "${ARG_URI}")
  set(link_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_link.cpp)
  file(GENERATE OUTPUT ${link_source} CONTENT
    "#include \"app/qml_module_link.h\"\nVELOMA_LINK_QML_MODULE(qml_register_types_${uri_name})\n")
  add_library(${target}_link OBJECT ${link_source})
  set_target_properties(${target}_link PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_include_directories(${target}_link PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} INTERFACE "$<TARGET_OBJECTS:${target}_link>")
  add_dependencies(${target} ${target}_link)
  foreach(f ${ARG_SINGLETONS} ${ARG_QML_FILES})
    set_property(GLOBAL APPEND PROPERTY VELOMA_QML_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
endfunction()
