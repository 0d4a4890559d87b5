# Draws one screen with song-screens and checks it came out as the game
# shows it: a PNG of the whole 720 x 1280 screen.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ExpectScreenPng.cmake")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${SCREENS}" "${OUT}" --only "${NAME}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "song-screens failed with ${result}")
endif()
expect_screen_png("${OUT}/${NAME}.png" "${NAME}.png")
