# Draws one screen with song-screens and checks it came out as the game
# shows it: a PNG of the whole 720 x 1280 screen.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${SCREENS}" "${OUT}" --only "${NAME}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "song-screens failed with ${result}")
endif()
file(READ "${OUT}/${NAME}.png" header LIMIT 24 HEX)
# PNG signature, then the IHDR chunk: width 720 (0x2d0), height 1280 (0x500).
if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452000002d000000500")
  message(FATAL_ERROR "${NAME}.png is not a 720 x 1280 PNG: ${header}")
endif()
