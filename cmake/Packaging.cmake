# Installation as a Linux desktop expects it, and the Debian packages made
# from it by CPack: "tarnvale-owner" (the application) and, as its own
# optional component, "tarnvale-service" (the reference central service).
include(GNUInstallDirs)

# Installing (and packaging) builds only what is installed, not the tests
# and benchmarks: scripts/package builds those targets first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(app_id org.tarnvale.Owner)
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS tarnvale-owner RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT owner)
install(FILES ${packaging_dir}/${app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT owner)
install(FILES ${packaging_dir}/${app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT owner)
install(FILES ${packaging_dir}/icons/${app_id}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT owner)
foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${packaging_dir}/icons/${app_id}-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${app_id}.png COMPONENT owner)
endforeach()

install(TARGETS tarnvale-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT service)

# Man pages and changelogs compressed as Debian keeps them (gzip -9n:
# no name or time stamp inside, so the same input gives the same bytes).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(packaging_files)
function(tarnvale_gzip input output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${input} > ${output}
        DEPENDS ${input} VERBATIM)
    set(packaging_files ${packaging_files} ${output} PARENT_SCOPE)
endfunction()

foreach(program tarnvale-owner tarnvale-service)
    if(program STREQUAL "tarnvale-owner")
        set(component owner)
    else()
        set(component service)
    endif()
    configure_file(${packaging_dir}/${program}.1.in ${packaging_out}/${program}.1 @ONLY)
    tarnvale_gzip(${packaging_out}/${program}.1 ${packaging_out}/${program}.1.gz)
    install(FILES ${packaging_out}/${program}.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
    install(FILES ${packaging_dir}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${program} COMPONENT ${component})
    install(FILES ${packaging_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${program} COMPONENT ${component})
endforeach()
tarnvale_gzip(${packaging_dir}/debian/changelog ${packaging_out}/changelog.gz)
add_custom_target(tarnvale_packaging_files ALL DEPENDS ${packaging_files})

set(CPACK_PACKAGE_NAME tarnvale-owner)
set(CPACK_PACKAGE_VENDOR "Tarnvale")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarnvale maintainers <maintainers@tarnvale.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tarnvale.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL owner service)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_OWNER_PACKAGE_NAME tarnvale-owner)
set(CPACK_DEBIAN_OWNER_PACKAGE_SECTION misc)
# The QML modules and plugins are loaded at run time, so the shared
# libraries alone do not name them.
set(CPACK_DEBIAN_OWNER_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qt-labs-platform, qt6-qpa-plugins")
set(CPACK_DEBIAN_OWNER_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, qt6-wayland")
set(CPACK_COMPONENT_OWNER_DISPLAY_NAME "Tarnvale Owner")
set(CPACK_COMPONENT_OWNER_DESCRIPTION "your branches' sales, shifts and expenses, live from their tills
Tarnvale Owner is for the owner of shops or restaurants whose branch tills
report to a central service: net sales and their make-up, a sales chart,
the top products, the sales history with search and filters, expenses,
shift sessions with cash-drawer summaries, and the companies with their
join codes and the tills online, for one branch or all of them, refreshed
live every ten seconds.")

set(CPACK_DEBIAN_SERVICE_PACKAGE_NAME tarnvale-service)
set(CPACK_DEBIAN_SERVICE_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVICE_DISPLAY_NAME "Tarnvale reference service")
set(CPACK_COMPONENT_SERVICE_DESCRIPTION "reference central service for Tarnvale Owner
The reference central service answers every call of Tarnvale Owner from
an SQLite database; with its demo data and simulated tills it serves a
demonstration and the application's end-to-end tests.")

include(CPack)
