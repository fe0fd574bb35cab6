# tarnvale_qml_module(<target> NAME <Name> [QML_FILES ...] [SOURCES ...] [SINGLETONS ...]
#                     [DEPENDENCIES ...] [LINK ...])
# One static QML module "Tarnvale.<Name>" under qrc:/qt/qml. Every module is
# recorded once here: tarnvale_ui links them all with their plugins, the
# plugin imports are generated from the record, and qmllint checks each.
function(tarnvale_qml_module target)
    cmake_parse_arguments(ARG "" "NAME" "QML_FILES;SOURCES;SINGLETONS;DEPENDENCIES;LINK" ${ARGN})
    if(ARG_SINGLETONS)
        set_source_files_properties(${ARG_SINGLETONS} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        URI Tarnvale.${ARG_NAME}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Tarnvale/${ARG_NAME}
        QML_FILES ${ARG_QML_FILES}
        SOURCES ${ARG_SOURCES}
        DEPENDENCIES QtQuick ${ARG_DEPENDENCIES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC Qt6::Quick Qt6::QuickControls2 tarnvale_core ${ARG_LINK})
    set_property(GLOBAL APPEND PROPERTY TARNVALE_QML_MODULES ${target} ${target}plugin)
    set_property(GLOBAL APPEND PROPERTY TARNVALE_QML_NAMES ${ARG_NAME})
    set_property(GLOBAL APPEND PROPERTY TARNVALE_QML_LINT ${target}_qmllint)
endfunction()
