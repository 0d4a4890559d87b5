# One warning set for every target of ours. No -Woverloaded-virtual: two-phase
# creation overloads init(...) in derived classes by design.
add_library(arpenwell_warnings INTERFACE)
target_compile_options(arpenwell_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Wunused -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
# clang puts it in -Wall: switched off there for the same reason.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(arpenwell_warnings INTERFACE -Wno-overloaded-virtual)
endif()
if(ARPENWELL_WERROR)
  target_compile_options(arpenwell_warnings INTERFACE -Werror)
endif()
