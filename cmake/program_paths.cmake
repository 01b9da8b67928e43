# lv_program_paths(target): gives `target` the paths of tests/program_paths.h
# through one generated source, instead of compile definitions that would put
# the build folder into every compile command of the target.
function(lv_program_paths target)
  set(lvserver "")
  set(corvane "")
  set(corvaned "")
  if(TARGET lvserver)
    add_dependencies(${target} lvserver)
    set(lvserver "$<TARGET_FILE:lvserver>")
  endif()
  if(TARGET corvane)
    set(corvane "$<TARGET_FILE:corvane>")
  endif()
  if(TARGET corvaned)
    set(corvaned "$<TARGET_FILE:corvaned>")
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_program_paths.cpp)
  file(GENERATE OUTPUT ${source} CONTENT
"#include \"${PROJECT_SOURCE_DIR}/tests/program_paths.h\"
const char* const kLvserverPath = \"${lvserver}\";
const char* const kCorvanePath = \"${corvane}\";
const char* const kCorvanedPath = \"${corvaned}\";
const char* const kTestsSourceDir = \"${PROJECT_SOURCE_DIR}/tests\";
")
  target_sources(${target} PRIVATE ${source})
endfunction()
