# Debian packages, one per install component:
#   liblv1     the shared library (component lib)
#   liblv-dev  lv.h, lv.pc, the CMake package, the liblv.so link, the HTML
#              reference (component dev)
#   corvaned   the bot without a window and its systemd units; no Qt
#              (component corvaned)
#   corvane    the bot's window and its help pages (component corvane)
#   lvserver   the stand-in server (component lvserver)
# `cpack -G DEB` in a build directory configured with -DCMAKE_INSTALL_PREFIX=/usr
# writes the five .deb files; the paths inside the packages are those the build
# was configured for, so the unit's ExecStart matches where corvaned lands.
# Each carries its copyright file, changelog and manual pages
# (packaging/debian_docs.cmake); lintian finds nothing to report on them
# (the test labelled package).
get_target_property(LV_VERSION lv VERSION)
get_target_property(LV_SOVERSION lv SOVERSION)
get_target_property(LV_BINARY_DIR lv BINARY_DIR)

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Corvane maintainers <maintainers@corvane.example.org>")
# One version for all: liblv-dev and the programs must match liblv1 exactly.
# The packaging revision (-1) matches packaging/debian/changelog.
set(CPACK_PACKAGE_VERSION ${LV_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE corvane)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The programs link liblv.so.1, which belongs to no installed package yet: let
# dpkg-shlibdeps find it in the build tree; the component depends name liblv1.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LV_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# liblv1 carries a shlibs file, so packages built against it depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME liblv${LV_SOVERSION})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# dpkg runs ldconfig once after all packages of a run through this trigger.
# CPack also writes a postinst and postrm calling ldconfig for any package
# with a library under lib/; packaging/ldconfig_trigger.cmake takes them out
# of liblv1 after the build, as the trigger does their work.
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ldconfig_trigger.cmake)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME liblv-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_CORVANED_PACKAGE_NAME corvaned)
set(CPACK_DEBIAN_CORVANED_PACKAGE_SECTION net)
set(CPACK_DEBIAN_CORVANE_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_CORVANE_PACKAGE_SECTION net)
# The window needs a platform plugin.
set(CPACK_DEBIAN_CORVANE_PACKAGE_RECOMMENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_LVSERVER_PACKAGE_NAME lvserver)
set(CPACK_DEBIAN_LVSERVER_PACKAGE_SECTION net)

set(CPACK_COMPONENTS_ALL lib dev)
foreach(component corvaned corvane lvserver)
  if(TARGET ${component})
    list(APPEND CPACK_COMPONENTS_ALL ${component})
  endif()
endforeach()

# Debian descriptions: the first line is the summary.
set(CPACK_DEBIAN_LIB_DESCRIPTION "client library of the Lumivale virtual-world platform
The lv shared library speaks the platform's protocol to its universe, world,
transfer and voice servers behind a flat C interface.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "development files of the lv library
lv.h, lv.pc and the CMake package (find_package(lv) gives lv::lv) for
building programs against liblv, and the library's HTML reference.")
set(CPACK_DEBIAN_CORVANED_DESCRIPTION "unattended world-keeper bot for the Lumivale platform
Corvane greets visitors, answers chat from an editable dictionary and keeps
a world by itself. corvaned runs it without a window or a desktop library,
and checks, tries and reports on a bot's settings and state. Includes the
systemd units for running it as a service, one bot or one per folder
(corvane@.service).")
set(CPACK_DEBIAN_CORVANE_DESCRIPTION "world-keeper bot for the Lumivale platform in a Qt window
Corvane greets visitors, answers chat from an editable dictionary and keeps
a world by itself. corvane shows and edits its settings, dictionary and
logs in a window, and runs every mode of corvaned besides. Includes its
help pages.")
set(CPACK_DEBIAN_LVSERVER_DESCRIPTION "stand-in universe and world server for Lumivale
lvserver serves a universe and its worlds on one machine, for running and
testing lv callers and the Corvane bot locally.")

include(CPack)

cpack_add_component(lib DISPLAY_NAME "lv library"
  DESCRIPTION "The lv shared library: the platform's protocol behind a flat C interface.")
cpack_add_component(dev DISPLAY_NAME "lv development files" DEPENDS lib
  DESCRIPTION "lv.h, pkg-config and CMake package files for building against lv, and its HTML reference.")
cpack_add_component(corvaned DISPLAY_NAME "corvaned" DEPENDS lib
  DESCRIPTION "Unattended world-keeper bot without a window, and its systemd units (corvane.service, corvane@.service).")
cpack_add_component(corvane DISPLAY_NAME "Corvane" DEPENDS lib
  DESCRIPTION "World-keeper bot in a Qt window, and its help pages.")
cpack_add_component(lvserver DISPLAY_NAME "lvserver"
  DESCRIPTION "Stand-in universe and world server for running and testing the bot locally.")

include(${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
