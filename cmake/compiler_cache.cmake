# Compiles through ccache when it is installed (LV_CCACHE, on by default), so a
# second build of the same sources - another build folder, a fresh clone, the
# sanitized twin after a clean - takes objects from the cache instead of the
# compiler. The cache lives in the user's cache folder (~/.cache/ccache).
#
# What keeps the cache valid across folders: paths under the source root are
# rewritten relative to the build folder (base_dir), the build folder's own
# path is not hashed (hash_dir), and no compile command carries an absolute
# path as a macro value (the tests' program paths live in a generated source).
#
# include() it with LV_CCACHE_ROOT set to the repository's root.
option(LV_CCACHE "Compile through ccache when it is installed" ON)
if(NOT LV_CCACHE OR CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_C_COMPILER_LAUNCHER)
  return()
endif()
find_program(LV_CCACHE_PROGRAM ccache)
if(NOT LV_CCACHE_PROGRAM)
  return()
endif()
get_filename_component(lv_ccache_base "${LV_CCACHE_ROOT}" REALPATH)
set(lv_ccache_launcher
  env
  "CCACHE_BASEDIR=${lv_ccache_base}"
  CCACHE_NOHASHDIR=true
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  "${LV_CCACHE_PROGRAM}")
set(CMAKE_C_COMPILER_LAUNCHER ${lv_ccache_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${lv_ccache_launcher})
