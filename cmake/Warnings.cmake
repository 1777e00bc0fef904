# Warning and sanitizer flags shared by every target of the project.
add_library(mb_warnings INTERFACE)
target_compile_options(mb_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
if(MB_WERROR)
  target_compile_options(mb_warnings INTERFACE -Werror)
endif()
if(MB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# mb_add_library(NAME SOURCES... [DEPS ...]) builds a static library of ours with the house flags.
function(mb_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE mb_warnings ${ARG_PRIVATE_DEPS})
endfunction()
