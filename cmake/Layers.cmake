# Layer libraries and the check that keeps their includes one-way.
#
#   orbitune_layer(NAME DIR dir [MODULE] [EXCLUDE path...] [LINKS layer...] [HEADERS layer...])
#
# makes the static library orbitune_NAME from every .cpp under DIR (globbed, so a new file
# or folder needs no edit here) except those under an EXCLUDE path, linking the named
# lower layers. With MODULE it is a module loaded at run time (dlopen) instead, put beside
# the game's executable; it links no layer, and HEADERS names the layers whose header-only
# interfaces it may include (every symbol it uses must be its own or its libraries').
#
#   orbitune_checked_program(TARGET [DIR dir] [FILES file...] [LINKS layer...])
#
# checks an executable's own files (those under DIR, and FILES) the same way: they may
# include headers of the layers it links. orbitune_check_layers(), called once every
# layer and program is declared, adds the checks. A layer may include headers of its own folder and of the layers it links,
# directly or through them; orbitune_check_layers() adds to each library a build step that
# fails on any other include of a header under src/.

set(ORBITUNE_LAYER_CHECKER ${CMAKE_CURRENT_LIST_DIR}/check_layers.py)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(orbitune_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "MODULE" "DIR" "EXCLUDE;LINKS;HEADERS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${arg_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${arg_DIR}/*.h)
  foreach(excluded ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${excluded}(/|$)")
    list(FILTER headers EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${excluded}(/|$)")
  endforeach()
  if(arg_MODULE)
    add_library(orbitune_${name} MODULE ${sources})
    target_include_directories(orbitune_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    # Only what is marked for export is seen from outside, and nothing is left unresolved
    # for the executable to supply.
    set_target_properties(orbitune_${name} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    # (Clang links the sanitizers' runtimes into executables only, so only GCC can check.)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_link_options(orbitune_${name} PRIVATE -Wl,--no-undefined)
    endif()
  else()
    add_library(orbitune_${name} STATIC ${sources})
  endif()
  foreach(lower ${arg_LINKS})
    target_link_libraries(orbitune_${name} PUBLIC orbitune_${lower})
  endforeach()
  if(NOT name STREQUAL "platform" AND NOT arg_MODULE)
    target_precompile_headers(orbitune_${name} REUSE_FROM orbitune_platform)
  endif()
  orbitune_warnings(orbitune_${name})
  set_property(GLOBAL APPEND PROPERTY ORBITUNE_LAYERS ${name})
  set_property(GLOBAL PROPERTY ORBITUNE_LAYER_${name}_DIR ${arg_DIR})
  set_property(GLOBAL PROPERTY ORBITUNE_LAYER_${name}_LINKS ${arg_LINKS})
  set_property(GLOBAL PROPERTY ORBITUNE_LAYER_${name}_HEADERS ${arg_HEADERS})
  set_property(GLOBAL PROPERTY ORBITUNE_LAYER_${name}_FILES ${sources} ${headers})
endfunction()

function(orbitune_checked_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIR" "FILES;LINKS")
  set(files "")
  if(arg_DIR)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${arg_DIR}/*.cpp
      ${CMAKE_SOURCE_DIR}/${arg_DIR}/*.h)
  endif()
  foreach(file ${arg_FILES})
    list(APPEND files ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ORBITUNE_CHECKED_PROGRAMS ${target})
  set_property(GLOBAL PROPERTY ORBITUNE_PROGRAM_${target}_LINKS ${arg_LINKS})
  set_property(GLOBAL PROPERTY ORBITUNE_PROGRAM_${target}_FILES ${files})
endfunction()

# Every layer reachable from `name` through its links, itself included.
function(_orbitune_layer_reach name out)
  set(reached ${name})
  set(queue ${name})
  while(queue)
    list(POP_FRONT queue current)
    get_property(links GLOBAL PROPERTY ORBITUNE_LAYER_${current}_LINKS)
    foreach(lower ${links})
      if(NOT lower IN_LIST reached)
        list(APPEND reached ${lower})
        list(APPEND queue ${lower})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# The build step that checks `files` of `unit` (a layer or a program) against `allowed`,
# run before `target` builds.
function(_orbitune_add_layer_check unit target allowed files dirs)
  list(JOIN allowed "," allowed_text)
  set(config ${CMAKE_BINARY_DIR}/layers/${unit}.txt)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${unit}.ok)
  string(REPLACE ";" "\n" file_lines "${files}")
  file(CONFIGURE OUTPUT ${config}
    CONTENT "layer=${unit}\nallowed=${allowed_text}\n${dirs}[files]\n${file_lines}\n" @ONLY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${ORBITUNE_LAYER_CHECKER} ${CMAKE_SOURCE_DIR} ${config}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ORBITUNE_LAYER_CHECKER} ${config} ${files}
    COMMENT "Checking the includes of ${unit}"
    VERBATIM)
  add_custom_target(orbitune_${unit}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} orbitune_${unit}_layer_check)
endfunction()

function(orbitune_check_layers)
  get_property(layers GLOBAL PROPERTY ORBITUNE_LAYERS)
  set(dirs "")
  foreach(layer ${layers})
    get_property(dir GLOBAL PROPERTY ORBITUNE_LAYER_${layer}_DIR)
    string(APPEND dirs "${layer}=${dir}\n")
  endforeach()
  foreach(layer ${layers})
    _orbitune_layer_reach(${layer} allowed)
    get_property(headers_only GLOBAL PROPERTY ORBITUNE_LAYER_${layer}_HEADERS)
    list(APPEND allowed ${headers_only})
    get_property(files GLOBAL PROPERTY ORBITUNE_LAYER_${layer}_FILES)
    _orbitune_add_layer_check(${layer} orbitune_${layer} "${allowed}" "${files}" "${dirs}")
  endforeach()
  get_property(programs GLOBAL PROPERTY ORBITUNE_CHECKED_PROGRAMS)
  foreach(program ${programs})
    set(allowed "")
    get_property(links GLOBAL PROPERTY ORBITUNE_PROGRAM_${program}_LINKS)
    foreach(lower ${links})
      _orbitune_layer_reach(${lower} reached)
      list(APPEND allowed ${reached})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    get_property(files GLOBAL PROPERTY ORBITUNE_PROGRAM_${program}_FILES)
    _orbitune_add_layer_check(${program} ${program} "${allowed}" "${files}" "${dirs}")
  endforeach()
endfunction()
