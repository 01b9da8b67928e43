# The library's development files beside the exported target: the CMake
# package (find_package(lv) -> lv::lv) and the pkg-config file.
include(CMakePackageConfigHelpers)

get_target_property(LV_VERSION lv VERSION)
set(LV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/lv)

install(EXPORT lvTargets NAMESPACE lv:: DESTINATION ${LV_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/lvConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/lvConfig.cmake
  INSTALL_DESTINATION ${LV_CMAKE_DIR})
# Callers of 1.x keep working: the soname only changes with the major number.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/lvConfigVersion.cmake
  VERSION ${LV_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lvConfig.cmake
  ${PROJECT_BINARY_DIR}/packaging/lvConfigVersion.cmake
  DESTINATION ${LV_CMAKE_DIR} COMPONENT dev)

file(RELATIVE_PATH LV_PC_PREFIX_FROM_PCDIR
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" LV_PC_PREFIX_FROM_PCDIR "${LV_PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/lv.pc.in ${PROJECT_BINARY_DIR}/packaging/lv.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lv.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
