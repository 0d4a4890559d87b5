# Fails the running script unless FILE is a PNG of the whole 720 x 1280 design
# screen (the IHDR chunk right after the signature holds width and height).
function(expect_screen_png file what)
  file(READ "${file}" header LIMIT 24 HEX)
  # PNG signature, then the IHDR chunk: width 720 (0x2d0), height 1280 (0x500).
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452000002d000000500")
    message(FATAL_ERROR "${what} is not a 720 x 1280 PNG: ${header}")
  endif()
endfunction()
