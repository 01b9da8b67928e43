# Fails when a library that must stay free of Qt links it after all:
#   -DLIBS="a|b" (their archives) -DLINKED="x|y" (their link closure)
# The closure is checked by name, the archives by the Qt symbols they use.
string(REPLACE "|" ";" LIBS "${LIBS}")
string(REPLACE "|" ";" LINKED "${LINKED}")
foreach(item IN LISTS LINKED)
  if(item MATCHES "Qt[0-9]*::|[Qq]t[56]|libQt")
    message(FATAL_ERROR "links Qt: ${item}")
  endif()
endforeach()
foreach(lib IN LISTS LIBS)
  execute_process(COMMAND ${NM} -C -u ${lib}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${lib}: ${err}")
  endif()
  string(REGEX MATCH "[^\n]*(QString|QObject|QMetaObject|QWidget|QCoreApplication|qt_assert)[^\n]*"
         hit "${symbols}")
  if(hit)
    message(FATAL_ERROR "${lib} uses Qt: ${hit}")
  endif()
endforeach()
message(STATUS "no Qt in ${LIBS}")
