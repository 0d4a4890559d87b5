# One warning set for every target of ours. No -Woverloaded-virtual: two-phase
# creation overloads init(...) in derived classes by design.
# A target with ARPENWELL_TEST_CODE set (the test suites) drops
# -Wnull-dereference in optimised builds: there it fires inside gtest, the
# standard library and nlohmann json when tests inline node lookups.
add_library(arpenwell_warnings INTERFACE)
set(arpenwell_relaxed_nulls "$<AND:$<BOOL:$<TARGET_PROPERTY:ARPENWELL_TEST_CODE>>,$<NOT:$<CONFIG:Debug>>>")
target_compile_options(arpenwell_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Wunused $<$<NOT:${arpenwell_relaxed_nulls}>:-Wnull-dereference> -Wformat=2 -Wimplicit-fallthrough)
# clang puts it in -Wall: switched off there for the same reason.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(arpenwell_warnings INTERFACE -Wno-overloaded-virtual)
endif()
if(ARPENWELL_WERROR)
  target_compile_options(arpenwell_warnings INTERFACE -Werror)
endif()
