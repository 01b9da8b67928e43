# What every Debian package carries besides its programs: the copyright file
# and the changelog under share/doc/<package>, and a manual page for each
# program. Compressed at build time (gzip -9n: best, no name or time, so the
# same sources give the same bytes).
find_program(LV_GZIP gzip REQUIRED)
set(LV_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(LV_DOCS_BINARY_DIR ${PROJECT_BINARY_DIR}/packaging/docs)
file(MAKE_DIRECTORY ${LV_DOCS_BINARY_DIR})

# lv_gzip(source name out): ${LV_DOCS_BINARY_DIR}/name.gz from source.
function(lv_gzip source name out)
  set(copy ${LV_DOCS_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${LV_GZIP} -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  set(${out} ${copy}.gz PARENT_SCOPE)
endfunction()

# The packages' version must be the changelog's latest entry.
file(STRINGS ${LV_DEBIAN_DIR}/changelog lv_changelog_top LIMIT_COUNT 1)
set(lv_package_version ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
if(NOT lv_changelog_top MATCHES "^corvane \\(${lv_package_version}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the latest entry is not for "
    "${lv_package_version}; add one (${lv_changelog_top})")
endif()
lv_gzip(${LV_DEBIAN_DIR}/changelog changelog.Debian lv_changelog)
set(lv_docs ${lv_changelog})

# component, its package, the programs whose manual page (packaging/man) it holds
set(lv_debian_packages
  "lib|${CPACK_DEBIAN_LIB_PACKAGE_NAME}|"
  "dev|${CPACK_DEBIAN_DEV_PACKAGE_NAME}|"
  "corvaned|corvaned|corvaned"
  "corvane|corvane|corvane"
  "lvserver|lvserver|lvserver")
foreach(entry IN LISTS lv_debian_packages)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  list(GET entry 2 program)
  if(NOT component IN_LIST CPACK_COMPONENTS_ALL)
    continue()
  endif()
  install(FILES ${LV_DEBIAN_DIR}/copyright ${lv_changelog}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  if(program)
    lv_gzip(${CMAKE_CURRENT_LIST_DIR}/man/${program}.1 ${program}.1 page)
    list(APPEND lv_docs ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endif()
endforeach()
add_custom_target(package_docs ALL DEPENDS ${lv_docs})
