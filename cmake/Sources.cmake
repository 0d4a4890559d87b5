# Collects the sources under the given folders (relative to the caller).
# Globbing keeps parallel work on one module from colliding in CMake files;
# CONFIGURE_DEPENDS picks up new files on the next build.
function(arpenwell_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A static library from the given folders, or an interface placeholder while
# the folders are still empty, so that later modules can link to it already.
function(arpenwell_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;PUBLIC;PRIVATE;INCLUDES" ${ARGN})
  arpenwell_collect_sources(srcs ${ARG_DIRS})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    arpenwell_collect_sources(all ${ARG_DIRS})
    add_library(${name} STATIC ${all})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${ARG_INCLUDES})
    target_link_libraries(${name} PUBLIC arpenwell_warnings ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${ARG_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()
